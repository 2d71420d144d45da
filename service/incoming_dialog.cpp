// Finding, hiding and pressing the phone's incoming-call dialog.
#include "service/incoming_dialog.h"

#include "foundation/log.h"

void ReadPhoneTitlePrefix() { NotBuiltYet(u"ReadPhoneTitlePrefix"); }

HWND FindIncomingDialog()
{
    NotBuiltYet(u"FindIncomingDialog");
    return nullptr;
}

void SubclassSkinWindow() { NotBuiltYet(u"SubclassSkinWindow"); }

void RestoreSkinWindow() { NotBuiltYet(u"RestoreSkinWindow"); }

bool PlatformLockScreenUp()
{
    NotBuiltYet(u"PlatformLockScreenUp");
    return false;
}

void OnPhoneKey(WPARAM) { NotBuiltYet(u"OnPhoneKey"); }

void OnDialingKey(WPARAM) { NotBuiltYet(u"OnDialingKey"); }
