// The music player Tunara, a program of its own: found by its window for
// every use and driven with WM_COMMAND (suite::MusicCommand) and
// WM_SETFOCUS. When it does not run nothing is sent. It publishes its state
// under its own registry key (suite::kMusicPlayerKey).
#pragma once

#include "platform/types.h"

// The player's window; null when it does not run.
HWND FindMusicPlayerWindow();
BOOL PostToTunara(UINT message, WPARAM wParam, LPARAM lParam);
// How long a send waits for the player's handler.
inline constexpr UINT kMusicPlayerAnswerMs = 2000;
// Waits for the player's handler, at most kMusicPlayerAnswerMs; 0 when it
// does not run or does not answer in time.
LRESULT SendToTunara(UINT message, WPARAM wParam, LPARAM lParam);
