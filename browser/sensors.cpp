#include "browser/sensors.h"

#include "foundation/log.h"

bool IsGSensorPresent()
{
    NotBuiltYet(u"IsGSensorPresent");
    return false;
}
bool IsNavWheelPresent()
{
    NotBuiltYet(u"IsNavWheelPresent");
    return false;
}
bool StartGSensor(HWND)
{
    NotBuiltYet(u"StartGSensor");
    return false;
}
bool StopGSensor()
{
    NotBuiltYet(u"StopGSensor");
    return false;
}
bool OpenNavWheel(HWND)
{
    NotBuiltYet(u"OpenNavWheel");
    return false;
}
bool CloseNavWheel()
{
    NotBuiltYet(u"CloseNavWheel");
    return false;
}
bool OnGSensorChange(DWORD)
{
    NotBuiltYet(u"OnGSensorChange");
    return false;
}
