// What the service's decisions ask about the phone's calls: the call flags
// the phone line keeps, and the phone's own state values.
#pragma once

// A call is incoming, dialing or talking, or the phone counts an active call.
bool CallActivity();
// The phone holds a call.
bool CallOnHold();
bool TalkingOrOnHold();
