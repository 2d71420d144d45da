// The music sleep timer: its row's remaining time, the stored end
// ("SleepTimer", a local FILETIME of 8 bytes) and the service told of a
// change; the picker with its two wheels and Start that sets a new end.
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

// The picker of the time left: an hour wheel and a minute wheel (their
// offsets and measures are kinetic_scroll.h's `wheels`) and Start.
struct SleepPicker {
    BYTE startPressed = 0;
    int startX = 0, startY = 0;  // the Start button's top left
    int coverTop = 0;            // the selection frame over the wheels
    int digitColumnWidth = 0;    // the widest digit and S(2)
};
extern SleepPicker sleepPicker;

// The end from now and the wheels' hours and minutes (an item the wheel
// rests between counts the one above); false when both are 0.
bool ComputeSleepEnd();
// Builds the picker, slides it in over the page and shows it; false when
// it cannot be shown.
bool OpenSleepPicker();
// Slides the page back in and frees the picker.
void ClosePicker();
void UnloadPickerImages();
void DrawSleepPicker(int x0, int alpha);
// A press on Start holds it, one in the wheels' band drags the wheel under
// it; a release on the held Start stores the end, tells the service and
// ends the program, or with nothing to start goes back to the page.
void SleepPickerPenDown(int x, int y);
void SleepPickerPenUp(int x, int y);
