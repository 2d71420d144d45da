#include "lockscreen/panels/charging.h"

bool IsChargingOverlayShown() { return false; }
