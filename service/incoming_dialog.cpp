// Finding, hiding and pressing the phone's incoming-call dialog.
#include "service/incoming_dialog.h"

void ReadPhoneTitlePrefix() {}

HWND FindIncomingDialog() { return nullptr; }

void SubclassSkinWindow() {}

void RestoreSkinWindow() {}

bool PlatformLockScreenUp() { return false; }

void OnPhoneKey(WPARAM) {}

void OnDialingKey(WPARAM) {}
