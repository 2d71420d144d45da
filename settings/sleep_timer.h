// The music sleep timer: its row's remaining time and its picker.
//
// Not built yet (the sleep timer comes later): each logs once, does
// nothing and, where it answers, reports failure.
#pragma once

#include "foundation/gfx_image.h"

// The sleep row's remaining time (empty while nothing is rendered).
extern GfxImage sleepTextImage;

void RefreshSleepText();
void DrawSleepPicker(int x0, int alpha);
void UnloadPickerImages();
// The picker for the sleep row; false when it cannot be shown.
bool OpenSleepPicker();
// Deletes the stored timer and tells the service; false when not done.
bool ClearSleepTimer();
// A press and a release on the picker.
void SleepPickerPenDown(int x, int y);
void SleepPickerPenUp(int x, int y);
