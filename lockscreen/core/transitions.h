// The blocking transitions of the lock screen: sliding in and away, the PIN
// pad swap, the small counters every frame advances, and restarting the
// backlight-off countdown on activity. A transition blocks the window
// thread; each of its steps lasts at least TransitionStepTime.
#pragma once

#include "platform/types.h"

inline constexpr DWORD TransitionStepTime = 50;

// Whether the wallpaper fades with the lock elements, and the pace of a
// transition (fast: four steps instead of six).
enum class Backdrop : BYTE { Kept, Fades };
enum class Pace : BYTE { Normal, Fast };

// A suspended display is woken for the steps and suspended again after.
class DisplayForSteps {
public:
    DisplayForSteps();
    ~DisplayForSteps();
    DisplayForSteps(const DisplayForSteps&) = delete;
    DisplayForSteps& operator=(const DisplayForSteps&) = delete;

private:
    bool wasSuspended_;
};
// Sleeps what is left of a step begun at that tick.
void WaitRestOfStep(DWORD stepStart);

void ShowTransition(Backdrop backdrop);
void HideTransition(Backdrop backdrop, Pace pace);
void PinPadSlideIn(Backdrop backdrop);
void PinPadSlideOut(Backdrop backdrop);
// The lock frame with its background and status bar, neither ended nor
// presented: the pad slides draw the pad over it.
void DrawLockFrameUnpresented(int alpha, int backgroundAlpha);
// The battery's pulse while charging and the network glyph's while syncing.
void AdvanceAnimationCounters();
void ResetAnimLCD();
