// The SIM manager's client calls. With card notifications the SIM gets a
// hidden window on the opening thread, to which the device posts each
// notification's code.
#include "platform/sim.h"

#include "platform/error.h"
#include "platform/runtime.h"
#include "platform/window.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Opens a SIM on the device, keeps a table from its handle to the program's callback, and reads
// the phonebook by plain requests. SimInitialize creates the hidden window before it asks the
// device, because the request carries the window, and stores the returned handle in the window's
// user data. SimWindowProc takes that handle back to the table to find the callback.
// SimDeinitialize removes the entry first, then closes the device's side and the window. The
// phonebook calls leave the table alone and pass the handle straight to the device.
constexpr WCHAR kSimWindowClass[] = u"SimEventWindow";
using proto::kSimEventMessage;

// What one open SIM needs on this side. The window is null when the SIM was opened without
// notifications.
struct SimHandle {
    SIMCALLBACK callback = nullptr;
    DWORD param = 0;
    HWND window = nullptr;
};

// Guards the table. It is held just for a lookup or a change, not during a callback, a device call
// or the destruction of a window.
std::mutex handlesLock;
std::map<HSIM, SimHandle>& Handles()
{
    static std::map<HSIM, SimHandle> handles;
    return handles;
}

LRESULT SimWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kSimEventMessage) return DefWindowProc(window, message, wParam, lParam);
    const HSIM sim = static_cast<HSIM>(GetWindowLong(window, GWL_USERDATA));
    SIMCALLBACK callback = nullptr;
    DWORD param = 0;
    {
        // The callback is copied out and called after the lock is released. The mutex is not
        // recursive, so a callback that calls SimDeinitialize would otherwise block on its own
        // thread.
        std::lock_guard<std::mutex> guard(handlesLock);
        auto it = Handles().find(sim);
        // An event still queued when its SIM was closed finds no entry and is dropped.
        if (it == Handles().end()) return 0;
        callback = it->second.callback;
        param = it->second.param;
    }
    if (callback != nullptr) callback(static_cast<DWORD>(wParam), nullptr, 0, param);
    return 0;
}

HRESULT FromError(uint32_t error)
{
    return error == 0 ? S_OK : error == ERROR_FILE_NOT_FOUND ? SIM_E_NOTFOUND : E_FAIL;
}

}  // namespace

HRESULT SimInitialize(DWORD flags, SIMCALLBACK callback, DWORD param, HSIM* sim)
{
    if (sim == nullptr) return E_INVALIDARG;
    *sim = 0;
    // Notifications need both the flag and a callback; with either missing no window is made and
    // the request carries 0 for it.
    const bool notifications = (flags & SIM_INIT_SIMCARDNOTIFICATIONS) != 0 && callback != nullptr;
    HWND window = nullptr;
    if (notifications) {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = SimWindowProc;
        windowClass.lpszClassName = kSimWindowClass;
        // The result is not looked at: a later open registers the same class again, and the
        // window's creation decides whether the open can go on.
        RegisterClass(&windowClass);
        window = CreateWindowEx(0, kSimWindowClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        if (window == nullptr) return E_OUTOFMEMORY;
    }
    proto::SimOpen request;
    request.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    request.notifications = notifications;
    proto::SimOpen::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        // The window was made before the request, so a refused open has to take it down again.
        if (window != nullptr) DestroyWindow(window);
        return E_FAIL;
    }
    if (window != nullptr) SetWindowLong(window, GWL_USERDATA, static_cast<LONG_PTR>(reply.sim));
    {
        std::lock_guard<std::mutex> guard(handlesLock);
        Handles()[reply.sim] = SimHandle{callback, param, window};
    }
    *sim = reply.sim;
    return S_OK;
}

HRESULT SimDeinitialize(HSIM sim)
{
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(handlesLock);
        auto it = Handles().find(sim);
        if (it == Handles().end()) return E_INVALIDARG;
        window = it->second.window;
        // Erasing under the lock lets just one of two closing calls go on; the other gets
        // E_INVALIDARG.
        Handles().erase(it);
    }
    proto::SimClose request;
    request.sim = sim;
    proto::LineResult reply;
    // The reply is not examined: the handle is already gone here, so the close reports S_OK either
    // way.
    rt::Call(request, reply);
    if (window != nullptr) DestroyWindow(window);
    return S_OK;
}

HRESULT SimGetPhonebookStatus(HSIM sim, DWORD location, DWORD* used, DWORD* total)
{
    proto::SimPhonebookStatus request;
    request.sim = sim;
    request.storage = location;
    proto::SimPhonebookStatus::Reply reply;
    if (!rt::Call(request, reply)) return E_FAIL;
    if (reply.error != 0) return FromError(reply.error);
    // Either result may be left out by passing null.
    if (used != nullptr) *used = reply.used;
    if (total != nullptr) *total = reply.total;
    return S_OK;
}

HRESULT SimReadPhonebookEntry(HSIM sim, DWORD location, DWORD index, SIMPHONEBOOKENTRY* entry)
{
    if (entry == nullptr) return E_INVALIDARG;
    proto::SimReadEntry request;
    request.sim = sim;
    request.storage = location;
    request.index = index;
    proto::SimReadEntry::Reply reply;
    if (!rt::Call(request, reply)) return E_FAIL;
    // An invalid index has a code of its own here; other errors go through FromError, which tells
    // a missing item from a general failure.
    if (reply.error != 0) return reply.error == ERROR_INVALID_INDEX ? SIM_E_INVALIDINDEX : FromError(reply.error);
    // The caller's cbSize is saved across the clearing and put back. Fields the reply does not
    // fill stay zero.
    const DWORD size = entry->cbSize;
    *entry = SIMPHONEBOOKENTRY{};
    entry->cbSize = size;
    auto copy = [](const std::u16string& text, WCHAR* out) {
        // Longer text is cut to leave room for the null: of 300 characters 255 are copied and
        // out[255] is 0. One limit serves both fields because both arrays hold 256.
        const size_t n = std::min<size_t>(text.size(), MAX_LENGTH_ADDRESS - 1);
        std::copy_n(text.begin(), n, out);
        out[n] = 0;
    };
    copy(reply.address, entry->lpszAddress);
    copy(reply.text, entry->lpszText);
    return S_OK;
}
