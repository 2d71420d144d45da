// One row per screen mode. The panels' screens draw through the adapters
// below; the pen and key handlers are input.cpp's and the screens' own.
#include "lockscreen/core/screen_modes.h"

#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/power_off.h"
#include "lockscreen/panels/volume.h"

#include <iterator>

namespace {

// The screens over no lock frame advance the status bar's pulses themselves.
void DrawCallFrame(int alpha, int)
{
    // The call screen takes no separate background alpha, so the second value of the draw
    // signature is dropped here.
    DrawCallScreen(alpha);
    AdvanceAnimationCounters();
}

// Both alphas are ignored: the volume overlays draw the same frame whatever fade the caller asks
// for.
void DrawRingerFrame(int, int)
{
    DrawRingerVolume();
    AdvanceAnimationCounters();
}

void DrawInCallFrame(int, int)
{
    DrawInCallVolume();
    AdvanceAnimationCounters();
}

void DrawPadFrame(int alpha, int backgroundAlpha)
{
    // The pad is the one adapter here that passes both alphas on, so its elements and its
    // background can fade separately.
    DrawPinPadScreen(0, alpha, backgroundAlpha);
    AdvanceAnimationCounters();
}

void DrawShutDownFrame(int alpha, int)
{
    DrawShutDownScreen(alpha);
    AdvanceAnimationCounters();
}

// The snapshot of the program underneath, under the prompt.
void DrawPromptOverApp(int alpha, int)
{
    // The snapshot goes in first and with a fixed 32, so a fade changes the prompt alone and the
    // program beneath keeps its look. The popup has to be drawn after it or it would be covered.
    framePictures.wallpaper.PutFullScreen(mainDisplay, 32);
    DrawPopup(alpha);
}

// The table's penMove takes no arguments, so these wrappers read the point from penInput at the
// moment of the call. The window's pen handling must have stored it there beforehand.
void DragRingerVolumeUnderPen() { DragRingerVolume(penInput.penX, penInput.penY); }
void DragInCallVolumeUnderPen() { DragInCallVolume(penInput.penX, penInput.penY); }

// clang-format off
constexpr ScreenModeHandlers Rows[] = {
    // mode               draw               pen down            pen move                  pen up             key down               key up
    {ModeLock,            DrawLockScreen,    LockPenDown,        PenDrag,                  LockPenUp,         LockKeyDown,           LockKeyUp},
    {ModeIncomingCall,    DrawCallFrame,     CallButtonsPenDown, PenDrag,                  IncomingCallPenUp, IncomingCallKeyDown,   IncomingCallKeyUp},
    {ModeDialing,         DrawCallFrame,     CallButtonsPenDown, PenDrag,                  CallButtonsPenUp,  DialingKeyDown,        DialingScreenKeyUp},
    {ModeRingerVolume,    DrawRingerFrame,   VolumePenDown,      DragRingerVolumeUnderPen, VolumePenUp,       VolumeOverlayKeyDown,  nullptr},
    {ModeInCallVolume,    DrawInCallFrame,   VolumePenDown,      DragInCallVolumeUnderPen, VolumePenUp,       VolumeOverlayKeyDown,  nullptr},
    {ModePassword,        DrawPadFrame,      PinPadPenDown,      nullptr,                  PinPadPenUp,       PinPadKeyDown,         DigitKeyUp},
    {ModeEmergencyDialer, DrawPadFrame,      DialerPenDown,      nullptr,                  DialerPenUp,       DialerKeyDown,         DigitKeyUp},
    {ModeBusySms,         DrawLockScreen,    BusySmsPenDown,     PenDrag,                  BusySmsPenUp,      nullptr,               nullptr},
    {ModeBusySmsOverApp,  DrawPromptOverApp, BusySmsPenDown,     PenDrag,                  BusySmsPenUp,      nullptr,               nullptr},
    {ModeReminder,        DrawLockScreen,    ViewPenDown,        PenDrag,                  ViewPenUp,         ViewKeyDown,           nullptr},
    {ModeMessage,         DrawLockScreen,    ViewPenDown,        PenDrag,                  ViewPenUp,         ViewKeyDown,           nullptr},
    {ModeShutDown,        DrawShutDownFrame, PowerOffPenDown,    PenDrag,                  ShutDownPenUp,     nullptr,               nullptr},
    {ModeMissedCalls,     DrawLockScreen,    ViewPenDown,        PenDrag,                  ViewPenUp,         ViewKeyDown,           nullptr},
    {ModeTasks,           DrawLockScreen,    ViewPenDown,        PenDrag,                  ViewPenUp,         ViewKeyDown,           nullptr},
};
// clang-format on

}  // namespace

// Searches by value because the modes cannot serve as an index: the numbers have gaps, and
// ModePassword is 7 but sits in the sixth row. A new mode needs its own row, or its screen draws
// nothing and ignores input.
const ScreenModeHandlers& HandlersOf(ScreenMode mode)
{
    for (const ScreenModeHandlers& row : Rows)
        if (row.mode == mode) return row;
    // Static, so the returned reference stays valid after the call. Its handlers are null and must
    // be tested before they are called; its mode field reads as ModeLock, so it does not tell
    // which mode was asked for.
    static constexpr ScreenModeHandlers Nothing = {};
    return Nothing;
}
