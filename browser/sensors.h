// The device maker's optional inputs: the G-sensor service that turns the
// shown picture when the phone is tilted (through a registry value and two
// named events), and the navigation wheel around the D-pad that zooms
// (through "HTCAPI.dll"). Both are found at run time; without them the
// browser works the same without these inputs.
#pragma once

#include "platform/registry.h"
#include "platform/types.h"

struct SensorInputs {
    HREGNOTIFY gsensorWatch = nullptr;  // the registry notification on "EventChanged"
    BYTE lastOrientation = 255;         // 0..3, 255 until the first report
    BYTE wheelOpen = 0;
    HMODULE wheelLibrary = nullptr;
    BOOL (*navClose)(DWORD mode) = nullptr;
};

// The turn between two orientation codes: 1 forward, -1 back, 0 none
// (within a pair, or a code outside the table).
int GSensorTurn(BYTE previous, BYTE code);

bool IsGSensorPresent();
bool IsNavWheelPresent();
// The service told to start, the value watched; false without a service.
bool StartGSensor(HWND window);
bool StopGSensor();
bool OpenNavWheel(HWND window);
bool CloseNavWheel();
// WM_CHANGE_GSENSOR: the new "EventChanged" value.
bool OnGSensorChange(DWORD value);
