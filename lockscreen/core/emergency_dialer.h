// The emergency dialer on the PIN pad: the number entry, the call through
// the service and the call's status line. Only a number that the phone
// lists as an emergency number is dialled; a call placed or under way
// keeps the dialer in front until it ends.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"
#include <cstddef>

inline constexpr size_t DialNumberLength = 50;  // 49 characters and the terminator
inline constexpr size_t DialerStatusLength = 64;

enum EmergencyCallState : BYTE {
    EmergencyCalling = 2,
    EmergencyConnected = 6,
    EmergencyIdle = 8,
};

struct DialerState {
    WCHAR dialNumber[DialNumberLength] = {};
    BYTE dialFontHeight = 0;
    // A valid number went to the service and no progress came yet.
    BYTE callPlaced = 0;
    BYTE hangUpRequested = 0;
    BYTE dialerBackAlpha = 0;
    // Pressed on pen down, acted on at pen up.
    BYTE callPressed = 0;
    BYTE cancelPressed = 0;
    BYTE endPressed = 0;
    BYTE backPressed = 0;
    int backspaceX = 0;
    int backspaceY = 0;   // the top of its touch area, three pictures high
    int buttonWidth = 0;  // one picture of "buttons.png"
    // The call through the service and its status line.
    EmergencyCallState emergencyCallState = EmergencyIdle;
    WCHAR statusText[DialerStatusLength] = {};  // after the title; empty when none shows
    DWORD callSeconds = 0;
    BYTE statusHoldTicks = 0;
    BYTE statusShown = 0;
    BYTE dialerButtonAlpha = 0;
};

struct DialerPictures {
    GfxImage dialNumber;
    GfxImage callButtons;   // "buttons.png": Call, pressed Call and two more
    GfxImage cancelButton;  // "buttonB.png": normal and pressed
    GfxImage endButton;     // "buttonR.png": normal and pressed
    GfxImage cancelLabel;
    GfxImage endCallLabel;
    GfxImage callLabel;  // only on the built-in Call button
};

extern DialerState& dialer;
extern DialerPictures& dialerPictures;

// An emergency call is placed or under way: nothing may close the dialer.
bool EmergencyCallInProgress();
void OpenDialer();
// The dialer's part of the pad's layout: its top panel, the star and hash
// keys, the keypad raised over the buttons, the backspace, the number and
// the status at the pad's sizes now.
void LayoutDialer();
void CloseDialer();
void ToDialer();
void FromDialer();
void DialEmergency();
void HangUpEmergency();
void FormatDuration(DWORD seconds, LPWSTR buffer, size_t size);
void DialerKeyDown(UINT key);
void ShowEndCallButton();
void ShowCallButton();
void FreeDialerStatus();
// A key code of the pad (pin_pad.h). In the dialer it types and sends its
// tone; on the call screens it only sends the tone.
void DialerKey(BYTE code);
void DialerBackspace(bool clearAll);
void RenderDialNumber();
// The number line: the bottom of the dialled number.
int DialNumberLineY();
// The pen on the dialer: its buttons, the backspace and the keypad.
void DialerPenDown();
void DialerPenUp();
void DrawDialer(int xOffset, int entryOffset, int alpha);

// The emergency call's progress as the service reports it, in the dialer
// only: dialling, connected (the call's seconds start), ended (the buttons
// come back after a pause) and busy.
void OnDialing();
void OnTalkingChanged();
void OnCallDisconnected();
void OnCallBusy();
// EMERGENCY_CALL_TIMER: the connected call's duration every second, and the
// last status held four seconds after the call.
void OnEmergencyCallTimer();
