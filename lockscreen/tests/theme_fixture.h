// The lock screen on a phone with the suite's default theme installed in
// its program folder (the density set of the profile, lang.ini beside the
// program), the display opened on the "Kelvo" window, and the scale, the
// screen size and the rotation read as the program reads them at start-up.
#pragma once

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/tests/lock_fixture.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "platform/window.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace lockfixture {

inline constexpr const char16_t* ProgramFolder = u"\\Program Files\\Kelvo";

// The host path of a device path below the program folder.
inline std::string InProgramFolder(const fixture::Device& device, const std::string& name)
{
    return device.root() + "/Program Files/Kelvo/" + name;
}

inline fixture::DeviceSetup WithTheme(const std::string& profile)
{
    fixture::DeviceSetup setup = fixture::OnProfile(profile);
    setup.prepare = [profile](const std::string& root) {
        fixture::InstallTheme(root + "/Program Files/Kelvo", profile);
    };
    return setup;
}

// Writes a UTF-16LE file with a byte-order mark.
inline void WriteUtf16File(const std::string& path, const std::u16string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("\xFF\xFE", 2);
    for (char16_t c : text) {
        const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        out.write(bytes, 2);
    }
}

class ThemedLockScreen : public LockScreen {
protected:
    explicit ThemedLockScreen(const std::string& profile = "vga") : LockScreen(WithTheme(profile))
    {
        kelvo.Run([&] {
            logEnabled = 0;
            wcscpy(program.programFolder, ProgramFolder);
            // Each test's phone has its own density; the process reads it once.
            scaleShift = ScaleShiftForDpi(GetScreenDeviceCaps(LOGPIXELSX));
            ScaleLockConstants();
            screenWidth = GetSystemMetrics(SM_CXSCREEN);
            screenHeight = GetSystemMetrics(SM_CYSCREEN);
            deviceRotation = GetDisplayRotation();
            layoutRotation = deviceRotation;
            lockLayout.laidOutRotation = deviceRotation;
            BYTE mode = DisplayModeDirectDraw;
            displayOpened = mainDisplay.Init(kelvoWindow, mode);
        });
    }
    ~ThemedLockScreen() override
    {
        kelvo.Run([&] {
            // The pictures go before the display they were made for.
            lockScreen = LockScreenState();
            mainDisplay.Shutdown();
        });
    }
    void SetUp() override { ASSERT_EQ(displayOpened, 1); }

    // Writes suite values the way the service and the settings program do.
    void SetText(const char16_t* name, const std::u16string& text)
    {
        device.UseDriver();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                      static_cast<DWORD>(text.size() * sizeof(char16_t)));
        RegCloseKey(key);
    }
    void SetByte(const char16_t* name, BYTE value)
    {
        device.UseDriver();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        RegSetValueEx(key, name, 0, REG_BINARY, &value, 1);
        RegCloseKey(key);
    }

    int displayOpened = 0;
};

}  // namespace lockfixture
