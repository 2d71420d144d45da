// The connection manager, as far as programs ask it here: the detailed
// status of the data connections. The device publishes the state of its one
// data connection (System\State\Connections); the status list holds that
// connection as its only entry.
#pragma once

#include "platform/types.h"

#define CONNMGR_STATUS_UNKNOWN 0x00
#define CONNMGR_STATUS_CONNECTED 0x10
#define CONNMGR_STATUS_DISCONNECTED 0x20
#define CONNMGR_STATUS_WAITINGFORPATH 0x40
#define CONNMGR_STATUS_WAITINGFORRESOURCE 0x41
#define CONNMGR_STATUS_WAITINGFORNETWORK 0x42
#define CONNMGR_STATUS_WAITINGDISCONNECTION 0x80
#define CONNMGR_STATUS_WAITINGCONNECTIONABORT 0x81

struct CONNMGR_CONNECTION_DETAILED_STATUS {
    CONNMGR_CONNECTION_DETAILED_STATUS* pNext;
    DWORD dwVer;
    DWORD dwParams;
    DWORD dwType;
    DWORD dwSubtype;
    DWORD dwFlags;
    DWORD dwSecure;
    LPWSTR szDescription;
    LPWSTR szAdapterName;
    DWORD dwConnectionStatus;
    DWORD dwSignalQuality;
};

// The list of connections into buffer (size bytes in, bytes needed out);
// fails with ERROR_INSUFFICIENT_BUFFER as an HRESULT when it does not fit.
HRESULT ConnMgrQueryDetailedStatus(CONNMGR_CONNECTION_DETAILED_STATUS* buffer, DWORD* size);
