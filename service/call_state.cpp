// Call tests over the line's flags and HKLM System\State\Phone.
#include "service/call_state.h"
#include "foundation/emergency.h"
#include "foundation/messages.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "service/music_control.h"
#include "service/service_state.h"

namespace {

// Answers call questions from the flags in service and from registry values read afresh at every
// query, so nothing here can go stale.
constexpr const WCHAR* kPhoneState = u"System\\State\\Phone";
constexpr DWORD kStatusOnHold = 0x4000;

DWORD PhoneValue(const WCHAR* name)
{
    DWORD value = 0;
    // A value that cannot be read counts as 0: no active call, nothing on hold.
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kPhoneState, name, &value))) return 0;
    return value;
}

}  // namespace

bool CallActivity()
{
    // The flags come first, sparing the registry read while one is set.
    return service.incoming || service.dialing || service.talking || PhoneValue(u"Active Call Count") != 0;
}

bool CallOnHold() { return (PhoneValue(u"Status") & kStatusOnHold) != 0; }

bool TalkingOrOnHold() { return service.talking || CallOnHold(); }

bool DialerMayCall(LPCWSTR number) { return service.dialerActive && IsEmergencyNumber(number); }

bool IsCallWindow(HWND window)
{
    if (window == nullptr || !CallActivity()) return false;
    if (window == service.incomingDialog) return true;
    HWND phone = FindWindow(suite::kPhoneWindowClass, nullptr);
    // Compares processes, not window classes, so the phone program's dialogs count too.
    return phone != nullptr && ProcessOfWindow(window) == ProcessOfWindow(phone);
}
