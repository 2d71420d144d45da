// What the service's decisions ask about the phone's calls: the call flags
// the phone line keeps, and the phone's own state values.
#pragma once

#include "platform/types.h"

// A call is incoming, dialing or talking, or the phone counts an active call.
bool CallActivity();
// The phone holds a call.
bool CallOnHold();
bool TalkingOrOnHold();
// During a call the phone program's windows may stay in front of the lock
// screen; a later call's flags decide it.
bool IsCallWindow(HWND window);
// A call kelvo asks for: only while its emergency dialer is open, and only
// to an emergency number ("DialNumber" is a value any program can write).
bool DialerMayCall(LPCWSTR number);
