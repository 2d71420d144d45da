// Pen and key input by screen mode: the pen point, the hit tests on pen
// down, taps and releases, key releases and the haptic press.
#pragma once

#include "platform/types.h"

// The pen point in layout coordinates, and where and when the last press
// started.
struct PenInput {
    int penX = 0;
    int penY = 0;
    int pressX = 0;
    int pressY = 0;
    DWORD keyPressTick = 0;  // the last pen or key press
    BYTE tapStarted = 0;     // this press may end in a tap
    BYTE missedLinePressed = 0;
};

extern PenInput& penInput;

// The pen point of a pen message (lParam) into penX and penY.
void StorePen(LPARAM point);
// A pen or key press starts now.
void StampPress();
// The pen point lies in the rectangle; nothing lies in an empty one.
bool PenInside(int left, int top, int width, int height);

// The window's pen and key messages: the pen point stored (and the D-pad
// remapped), then the handler of the screen mode's row (screen_modes.h).
void PenDownMessage(LPARAM point);
void PenMoveMessage(LPARAM point);
void PenUpMessage(LPARAM point);
void KeyDownMessage(UINT key);
void KeyUpMessage(UINT key);

// By the mode shown: the pen's hit test, its release, a key's release.
void PenDown();
void ButtonUp();
void KeyUp(UINT code);

// The handlers of the modes' rows.
void LockPenDown();
void ViewPenDown();
// The pen moves on a screen with the slider: the music volume bar or the
// knob follows it.
void PenDrag();
void LockPenUp();
void ViewPenUp();
void IncomingCallPenUp();
void ShutDownPenUp();
void LockKeyDown(UINT key);
void ViewKeyDown(UINT key);
void IncomingCallKeyDown(UINT key);
void DialingKeyDown(UINT key);
// The volume overlays: the home key closes them.
void VolumeOverlayKeyDown(UINT key);
void LockKeyUp(UINT code);
void IncomingCallKeyUp(UINT code);
void DialingScreenKeyUp(UINT code);
// A digit, Back, star or hash on the pad, the dialer or the call screens.
void DigitKeyUp(UINT code);

// The lock screen's tap and the views' hold-to-close.
void PenUpTap();
void DismissView();
void HapticPress();
// More than 50 ms since the press.
bool IsTap();
// The gfx folder holds a clock style of that folder name: its "0.png" or
// its "cc.png".
bool HasClockStyle(LPCWSTR name);
