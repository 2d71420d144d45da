#include "lockscreen/core/input.h"

#include "foundation/helpers.h"
#include "lockscreen/core/lock_screen_state.h"
#include "platform/format.h"

void PenDown() {}
void PenUpTap() {}
void DismissView() {}
void ButtonUp() {}
void ShutDownPenUp() {}
void KeyUp(UINT /*code*/) {}
void MusicVolumeKey(UINT /*code*/) {}
void MusicKey(UINT /*code*/) {}
void HapticPress() {}

bool HasClockStyle(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    for (LPCWSTR picture : {u"0.png", u"cc.png"}) {
        bool truncated = false;
        FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\%s%s", lockScreen.programFolder, name, picture);
        if (!truncated && FileExists(path)) return true;
    }
    return false;
}
