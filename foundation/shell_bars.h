// The shell's bars moved out of sight and back: the service does it while
// the phone is locked, the settings program while it covers the screen. A
// bar is moved to (-1, -1) with size 0 and put back where it was.
#pragma once

#include "platform/types.h"

inline constexpr const WCHAR* kTaskBarClass = u"HHTaskBar";
inline constexpr const WCHAR* kSoftKeyBarClass = u"menu_worker";

// A bar this program moved away and the place it came from; window null
// while this program holds none.
struct MovedShellBar {
    HWND window = nullptr;
    RECT place{};
};

// Moves the window of the class away and keeps it in bar. Nothing is kept
// when the window is missing or already away: whoever moved it puts it back.
void MoveShellBarAway(MovedShellBar& bar, const WCHAR* className);
// Puts a kept bar back, updates it and forgets it; nothing when none is kept.
void PutShellBarBack(MovedShellBar& bar, BOOL repaint);
