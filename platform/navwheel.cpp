// The navigation wheel's calls: the device keeps which window has it open
// and posts the turns there.
#include "platform/navwheel.h"

#include "platform/error.h"
#include "platform/runtime.h"

namespace {

// Turns the wheel calls into device requests and offers them by name in a library table. Each
// exported function fills one request and passes it to Ask, which gives TRUE on success and
// otherwise sets the last error, from the reply or, when the call itself fails, to
// ERROR_DEVICE_NOT_AVAILABLE.
template <typename Request> BOOL Ask(const Request& request)
{
    proto::ErrorReply reply;
    if (!rt::Call(request, reply)) {
        SetLastError(ERROR_DEVICE_NOT_AVAILABLE);
        return FALSE;
    }
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}

const LibraryExport kNavWheelExports[] = {
    {u"HTCNavOpen", 0, reinterpret_cast<FARPROC>(&HTCNavOpen)},
    {u"HTCNavSetMode", 0, reinterpret_cast<FARPROC>(&HTCNavSetMode)},
    {u"HTCNavClose", 0, reinterpret_cast<FARPROC>(&HTCNavClose)},
};
// The count is computed from the array, so a further export needs just its row above.
const LibraryTable kNavWheel = {u"HTCAPI.dll", kNavWheelExports, sizeof kNavWheelExports / sizeof kNavWheelExports[0]};

}  // namespace

BOOL HTCNavOpen(HWND window, DWORD mode)
{
    proto::NavWheelOpen request;
    request.hwnd = rt::FromHwnd(window);
    request.mode = mode;
    return Ask(request);
}

BOOL HTCNavSetMode(HWND window, DWORD mode)
{
    proto::NavWheelSetMode request;
    request.hwnd = rt::FromHwnd(window);
    request.mode = mode;
    return Ask(request);
}

BOOL HTCNavClose(DWORD mode)
{
    proto::NavWheelClose request;
    request.mode = mode;
    return Ask(request);
}

const LibraryTable& NavWheelLibrary() { return kNavWheel; }
