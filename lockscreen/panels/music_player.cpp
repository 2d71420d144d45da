#include "lockscreen/panels/music_player.h"

#include "foundation/log.h"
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
    // A hung player, or another program's window of that name, must not
    // hold the lock screen: it waits a bounded time, then goes on.
    DWORD_PTR result = 0;
    if (!SendMessageTimeout(player, message, wParam, lParam, SMTO_NORMAL, kMusicPlayerAnswerMs, &result)) {
        if (logEnabled) LogPrintf(u"Tunara did not answer");
        return 0;
    }
    return static_cast<LRESULT>(result);
}
