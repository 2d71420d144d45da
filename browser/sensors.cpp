#include "browser/sensors.h"

#include "browser/globals.h"

bool IsGSensorPresent() { return NotBuiltYet(u"IsGSensorPresent"); }
bool IsNavWheelPresent() { return NotBuiltYet(u"IsNavWheelPresent"); }
bool StartGSensor(HWND) { return NotBuiltYet(u"StartGSensor"); }
bool StopGSensor() { return NotBuiltYet(u"StopGSensor"); }
bool OpenNavWheel(HWND) { return NotBuiltYet(u"OpenNavWheel"); }
bool CloseNavWheel() { return NotBuiltYet(u"CloseNavWheel"); }
bool OnGSensorChange(DWORD) { return NotBuiltYet(u"OnGSensorChange"); }
