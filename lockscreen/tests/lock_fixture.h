// A device for the lock screen's program tests: the service is played by a
// recording window of class and title "Tarnel2" in a program of its own, and
// the lock screen's code runs in a second program with its real "Kelvo"
// window. State is read on the lock screen's own thread.
#pragma once

#include "foundation/messages.h"
#include "foundation/pin.h"
#include "foundation/status.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/transitions.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/tests/device_fixture.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lockfixture {

using fixture::NamedRecorder;

class LockScreen : public ::testing::Test {
protected:
    explicit LockScreen(const fixture::DeviceSetup& setup = fixture::DeviceSetup())
        : device(setup), service(device.Start("service")), kelvo(device.Start("kelvo"))
    {
        serviceWindow = NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
        kelvo.Run([&] {
            // The whole lock screen, pictures included, as the program starts.
            lockScreen = LockScreenState();
            for (BYTE& icon : statusIcons) icon = 0;
            networkType = 0;
            lockLayout.knobStartX = 40;
            lockLayout.knobEndX = 344;
            lockLayout.knobX = 40;
            RegisterKelvoClass(nullptr);
            kelvoWindow = CreateWindowEx(suite::kKelvoExStyle, suite::kKelvoWindow, suite::kKelvoWindow, 0, 0, 0, 480,
                                         640, nullptr, nullptr, nullptr, nullptr);
            program.mainWindow = kelvoWindow;
            program.starting = 0;
            mainDisplay.Suspend();
        });
        device.Take();
    }
    // Runs on the lock screen's thread and waits until everything is idle,
    // stepping the clock through any transition the work starts.
    void OnKelvo(const std::function<void()>& work)
    {
        device.UseDriver();
        PostMessage(kelvo.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(&work));
        Settle();
    }
    // A copy of one module's state, read on the lock screen's thread once
    // everything is idle: Read(slider).knobDragging.
    template <typename Part> Part Read(const Part& part)
    {
        Settle();
        Part copy;
        kelvo.Run([&] { copy = part; });
        return copy;
    }
    LockState State() { return Read(lockState); }
    // A message from the service, as it posts them.
    void FromService(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        service.Run([&] { PostMessage(kelvoWindow, message, wParam, lParam); });
        Settle();
    }
    // Waits until everything is idle with the lock screen's thread back in
    // its message loop, stepping the clock through any transition; a minute
    // of device time is far longer than any transition.
    void Settle()
    {
        if (!fixture::Settle(device, kelvo, TransitionStepTime, 1200))
            ADD_FAILURE() << "the lock screen's thread does not come back to its message loop";
    }
    // The messages the service's window received since the last call.
    std::vector<UINT> ServiceSaw()
    {
        std::vector<UINT> seen;
        for (const fixture::Seen& s : device.Take())
            if (s.window == "Tarnel2") seen.push_back(s.message);
        return seen;
    }
    std::vector<BYTE> LastLockTimeBytes()
    {
        device.UseDriver();
        HKEY key = nullptr;
        std::vector<BYTE> bytes(16);
        if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key) != ERROR_SUCCESS) return {};
        DWORD size = static_cast<DWORD>(bytes.size());
        LONG result = RegQueryValueEx(key, u"LastLockTime", nullptr, nullptr, bytes.data(), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) return {};
        bytes.resize(size);
        return bytes;
    }
    // The PIN on, set as the settings program sets it: the record written
    // through the registry.
    void SetPin(const char* digits, DWORD passwordTime)
    {
        device.UseDriver();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        BYTE on = 1;
        RegSetValueEx(key, u"PasswordLock", 0, REG_BINARY, &on, 1);
        BYTE record[PinRecordLength];
        ASSERT_TRUE(MakePinRecord(digits, 4, record));
        RegSetValueEx(key, u"SavedPassword", 0, REG_BINARY, record, sizeof record);
        RegCloseKey(key);
        kelvo.Run([&] { lockSettings.PasswordTime = passwordTime; });
    }
    bool KelvoVisible()
    {
        device.UseDriver();
        return IsWindowVisible(kelvoWindow) != 0;
    }

    fixture::Device device;
    fixture::Program& service;
    fixture::Program& kelvo;
    HWND serviceWindow = nullptr;
    HWND kelvoWindow = nullptr;
};

}  // namespace lockfixture
