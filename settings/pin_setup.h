// The PIN set-up keypad: a new PIN typed twice, or the PIN in force typed
// to turn it off. The old PIN is checked against the stored record under
// the attempt throttle the lock screen's pad counts on too; a new PIN
// becomes a record at once. Typed digits are wiped after use, the boxes
// show asterisks only and no log line names a key.
#pragma once

#include "platform/types.h"

enum PinSetupMode : BYTE {
    PinVerifyOld = 0,
    PinNew = 1,
    PinRepeat = 2,
};

inline constexpr int KeypadKeyCount = 12;
inline constexpr BYTE CancelKeyValue = 10;
inline constexpr BYTE BackKeyValue = 11;

struct PinSetup {
    char entry[4] = {};  // ASCII digits from the left; 0 an empty slot
    char first[4] = {};  // the new PIN's first entry, until it is typed again
    PinSetupMode mode = PinNew;
    BYTE wrongPin = 0;  // the last check failed: the prompt band is red
    BYTE keyPressed[KeypadKeyCount] = {};
    DWORD keyDownTick = 0;  // a hardware key's press, for the Back key's hold
    int keyWidth = 0, keyHeight = 0;
    int boxWidth = 0, boxHeight = 0;
    int gap = 0;  // the prompt area's vertical gap
};

extern PinSetup pinSetup;
// Key index (from the bottom-left key, row by row) to key value: 1 2 3 /
// 4 5 6 / 7 8 9 / Cancel 0 Back from the top.
inline constexpr BYTE KeypadKeyTable[KeypadKeyCount] = {10, 0, 11, 7, 8, 9, 4, 5, 6, 1, 2, 3};

// Builds the keypad, slides it in and shows it; false when it cannot be
// shown.
bool OpenPinSetup();
void DrawKeypad(int x0, int alpha);
void KeypadKeyDown(UINT key);
void KeypadKeyUp(UINT key);
void KeypadPenDown(int x, int y);
void KeypadPenUp(int x, int y);
// The entry box of slot 0..3 on the screen, with the prompt at rest.
RECT KeypadBoxRect(int slot);
// A key's value acted on: a digit, Cancel or Back.
void KeypadAction(BYTE value);
// Frees the keypad's images and wipes its digits.
void UnloadKeypadImages();
