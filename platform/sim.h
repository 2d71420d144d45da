// The SIM manager: the card's phonebook as far as programs read it (its
// status and its entries, numbered from 1), and the card's notifications,
// which reach the callback on the thread that opened the SIM, from that
// thread's message loop. The card lives in the device.
#pragma once

#include "platform/types.h"

using HSIM = DWORD;
using SIMCALLBACK = void (*)(DWORD notifyCode, const void* data, DWORD dataSize, DWORD param);

#define SIM_INIT_SIMCARDNOTIFICATIONS 0x00000001
#define SIM_PBSTORAGE_SIM 0x00000010
#define SIM_NOTIFY_PBE_STORED 0x00000104
#define SIM_NOTIFY_PBE_DELETED 0x00000105

#define SIM_E_NOTFOUND (static_cast<HRESULT>(0x88000051u))
#define SIM_E_INVALIDINDEX (static_cast<HRESULT>(0x88000052u))

#define MAX_LENGTH_ADDRESS 256
#define MAX_LENGTH_PHONEBOOKENTRYTEXT 256

struct SIMPHONEBOOKENTRY {
    DWORD cbSize;
    DWORD dwParams;
    WCHAR lpszAddress[MAX_LENGTH_ADDRESS];
    DWORD dwAddressType;
    DWORD dwNumPlan;
    WCHAR lpszText[MAX_LENGTH_PHONEBOOKENTRYTEXT];
};

HRESULT SimInitialize(DWORD flags, SIMCALLBACK callback, DWORD param, HSIM* sim);
HRESULT SimDeinitialize(HSIM sim);
HRESULT SimGetPhonebookStatus(HSIM sim, DWORD location, DWORD* used, DWORD* total);
HRESULT SimReadPhonebookEntry(HSIM sim, DWORD location, DWORD index, SIMPHONEBOOKENTRY* entry);
