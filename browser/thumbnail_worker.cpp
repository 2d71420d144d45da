/*
 * Draws the grid's thumbnails on a thread of its own. The window thread asks for a pass with a
 * flag and an event; the worker wakes, takes up the request under the gate and runs through the
 * pictures, first those with a usable cached thumbnail, then the rest by decoding them. Stopping
 * drops the open request, raises the abort flag and waits for the pass to end.
 * StartThumbnailWorker must come before the first request, and EndThumbnailWorker joins the thread
 * before it closes the events.
 */
#include "browser/thumbnail_worker.h"

#include "browser/browser_state.h"
#include "browser/graphics.h"
#include "browser/picture_files.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "foundation/helpers.h"

#include <atomic>
#include <mutex>

namespace {

// The handshake between the window thread and the worker. The gate is held
// only for a few instructions on either side; every real wait goes through
// the platform's events.
struct Worker {
    HANDLE startEvent = nullptr;  // auto-reset: a pass was asked for
    HANDLE quitEvent = nullptr;   // manual-reset: the program ends
    HANDLE passEnded = nullptr;   // auto-reset: a pass has ended
    HANDLE thread = nullptr;
    std::mutex gate;
    bool requested = false;  // under gate
    bool running = false;    // under gate
    // Looked at between pictures only: one that is being loaded is still finished and drawn.
    std::atomic<bool> abort{false};
    // Written when a pass ends, so during a pass it still tells about the one before.
    std::atomic<bool> cutShort{false};
    std::atomic<int> drawn{0};
};

Worker worker;

// Takes up a request: false when a stop dropped it meanwhile.
bool BeginPass()
{
    // Taking the request and marking the pass as running happen under one lock. A stop therefore
    // finds either a request it can drop or a pass it must wait for, never the gap between.
    std::lock_guard<std::mutex> guard(worker.gate);
    if (!worker.requested) return false;
    worker.requested = false;
    worker.running = true;
    worker.abort = false;
    return true;
}

void EndPass()
{
    {
        std::lock_guard<std::mutex> guard(worker.gate);
        worker.running = false;
    }
    // Set after running is cleared, so that a stop woken by it finds the worker idle.
    SetEvent(worker.passEnded);
}

DWORD WorkerThread(LPVOID)
{
    // The quit first: when both are set, the program's end wins.
    const HANDLE events[2] = {worker.quitEvent, worker.startEvent};
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) return 0;
        if (woken != WAIT_OBJECT_0 + 1) {
            LogPrintf(u"Error: DrawThumbnailEvent");
            return 0;
        }
        // A stop clears the flag but not the event, so the worker can wake with nothing to do and
        // simply waits again.
        if (!BeginPass()) continue;
        RunThumbnailPass();
        EndPass();
    }
}

void CloseEvents()
{
    for (HANDLE* event : {&worker.startEvent, &worker.quitEvent, &worker.passEnded}) {
        if (*event != nullptr) CloseHandle(*event);
        *event = nullptr;
    }
}

}  // namespace

bool StartThumbnailWorker()
{
    worker.startEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    worker.quitEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    worker.passEnded = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The thread waits on these events at once, so it is created only when all of them exist.
    if (worker.startEvent != nullptr && worker.quitEvent != nullptr && worker.passEnded != nullptr)
        worker.thread = CreateThread(nullptr, 0, WorkerThread, nullptr, 0, nullptr);
    if (worker.thread != nullptr) return true;
    CloseEvents();
    return false;
}

void RequestThumbnailPass()
{
    {
        std::lock_guard<std::mutex> guard(worker.gate);
        // The flag comes before the event. The other way round, the worker could use up the event,
        // find no request and sleep on.
        worker.requested = true;
    }
    if (worker.startEvent != nullptr) SetEvent(worker.startEvent);
}

void StopThumbnailWorker()
{
    // One wait is not enough: a pass that ended with nobody waiting leaves passEnded set, and the
    // next wait returns at once while a newer pass still runs. Each round therefore checks running
    // again.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(worker.gate);
            worker.requested = false;
            if (!worker.running) return;
            worker.abort = true;
        }
        // Outside the gate, because EndPass needs the gate to finish.
        WaitForSingleObject(worker.passEnded, INFINITE);
    }
}

// Neither waits nor drops a request, so a pass already asked for still follows.
void AbortThumbnailPass() { worker.abort = true; }

bool ThumbnailPassCutShort() { return worker.cutShort; }

int ThumbnailsDrawnInPass() { return worker.drawn; }

bool IsThumbnailPassRunning()
{
    std::lock_guard<std::mutex> guard(worker.gate);
    return worker.running;
}

void EndThumbnailWorker()
{
    worker.abort = true;
    if (worker.thread != nullptr) {
        SetEvent(worker.quitEvent);
        WaitForSingleObject(worker.thread, INFINITE);
        CloseHandle(worker.thread);
        worker.thread = nullptr;
    }
    CloseEvents();
}

void RunThumbnailPass()
{
    const GridMetrics m = browser.grid.metrics;
    // A reference, read without a lock: the list must not change while a pass runs.
    std::vector<PictureEntry>& pictures = browser.grid.pictures;
    const int left = ScaleValue(1), top = ScaleValue(50) + screenHeight / 2;
    worker.drawn = 0;
    // thumbImage into the cell at (x, y): the middle of a picture wider or
    // taller than the cell.
    auto drawCell = [&](const PictureEntry& entry, int x, int y) {
        // A picture 200 wide in a cell of 128 starts at (200 - 128) / 2 = 36.
        const LONG srcX = thumbImage.width > m.thumbSize ? (thumbImage.width - m.thumbSize) / 2 : 0;
        const LONG srcY = thumbImage.height > m.thumbSize ? (thumbImage.height - m.thumbSize) / 2 : 0;
        {
            // Held for the copy alone, so the slow decoding does not block others who need the
            // surface.
            std::lock_guard<std::mutex> pixels(gridSurfacePixels);
            gridSurface.Compose(mainDisplay, thumbImage, x, y, m.thumbSize, m.thumbSize, srcX, srcY, DrawCopy, 32);
        }
        if (logEnabled)
            LogPrintf(u"%s(%d) %d, %d", entry.path, static_cast<int>(GetTickCount()),
                      static_cast<int>(thumbImage.width), static_cast<int>(thumbImage.height));
        ++worker.drawn;
    };
    auto advance = [&](int& x, int& y) {
        x += m.cellSize;
        // Works because left is above 0: with five columns of 128 and left at 1, the fifth cell
        // starts at 513 and the next x, 641, exceeds 640 and wraps.
        if (x > m.columns * m.cellSize) {
            x = left;
            y += m.cellSize;
        }
    };
    for (PictureEntry& entry : pictures) entry.drawn = 0;
    int x = left, y = top;
    if (thumbnailCacheEnabled) {
        for (size_t i = 0; i < pictures.size() && !worker.abort; ++i) {
            PictureEntry& entry = pictures[i];
            WCHAR name[MAX_PATH];
            GetThumbnailCacheName(entry.path, name);
            FILETIME written{};
            DATE date = 0;
            // The cached file must be newer than the picture; with equal times the picture is
            // decoded again.
            entry.drawn = name[0] != 0 && GfxLoadImageCache(thumbImage, name, m.thumbSize, &written) &&
                                  FileTimeToVariantTime(&written, &date) && date > entry.time
                              ? 1
                              : 0;
            if (entry.drawn) drawCell(entry, x, y);
            // Also for pictures not drawn yet, so that a cell's place depends on the index alone.
            advance(x, y);
        }
        if (worker.abort) {
            worker.cutShort = true;
            return;
        }
    }
    x = left;
    y = top;
    size_t done = 0;
    for (; done < pictures.size() && !worker.abort; ++done) {
        const PictureEntry& entry = pictures[done];
        if (!entry.drawn) {
            if (thumbImage.LoadFile(mainDisplay, entry.path, LoadThumbnail, m.thumbSize, m.thumbSize)) {
                WCHAR name[MAX_PATH];
                GetThumbnailCacheName(entry.path, name);
                // PNG pictures and failed ones are not written to the cache.
                if (thumbnailCacheEnabled && !GfxIsPngName(entry.path) && name[0] != 0)
                    GfxSaveImageCache(thumbImage, name);
            } else {
                thumbImage.CopyFrom(corruptThumbnail, 0, 0, 0, 0, 0);
            }
            drawCell(entry, x, y);
        }
        advance(x, y);
    }
    // An abort that arrives after the last picture does not count as cut short.
    worker.cutShort = done < pictures.size();
}
