// The blocking transitions of the lock screen: sliding in and away, the PIN
// pad swap, the small counters every frame advances, and restarting the
// backlight-off countdown on activity. A transition blocks the window
// thread; each of its steps lasts at least TransitionStepTime.
#pragma once

#include "platform/types.h"

inline constexpr DWORD TransitionStepTime = 50;

void ShowTransition(BYTE fadeBackground);
void HideTransition(BYTE fadeBackground, BYTE fast);
void PinPadSlideIn(BYTE fadeBackground);
void PinPadSlideOut(BYTE fadeBackground);
// The lock frame with its background and status bar, neither ended nor
// presented: the pad slides draw the pad over it.
void DrawLockFrameUnpresented(int alpha, int backgroundAlpha);
// The battery's pulse while charging and the network glyph's while syncing.
void AdvanceAnimationCounters();
void ResetAnimLCD();
