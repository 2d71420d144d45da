// The service's own cover for a locked phone whose lock screen cannot start:
// a plain full-screen window of class and title "Tarnel2Cover", topmost,
// that takes every tap and key, says that the lock screen could not start
// (lang.ini "s_LockScreenFailed="), follows the screen's rotation, and is
// kept in front while it shows. The kelvo watch (service/kelvo_watch.h)
// decides when it shows.
#pragma once

#include "platform/types.h"

inline constexpr const WCHAR* kCoverWindow = u"Tarnel2Cover";

// At start-up, with the service's own class.
bool RegisterCoverClass(HINSTANCE instance);
// Covers the screen, in front; nothing when it shows already.
void ShowCover();
void TakeCoverDown();
// The cover shows; safe from any thread.
bool CoverShown();
// Back in front of whatever took the front.
void FrontCover();
