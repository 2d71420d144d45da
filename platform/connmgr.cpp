// The connection manager's status list, read from the connection state that
// the device publishes.
#include "platform/connmgr.h"

#include "platform/error.h"
#include "platform/registry.h"

#include <cstring>

HRESULT ConnMgrQueryDetailedStatus(CONNMGR_CONNECTION_DETAILED_STATUS* buffer, DWORD* size)
{
    if (size == nullptr) return E_INVALIDARG;
    DWORD status = CONNMGR_STATUS_UNKNOWN;
    // The state is read before the size is checked, so even a size query returns E_FAIL when the
    // read fails.
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Connections", u"Connection Status", &status)))
        return E_FAIL;
    const DWORD needed = sizeof(CONNMGR_CONNECTION_DETAILED_STATUS);
    // A null buffer asks for the size: *size is set and the call fails just as for a short buffer.
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    // Clearing leaves pNext null, which ends the list after this entry.
    std::memset(buffer, 0, needed);
    buffer->dwVer = 1;
    buffer->dwConnectionStatus = status;
    *size = needed;
    return S_OK;
}
