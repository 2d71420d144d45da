// The radio control library "ossvcs.dll": the list of the phone's radios
// (phone, Bluetooth, Wi-Fi) with their states, and switching one. Programs
// load it by name and take its calls by ordinal; the states live in the
// registry values the state broker publishes.
#pragma once

#include "platform/library.h"
#include "platform/types.h"

enum RADIODEVTYPE { RADIODEVICES_MANAGED = 1, RADIODEVICES_PHONE = 2, RADIODEVICES_BLUETOOTH = 3 };
enum SAVEACTION { RADIODEVICES_DONT_SAVE = 0, RADIODEVICES_PRE_SAVE = 1, RADIODEVICES_POST_SAVE = 2 };

// One radio of the list; the list is one block that FreeDeviceList frees.
struct RDD {
    RDD* pNext;
    LPTSTR pszDeviceName;
    LPTSTR pszDisplayName;
    DWORD dwState;  // 0 off, 1 on
    DWORD dwDesired;
    RADIODEVTYPE DeviceType;
};

// The exports' ordinals.
constexpr WORD kGetWirelessDevicesOrdinal = 276;
constexpr WORD kChangeRadioStateOrdinal = 273;
constexpr WORD kFreeDeviceListOrdinal = 280;

HRESULT GetWirelessDevices(RDD** devices, DWORD flags);
HRESULT ChangeRadioState(RDD* device, DWORD state, SAVEACTION save);
HRESULT FreeDeviceList(RDD* devices);

// The library's table, for the loader.
const LibraryTable& RadioLibrary();
