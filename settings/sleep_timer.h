// The music sleep timer: its row's remaining time and its picker.
//
// Not built yet (the sleep timer comes later): each logs once and does
// nothing.
#pragma once

void RefreshSleepText();
void DrawSleepPicker(int x0, int alpha);
void UnloadPickerImages();
