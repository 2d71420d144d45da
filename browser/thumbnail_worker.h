// The thumbnail worker: one thread that decodes the grid's pictures at
// thumbnail size, one by one, and draws them into the grid surface while the
// window thread scrolls and shows it. A request is never lost: one made
// while a pass runs, or before the thread first waits, runs a pass after.
// Stopping waits for the running pass to end; the thread ends at the quit,
// which the program waits for.
#pragma once

#include "platform/types.h"

// The thumbnail cache is off in this build: no cache file is read or
// written. On, each pass first draws the pictures whose cache file is newer
// than the picture, and the decoding writes a cache file for each picture
// that is not a PNG.
inline constexpr bool thumbnailCacheEnabled = false;

// Creates the thread and its events; false when it cannot be started.
bool StartThumbnailWorker();
// A pass over the grid's list.
void RequestThumbnailPass();
// Cuts a running pass short and waits for it to end, and drops a request
// not yet taken up: afterwards no pass runs until the next request, so the
// window thread may change the list and the surface.
void StopThumbnailWorker();
// Asks a running pass to stop at its next picture without waiting (the
// browser hides or leaves the grid).
void AbortThumbnailPass();
// The last pass ended before its last picture.
bool ThumbnailPassCutShort();
// How many pictures the running or the last pass has drawn.
int ThumbnailsDrawnInPass();
bool IsThumbnailPassRunning();
// Ends the thread and waits for it; at the program's end.
void EndThumbnailWorker();

// One pass as the thread runs it, on the calling thread: every picture of
// the list into its cell until the abort.
void RunThumbnailPass();
