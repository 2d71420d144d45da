// The telephony line, the call states and the service's own calls.
#include "service/phone_line.h"

LONG TapiInitialize() { return 0; }

void LineShutdown() {}

BOOL MakePhoneCall(LPCWSTR) { return FALSE; }

void DropOwnCall() {}

void OnPhoneIncoming() {}

void OnTalkingChanged() {}

void OnDialing() {}

void OnUnknownCallerTimer() {}
