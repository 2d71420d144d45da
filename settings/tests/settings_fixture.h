// The settings program's code on a phone with the suite's default theme in
// its program folder (the profile's density, lang.ini beside it unless a
// test leaves it out), run on a program thread of the test with its real
// "KelvoSettings" window and the display opened on it; the service is
// played by a recording window "Tarnel2". State is reset to a fresh start
// and read on the settings thread.
#pragma once

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/tests/device_fixture.h"
#include "platform/tests/screenshot_reader.h"
#include "platform/text.h"
#include "settings/choice_lists.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/menu_image.h"
#include "settings/option_table.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/startup.h"
#include "settings/title_bar.h"
#include "settings/transitions.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace settingsfixture {

inline constexpr const char16_t* ProgramFolder = u"\\Program Files\\Kelvo";
inline constexpr const char* SuiteKeyPath = "HKCU\\Software\\Holvane\\Kelvo";

struct Theme {
    std::string profile = "vga";
    bool langFile = true;
    // Without the suite key a load shows the first-start boxes.
    bool suiteKey = true;
};

inline fixture::DeviceSetup WithTheme(const Theme& theme)
{
    fixture::DeviceSetup setup = fixture::OnProfile(theme.profile);
    const bool doubleDensity = theme.profile.rfind("qvga", 0) != 0;
    setup.prepare = [doubleDensity, theme](const std::string& root) {
        namespace fs = std::filesystem;
        const fs::path source = KELVO_SOURCE_DIR;
        const fs::path folder = root + "/Program Files/Kelvo";
        fs::create_directories(folder);
        fs::copy(source / "gfx" / (doubleDensity ? "dpi192" : "dpi96"), folder / "gfx", fs::copy_options::recursive);
        if (theme.langFile) fs::copy_file(source / "lang" / "lang.ini", folder / "lang.ini");
    };
    return setup;
}

// A text as REG_SZ data without its terminator, as the suite stores texts.
inline std::vector<BYTE> TextBytes(const std::u16string& text)
{
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

class SettingsTest : public ::testing::Test {
protected:
    explicit SettingsTest(const Theme& theme = Theme())
        : device(WithTheme(theme)), service(device.Start("service")), settings(device.Start("settings"))
    {
        serviceWindow = fixture::NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
        if (theme.suiteKey) CreateSuiteKey();
        settings.Run([&] {
            ResetSettingsState();
            logEnabled = 0;
            wcscpy(settingsProgram.programFolder, ProgramFolder);
            // Each test's phone has its own density; the process reads it once.
            scaleShift = ScaleShiftForDpi(GetScreenDeviceCaps(LOGPIXELSX));
            ScaleSettingsConstants();
            ReadScreenLayout();
            RegisterSettingsClass(nullptr);
            window = CreateWindowEx(0, suite::kSettingsWindow, suite::kSettingsWindow, 0, 0, 0, screenWidth,
                                    screenHeight, nullptr, nullptr, nullptr, nullptr);
            settingsProgram.mainWindow = window;
            BYTE mode = DisplayModeDirectDraw;
            displayOpened = mainDisplay.Init(window, mode);
        });
        device.Take();
    }
    ~SettingsTest() override
    {
        settings.Run([&] {
            // The window goes with the program: destroying it would run the exit.
            ResetSettingsPictures();
            mainDisplay.Shutdown();
        });
    }
    void SetUp() override { ASSERT_EQ(displayOpened, 1); }

    // Runs on the settings thread and waits until everything is idle,
    // stepping the clock through the transitions' steps.
    void On(const std::function<void()>& work)
    {
        device.UseDriver();
        PostMessage(settings.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(&work));
        Settle();
    }
    // Runs the work without waiting for it (a box it shows waits for the test).
    void Start(std::function<void()> work)
    {
        pending_ = std::move(work);
        device.UseDriver();
        PostMessage(settings.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(&pending_));
        device.Idle();
    }
    // Until the settings thread is back in its loop: a transition sleeps on
    // the device clock, which moves only when stepped.
    void Settle()
    {
        if (!fixture::Settle(device, settings, static_cast<int>(TransitionStepMs), 400))
            ADD_FAILURE() << "the settings thread does not come back to its loop";
    }
    template <class T> T Read(const std::function<T()>& read)
    {
        T value{};
        settings.Run([&] { value = read(); });
        return value;
    }

    // The steps of the start that load the options and build the table.
    void Load()
    {
        On([] {
            LoadAllSettings();
            ReadSettingsTexts();
            RenderValueTexts();
            BuildOptionTable();
        });
    }
    // The rest of the start, up to the main menu shown.
    void ShowMenu()
    {
        On([] {
            LoadAllSettings();
            LoadSettingsGraphics();
            ReadSettingsTexts();
            RenderValueTexts();
            BuildOptionTable();
            RefreshTimeSamples();
            BuildMenuImage();
            settingsProgram.screenState = ScreenMainMenu;
            ReadOperator();
            ComputeLayout();
            settingsProgram.startupDone = 1;
        });
    }

    void CreateSuiteKey()
    {
        device.UseDriver();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void SetValue(const char16_t* name, DWORD type, const std::vector<BYTE>& data, LPCWSTR key = suite::kSuiteKey)
    {
        device.UseDriver();
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, 0, nullptr, &opened, nullptr), ERROR_SUCCESS);
        RegSetValueEx(opened, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(opened);
    }
    void SetByte(const char16_t* name, BYTE value) { SetValue(name, REG_BINARY, {value}); }
    void SetText(const char16_t* name, const std::u16string& text) { SetValue(name, REG_SZ, TextBytes(text)); }
    // The stored bytes, or none when the value is missing.
    std::vector<BYTE> Stored(const char16_t* name, DWORD* type = nullptr)
    {
        device.UseDriver();
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key) != ERROR_SUCCESS) return {};
        std::vector<BYTE> data(1040);
        DWORD size = static_cast<DWORD>(data.size());
        const LONG result = RegQueryValueEx(key, name, nullptr, type, data.data(), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) return {};
        data.resize(size);
        return data;
    }
    // The log opened beside the program running the settings code, with
    // DebugOn, until CloseLog; its host path.
    std::string OpenLog(const char16_t* name)
    {
        std::string file = device.root();
        On([&file, name] {
            WCHAR module[MAX_PATH] = {};
            GetModuleFileName(nullptr, module, MAX_PATH);
            std::u16string path(module);
            for (char16_t c : path.substr(0, path.rfind(u'\\') + 1)) file += c == u'\\' ? '/' : static_cast<char>(c);
            for (const char16_t* c = name; *c != 0; ++c) file += static_cast<char>(*c);
            mainLog = LogFile(name, LogColumns::TimeOnly);
            logEnabled = 1;
        });
        return file;
    }
    // Closes it and gives its lines as narrow text.
    std::string CloseLog(const std::string& file)
    {
        On([] {
            logEnabled = 0;
            mainLog = LogFile();
        });
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i];
        return text;
    }
    shot::Image Shot()
    {
        device.Idle();
        const std::string file = device.root() + "/shot.png";
        device.Control({"screenshot", file});
        return shot::Read(file);
    }

    fixture::Device device;
    fixture::Program& service;
    fixture::Program& settings;
    HWND serviceWindow = nullptr;
    HWND window = nullptr;
    int displayOpened = 0;

private:
    std::function<void()> pending_;
};

}  // namespace settingsfixture
