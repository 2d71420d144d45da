// The telephony line, the call states and the service's own calls.
#include "service/phone_line.h"

#include "foundation/log.h"
#include "platform/error.h"

LONG TapiInitialize()
{
    NotBuiltYet(u"TapiInitialize");
    return ERROR_NOT_SUPPORTED;
}

void LineShutdown() { NotBuiltYet(u"LineShutdown"); }

BOOL MakePhoneCall(LPCWSTR)
{
    NotBuiltYet(u"MakePhoneCall");
    return FALSE;
}

void DropOwnCall() { NotBuiltYet(u"DropOwnCall"); }

void OnPhoneIncoming() { NotBuiltYet(u"OnPhoneIncoming"); }

void OnTalkingChanged() { NotBuiltYet(u"OnTalkingChanged"); }

void OnDialing() { NotBuiltYet(u"OnDialing"); }

void OnUnknownCallerTimer() { NotBuiltYet(u"OnUnknownCallerTimer"); }
