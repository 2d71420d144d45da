// The incoming-call screen: the caller, the answer slider and buttons.
#pragma once

#include "platform/types.h"

void ShowIncomingCall();
void AwakeCallerID();
void UpdateIncomingProperty();
void UpdateIncomingCaller();
void Ignore(UINT key);
