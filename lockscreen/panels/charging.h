// The charging overlay.
#pragma once

#include "platform/types.h"

bool IsChargingOverlayShown();
