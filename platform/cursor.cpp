// The cursors: a handle is the system cursor's id, which the device keeps.
#include "platform/cursor.h"

#include "platform/error.h"
#include "platform/runtime.h"

#include <cstdint>

namespace {

// The id travels in the pointer's own value, so a handle is never dereferenced and null stands for
// id 0.
uint32_t IdOf(HCURSOR cursor) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cursor)); }

HCURSOR CursorOf(uint32_t id) { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(id)); }

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name)
{
    // Names are compared as pointers, not as text: MAKEINTRESOURCE puts the number itself in the
    // pointer.
    if (instance != nullptr || (name != IDC_ARROW && name != IDC_WAIT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CursorOf(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    proto::ScreenCursor request;
    request.cursor = IdOf(cursor);
    proto::ScreenResult reply;
    // Null is also the answer when no cursor was shown before.
    if (!rt::Call(request, reply)) return nullptr;
    return CursorOf(static_cast<uint32_t>(reply.previous));
}
