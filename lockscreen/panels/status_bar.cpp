#include "lockscreen/panels/status_bar.h"

#include "lockscreen/core/lock_screen_state.h"
#include "platform/registry.h"

StatusBarState& statusBar = lockScreen.statusBar;
StatusBarPictures& statusBarPictures = lockScreen.statusBarPictures;

void UpdateBattery(int /*percent*/, int /*power*/) {}
void SetSignalLevel(DWORD /*raw*/) {}
void UpdateOperatorName() {}
void DrawStatusBarBack(int /*alpha*/) {}
void DrawStatusBarCentre() {}
void DrawStatusBar() {}

DWORD GetSignalStrengthRaw()
{
    DWORD raw = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", &raw))) return 0;
    return raw;
}
