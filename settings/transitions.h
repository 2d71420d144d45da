// The settings program's moves between screens: the start-up slide of the
// main menu (up from below, fading in, with a small overshoot) and the
// five-frame slides between the menu, the pages and their sub-screens.
// Each frame is presented and lasts at least 50 ms; they run on the window
// thread, which waits meanwhile, with the screen timer stopped.
#pragma once

#include "platform/types.h"

inline constexpr DWORD TransitionStepMs = 50;

// Sleeps what is left of a frame begun at the tick count started.
void WaitRestOfStep(DWORD started);

// Hides the taskbar; the first time, slides the menu in; starts the timers.
void StartupSlide();
void SlideStep(int delta, int alpha);

// The menu tapped: the new page (or theme screen) under the menu leaving
// to the left. The screen state is the new one already.
void OpenPageTransition();
void OpenThemeTransition();
// Back from a page: the menu coming in from the left over the screen as it
// was, at its kept scroll position and range.
void BackToMenuTransition();
void OpenPickerTransition();
void ClosePickerTransition();
void OpenKeypadTransition();
void CloseKeypadTransition();
