#include "lockscreen/panels/charging.h"

bool IsChargingOverlayShown() { return false; }
void DrawChargingOverlay(int /*alpha*/) {}
bool IsChargingOverlayFading() { return false; }
