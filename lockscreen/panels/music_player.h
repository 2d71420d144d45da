// The music player Tunara, a program of its own: found by its window for
// every use and driven with WM_COMMAND and WM_SETFOCUS. When it does not
// run nothing is sent. It publishes its state under its own registry key.
#pragma once

#include "platform/types.h"

enum MusicCommand : WPARAM {
    MusicPlayPause = 301,
    MusicNext = 302,
    MusicPrevious = 303,
    MusicSetVolume = 304,  // lParam the volume 0..100
    MusicVolumeDone = 305,
};

inline constexpr const WCHAR* MusicPlayerKey = u"Software\\Holvane\\Tunara";

// The player's window; null when it does not run.
HWND FindMusicPlayerWindow();
BOOL PostToTunara(UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the player's handler; 0 when it does not run.
LRESULT SendToTunara(UINT message, WPARAM wParam, LPARAM lParam);
