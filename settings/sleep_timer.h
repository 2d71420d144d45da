// The music sleep timer: its row's remaining time, the stored end
// ("SleepTimer", a local FILETIME of 8 bytes) and the service told of a
// change.
//
// Not built yet (the picker comes later): DrawSleepPicker,
// UnloadPickerImages, OpenSleepPicker and the picker's press and release
// log once, do nothing and, where they answer, report failure.
#pragma once

#include "foundation/gfx_image.h"

// The sleep row's remaining time (empty while nothing is rendered).
extern GfxImage sleepTextImage;

// "in 1 hour 5 mins", "in 12 mins", "in 42 s" for a time left in 100 ns
// units; empty for none left.
void SleepTimeText(LONGLONG left, WCHAR* text, size_t size);
// The row's text and value from the stored end: 1 while time is left.
void RefreshSleepText();
// Stores the end; a failed write clears it, so no running timer is shown.
HRESULT WriteSleepTimer();
// Deletes the stored end and tells the service, even when the key cannot
// be opened; false when the service could not be told.
bool ClearSleepTimer();

void DrawSleepPicker(int x0, int alpha);
void UnloadPickerImages();
// The picker for the sleep row; false when it cannot be shown.
bool OpenSleepPicker();
// A press and a release on the picker.
void SleepPickerPenDown(int x, int y);
void SleepPickerPenUp(int x, int y);
