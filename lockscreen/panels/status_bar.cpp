#include "lockscreen/panels/status_bar.h"

#include "foundation/log.h"
#include "lockscreen/core/lock_screen_state.h"
#include "platform/registry.h"

StatusBarState& statusBar = lockScreen.statusBar;
StatusBarPictures& statusBarPictures = lockScreen.statusBarPictures;

void UpdateBattery(int /*percent*/, int /*power*/) { NotBuiltYet(u"UpdateBattery"); }
void SetSignalLevel(DWORD /*raw*/) { NotBuiltYet(u"SetSignalLevel"); }
void UpdateOperatorName() { NotBuiltYet(u"UpdateOperatorName"); }
void DrawStatusBarBack(int /*alpha*/) { NotBuiltYet(u"DrawStatusBarBack"); }
void DrawStatusBarCentre() { NotBuiltYet(u"DrawStatusBarCentre"); }
void DrawStatusBar() { NotBuiltYet(u"DrawStatusBar"); }

void SetActiveSync(WPARAM syncing) { statusBar.activeSyncState = static_cast<BYTE>(syncing); }

DWORD GetSignalStrengthRaw()
{
    DWORD raw = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", &raw))) return 0;
    return raw;
}
