#include "lockscreen/panels/music_player.h"

#include "foundation/messages.h"
#include "platform/message.h"

HWND FindMusicPlayerWindow() { return FindWindow(suite::kMusicPlayerWindow, suite::kMusicPlayerWindow); }

BOOL PostToTunara(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND player = FindMusicPlayerWindow();
    if (player == nullptr) return 0;
    return PostMessage(player, message, wParam, lParam);
}

LRESULT SendToTunara(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND player = FindMusicPlayerWindow();
    if (player == nullptr) return 0;
    return SendMessage(player, message, wParam, lParam);
}
