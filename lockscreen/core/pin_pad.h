// The PIN pad: its pictures and layout for the screen as it is turned (or a
// plain built-in form when the theme lacks the key or box picture), the
// 4 x 3 keypad that the emergency dialer shares, the entered digits and
// their check against the stored PIN record, the shake of a wrong PIN, and
// the throttle on guesses (foundation/pin_throttle.h): while it runs the pad
// takes no digit and its title says how long to wait; the emergency dialer
// stays open to it. The digits typed never reach a log.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"
#include "lockscreen/core/transitions.h"
#include "platform/types.h"

inline constexpr int KeypadKeyCount = 12;
inline constexpr int PinSlotCount = 4;
// The keypad position of the bottom-right key: Cancel, then backspace.
inline constexpr int CancelKeyPosition = 2;

// Codes of the keys: 0..9 are the digits.
enum PadKey : BYTE {
    PadKeyEmergency = 10,  // the star key in the dialer
    PadKeyCancel = 11,     // the hash key in the dialer
    // The hardware Back, Cancel and Clear keys: leave the pad; in the dialer
    // they delete the last character first.
    PadKeyBack = 12,
    PadKeyBackspace = 13,
    // The hardware star and hash keys: no PIN digits, dialled in the dialer.
    PadKeyStar = 14,
    PadKeyHash = 15,
    PadKeyNone = 0xFF,
};

struct PinPadState {
    char enteredDigits[PinSlotCount] = {};  // ASCII digits, 0 = empty slot
    // The key code of each position, bottom row first, left to right.
    BYTE keypadTable[KeypadKeyCount] = {10, 0, 11, 7, 8, 9, 4, 5, 6, 1, 2, 3};
    BYTE keyPressed[KeypadKeyCount] = {};
    BYTE digitFontHeight = 0;
    BYTE titleHeight = 0;  // the title line's font height
    BYTE padGap = 0;
    // What the title line shows, kept to render it again at a new height.
    LPCWSTR titleText = nullptr;
    int titleHeightDelta = 0;
    int titleWeight = 0;
    // The wait the throttle asks, as the title shows it (titleText may
    // point here).
    WCHAR waitText[60] = {};
    int panelHeight = 0;  // the top panel behind the title and the boxes
    BYTE wrongPinFlash = 0;
    BYTE wrongPinFlashAlpha = 0;
};

struct PinPadPictures {
    GfxImage box;           // "pwbox.png"
    GfxImage key;           // "pwkey.png"
    GfxImage curtain;       // "topbar.png" scaled to the pad's title area
    GfxImage title;         // the title line
    GfxImage dialerStatus;  // the emergency call's status after the dialer's title
    GfxBrush pressedKeyBrush;
    GfxBrush wrongPinBrush;
};

extern PinPadState& pinPad;
extern PinPadPictures& pinPadPictures;

void LoadPinPad();
void UnloadPinPad();
void LoadPinPadKeys();
// The pad's layout for the screen as it is turned now: the key picture (the
// keys lose height where the screen is too short for four rows below the
// entry area), the title's height and gaps, the top panel, the keypad's
// place, the title line.
void LayoutPinPad();
// The whole pad screen laid out again (a turned screen): LayoutPinPad, the
// key glyphs and, while it is open, the dialer.
void LayoutPadScreen();
// The top of the keypad's bottom row: on the dialer it makes room for the
// Call and Cancel buttons below the keys.
int KeypadYFor(bool dialer);
// The heights of the top panel behind the pad's and the dialer's entry area.
int PadPanelHeight();
int DialerPanelHeight();
// The Emergency and Cancel labels of keys 10 and 11.
void RenderPadKeyLabels();
// Rescales the top panel behind the entry area to height.
void ScalePadPanel(int height);
void LeavePinPad(Backdrop backdrop, Pace pace);
void PinPadKeyDown(UINT key);
// The pad's code of a released hardware key: the digits, Back, Cancel and
// Clear, star and hash; PadKeyNone for any other key.
BYTE PadKeyFromVirtualKey(UINT key);
void PinKey(BYTE code);
void CheckPin();
void ShowWrongPin(LPCWSTR text);
// The red flash of a wrong PIN ends.
void StopWrongPinFlash();
void ClearPin();
// The title of the pad: "Enter Password", or the wait while guesses are
// throttled, which PIN_WAIT_TIMER then counts down.
void RenderPadTitle();
// PIN_WAIT_TIMER.
void PinWaitTick();
// A held key: over 200 ms since it went down.
bool IsKeyHeld();
// The pen on the keypad: a press marks the key under it, a release over the
// same key acts.
void PinPadPenDown();
void PinPadPenUp();
// The keypad position under the point, -1 outside the keypad.
int KeypadPositionAt(int x, int y);
// Marks the key under the pen; false when the pen is off the keypad.
bool PressKeypad();
// The code of the marked key under the pen, PadKeyNone when the pen left it.
BYTE ReleaseKeypad();
// The top of the entry area: the top curtain's place.
int PadTopY();
// Draws one step of the pad or dialer (DrawPinPadScreen) and, unless it is
// the last of its run, waits out the rest of 50 ms.
void PadFrame(int entryOffset, bool last);
void DrawKeypad(int xOffset, int alpha, int glyphAlpha);
void DrawPinPad(int xOffset, int boxOffset, int alpha, int digitAlpha);
