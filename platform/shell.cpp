// SHFullScreen and the all-keys switch: state kept by the device.
#include "platform/shell.h"
#include "platform/error.h"
#include "platform/runtime.h"

// Each call packs its arguments into one request, sends it through rt::Call and turns the reply
// into a BOOL.
BOOL SHFullScreen(HWND window, DWORD state)
{
    proto::ScreenFullScreen request;
    request.hwnd = rt::FromHwnd(window);
    request.flags = state;
    proto::ScreenResult reply;
    if (window == nullptr || !rt::Call(request, reply) || reply.error != 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL AllKeys(BOOL on)
{
    proto::ScreenAllKeys request;
    request.on = on != FALSE;
    proto::ScreenResult reply;
    // FALSE can mean a failed call as well as a switch that was off.
    if (!rt::Call(request, reply)) return FALSE;
    return reply.previous != 0 ? TRUE : FALSE;
}
