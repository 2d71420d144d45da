// The phone's state as the status bar and the call logic need it, read
// from the values the platform publishes in the registry.
#pragma once

#include "platform/types.h"

int IsIncomingCall();
void UpdateStatusIcons();
void UpdateProfileIcon();
