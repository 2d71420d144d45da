/*
 * Connects two optional inputs to the browser: a tilt service that reports through a registry
 * value, and a wheel library loaded at run time. InitInstance probes for both and starts those it
 * finds once the window exists; CloseBrowser stops them when the program ends. The watch handle,
 * the wheel's close function and the last tilt code stay in browser.sensors between calls. An
 * accepted tilt report is compared with the code before it, and a resulting turn goes to
 * TurnPicture.
 */
#include "browser/sensors.h"

#include "browser/browser_state.h"
#include "browser/picture_view.h"
#include "browser/popups.h"
#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "platform/error.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "platform/sync.h"

namespace {

constexpr const WCHAR* kGSensorKey = u"Software\\HTC\\HTCSensor\\GSensor";
constexpr const WCHAR* kGSensorValue = u"EventChanged";
constexpr const WCHAR* kStartEvent = u"HTC_GSENSOR_SERVICESTART";
constexpr const WCHAR* kStopEvent = u"HTC_GSENSOR_SERVICESTOP";
constexpr const WCHAR* kWheelLibrary = u"HTCAPI.dll";
constexpr DWORD kWheelOpenMode = 1;
constexpr DWORD kWheelMode = 4;
constexpr BYTE kUnknown = 255;

SensorInputs& Sensors() { return browser.sensors; }

// Sets a named event of the service when it exists; false when it did not.
bool SetServiceEvent(LPCWSTR name)
{
    // CreateEvent opens the event when the name exists and creates it otherwise. Only the last
    // error tells the two apart, so it is read before another call can change it.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, name);
    if (event == nullptr) return false;
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (existed) SetEvent(event);
    CloseHandle(event);
    return existed;
}

}  // namespace

// Codes 0 and 1 form one pair, 2 and 3 the other; only a change of pair turns. From 0 to 2 gives
// 1, from 2 back to 0 gives -1.
int GSensorTurn(BYTE previous, BYTE code)
{
    // Rows: the previous code; columns: the new one.
    static constexpr int kTurns[4][4] = {{0, 0, 1, -1}, {0, 0, -1, 1}, {-1, 1, 0, 0}, {1, -1, 0, 0}};
    if (previous > 3 || code > 3) return 0;
    return kTurns[previous][code];
}

bool IsGSensorPresent()
{
    DWORD value = 0;
    return SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kGSensorKey, kGSensorValue, &value));
}

bool IsNavWheelPresent()
{
    HMODULE library = LoadLibrary(kWheelLibrary);
    if (library == nullptr) return false;
    FreeLibrary(library);
    return true;
}

bool StartGSensor(HWND window)
{
    SensorInputs& s = Sensors();
    // No service listens unless its start event was there before.
    if (!SetServiceEvent(kStartEvent)) return false;
    HREGNOTIFY watch = nullptr;
    if (FAILED(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kGSensorKey, kGSensorValue, window, suite::WM_CHANGE_GSENSOR, 0,
                                    nullptr, &watch)))
        return false;
    s.gsensorWatch = watch;
    DWORD value = 0;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, kGSensorKey, kGSensorValue, &value);
    return true;
}

bool StopGSensor()
{
    SensorInputs& s = Sensors();
    // The null check and the reset below let this run after a failed start or a second time.
    if (s.gsensorWatch != nullptr) RegistryCloseNotification(s.gsensorWatch);
    s.gsensorWatch = nullptr;
    return SetServiceEvent(kStopEvent);
}

bool OpenNavWheel(HWND window)
{
    SensorInputs& s = Sensors();
    HMODULE library = LoadLibrary(kWheelLibrary);
    if (library == nullptr) return false;
    auto open = reinterpret_cast<BOOL (*)(HWND, DWORD)>(GetProcAddress(library, u"HTCNavOpen"));
    auto setMode = reinterpret_cast<BOOL (*)(HWND, DWORD)>(GetProcAddress(library, u"HTCNavSetMode"));
    auto close = reinterpret_cast<BOOL (*)(DWORD)>(GetProcAddress(library, u"HTCNavClose"));
    if (open == nullptr || setMode == nullptr || close == nullptr) {
        FreeLibrary(library);
        return false;
    }
    open(window, kWheelOpenMode);
    setMode(window, kWheelMode);
    // The library stays loaded while the wheel is open, because navClose points into it.
    s.wheelLibrary = library;
    s.navClose = close;
    s.wheelOpen = 1;
    return true;
}

bool CloseNavWheel()
{
    SensorInputs& s = Sensors();
    if (!s.wheelOpen) return false;
    // Must come before FreeLibrary, which may unmap the function's code.
    s.navClose(kWheelMode);
    FreeLibrary(s.wheelLibrary);
    s.wheelLibrary = nullptr;
    s.navClose = nullptr;
    s.wheelOpen = 0;
    return true;
}

bool OnGSensorChange(DWORD value)
{
    SensorInputs& s = Sensors();
    if (logEnabled) LogPrintf(u"GSensor %0x %d", static_cast<unsigned>(value), static_cast<int>(browser.place.mode));
    // Leaves lastOrientation as it was, so the next report after the menu is compared with the
    // code from before it.
    if (MenuShown()) return false;
    // Zero drops the reference; the next valid code sets a new one without turning.
    if (value == 0) {
        s.lastOrientation = kUnknown;
        return false;
    }
    // Only the low four bits count: 0x12 gives code 2, and 0x10 gives code 0 without being the
    // zero report above.
    const DWORD code = value & 0xF;
    // Codes outside the table are neither a reference nor a turn.
    if (code > 3) return false;
    if (s.lastOrientation == kUnknown) {
        s.lastOrientation = static_cast<BYTE>(code);
        return false;
    }
    const int turn = GSensorTurn(s.lastOrientation, static_cast<BYTE>(code));
    // Updated before the mode check, so tilts in the lists and the grid still move the reference.
    s.lastOrientation = static_cast<BYTE>(code);
    const BrowseMode mode = browser.place.mode;
    if (turn == 0 || (mode != BrowsePicture && mode != BrowseZoom)) return false;
    // As a gesture in the left third.
    browser.pen.down = POINT{0, 0};
    return TurnPicture(turn > 0);
}
