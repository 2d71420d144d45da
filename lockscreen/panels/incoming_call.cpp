#include "lockscreen/panels/incoming_call.h"

void ShowIncomingCall() {}
void AwakeCallerID() {}
void UpdateIncomingProperty() {}
void UpdateIncomingCaller() {}
void Ignore(UINT /*key*/) {}
