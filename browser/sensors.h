// The device maker's optional inputs: the G-sensor service that turns the
// shown picture and the navigation wheel that zooms.
//
// Not built yet (the sensors' issue): every function below logs once and
// returns false, so the browser runs as on a device without them.
#pragma once

#include "platform/types.h"

bool IsGSensorPresent();
bool IsNavWheelPresent();
bool StartGSensor(HWND window);
bool StopGSensor();
bool OpenNavWheel(HWND window);
bool CloseNavWheel();
bool OnGSensorChange(DWORD value);
