// A phone for the browser's program tests: the default theme beside the
// program (its executable is \Windows\kelvoc.exe, so its folder is
// \Windows), the service played by a recording window of class and title
// "Tarnel2", and KelvoC's own code started as WinMain starts it on a program
// thread of its own, with its real "KelvoC" window and its thumbnail worker.
// Input goes through the device (taps and drags), state is read on the
// browser's thread once everything is idle.
#pragma once

#include "browser/browser_state.h"
#include "browser/graphics.h"
#include "browser/startup.h"
#include "browser/thumbnail_worker.h"
#include "browser/timer_ids.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/shell_sounds.h"
#include "foundation/status.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/registry.h"
#include "platform/tests/device_fixture.h"
#include "platform/tests/picture_files.h"
#include "platform/tests/screenshot_reader.h"
#include "platform/text.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browserfixture {

inline constexpr const char16_t* kMyPictures = u"\\My Documents\\My Pictures";

// A one-colour baseline JPEG of width x height pixels.
inline void WriteJpeg(const std::string& path, int width, int height, uint32_t rgb, int quality = 80)
{
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    const pictures::Bytes bytes = pictures::JpegOf(w, h, 3, JCS_RGB, quality, false, [&](uint8_t* row, uint32_t) {
        for (uint32_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<uint8_t>(rgb >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(rgb);
        }
    });
    ASSERT_TRUE(pictures::SaveFile(path, bytes)) << path;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline fixture::DeviceSetup WithTheme(const std::string& profile)
{
    fixture::DeviceSetup setup = fixture::OnProfile(profile);
    setup.prepare = [profile](const std::string& root) {
        fixture::InstallTheme(root + "/Windows", profile);
        std::filesystem::create_directories(root + "/My Documents/My Pictures");
    };
    return setup;
}

// Every picture of the browser, emptied between tests: they are the
// program's globals and outlive a test.
inline void ResetBrowserPictures()
{
    GfxImage* pictures[] = {&barImage,      &popupBackground, &dialogButton,      &subFolderMarker, &menuRowImage,
                            &statusSprites, &folderIcon,      &networkGlyphs,     &chargeFrames,    &zoomButtons,
                            &arrowButtons,  &pressedOverlay,  &backButton,        &menuButton,      &questionSuffix,
                            &okLabel,       &cancelLabel,     &closeLabel,        &noPictureLabel,  &corruptThumbnail,
                            &dialogTitle,   &leftButtonLabel, &middleButtonLabel, &nameLabel,       &operatorImage,
                            &clockImage,    &listTitle,       &introShot,         &capturedScreen,  &gridSurface,
                            &thumbImage,    &zoomSource,      &zoomImage,         &wallpaperImage};
    for (GfxImage* picture : pictures) picture->Reset(true);
    for (GfxImage& label : menuRowLabels) label.Reset(true);
    for (GfxImage& slot : viewSlots) slot.Reset(true);
    for (GfxImage& row : rowRing) row.Reset(true);
}

class Browser : public ::testing::Test {
protected:
    explicit Browser(const std::string& profile = "vga")
        : device(WithTheme(profile)), service(device.Start("service")), kelvoc(device.Start("kelvoc"))
    {
        serviceWindow = fixture::NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
    }
    ~Browser() override
    {
        kelvoc.Run([&] {
            EndThumbnailWorker();
            if (browser.program.mainWindow != nullptr) KillAllTimer();
            ResetBrowserPictures();
            // The next test's program starts with a display that was never suspended.
            if (mainDisplay.IsSuspended()) mainDisplay.Resume();
            mainDisplay.Shutdown();
            mainLog = LogFile();
            logEnabled = 0;
            browser = BrowserState();
            for (BYTE& icon : statusIcons) icon = 0;
            networkType = 0;
        });
    }

    // KelvoC started with the command line, as WinMain starts it, and the
    // deferred start run with its intro.
    bool Start(const std::u16string& commandLine = u"")
    {
        bool started = false;
        kelvoc.Run([&] {
            browser = BrowserState();
            logEnabled = 1;
            mainLog = LogFile(u"kelvoc.log", LogColumns::FreeMemory);
            // Each test's phone has its own density; the process reads it once.
            scaleShift = ScaleShiftForDpi(GetScreenDeviceCaps(LOGPIXELSX));
            if (!StartThumbnailWorker()) return;
            LoadSoundFunctions();
            started = InitInstance(nullptr, commandLine.c_str());
        });
        Settle();
        return started;
    }
    HWND Window()
    {
        HWND window = nullptr;
        kelvoc.Run([&] { window = browser.program.mainWindow; });
        return window;
    }

    // Runs on the browser's thread and waits until everything is idle,
    // stepping the clock through any transition the work starts.
    void OnBrowser(const std::function<void()>& work)
    {
        device.UseDriver();
        PostMessage(kelvoc.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(&work));
        Settle();
    }
    // A copy of the state, read on the browser's thread.
    BrowserState State()
    {
        Settle();
        BrowserState copy;
        kelvoc.Run([&] { copy = browser; });
        return copy;
    }
    // Waits until everything is idle with the browser's thread back in its
    // loop: a transition sleeps its steps on the device clock, which moves
    // only when stepped, so a probe that the thread does not take finds it
    // asleep and the clock is stepped until it wakes.
    void Settle()
    {
        if (!fixture::Settle(device, kelvoc, 5, 12000))
            ADD_FAILURE() << "the browser's thread does not come back to its message loop";
    }
    // Device time: every frame and timer that falls due runs.
    void Advance(int ms)
    {
        device.Advance(ms);
        Settle();
    }
    void Tap(int x, int y, int holdMs = 100)
    {
        device.Control({"drag", std::to_string(x), std::to_string(y), std::to_string(x), std::to_string(y), "--ms",
                        std::to_string(holdMs)});
        Settle();
    }
    void Drag(int x1, int y1, int x2, int y2, int ms)
    {
        device.Control({"drag", std::to_string(x1), std::to_string(y1), std::to_string(x2), std::to_string(y2), "--ms",
                        std::to_string(ms)});
        Settle();
    }
    // A message to KelvoC as another program posts it.
    void FromService(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        HWND target = Window();
        service.Run([&] { PostMessage(target, message, wParam, lParam); });
        Settle();
    }
    shot::Image Screen(const std::string& name = "screen")
    {
        const std::string file = device.root() + "/" + name + ".png";
        device.Control({"screenshot", file});
        // For a look at the screens: KELVO_SHOTS names a folder to keep them in.
        if (const char* keep = std::getenv("KELVO_SHOTS"))
            std::filesystem::copy_file(file, std::string(keep) + "/browser_" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        return shot::Read(file);
    }
    std::string Pictures() const { return device.root() + "/My Documents/My Pictures"; }
    std::string ProgramFolder() const { return device.root() + "/Windows"; }
    // The log's lines so far, as UTF-8.
    std::vector<std::string> LogLines()
    {
        const std::string bytes = ReadBytes(ProgramFolder() + "/kelvoc.log");
        std::u16string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text.push_back(
                static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
            lines.push_back(Utf8FromWide(text.substr(start, end - start)));
        return lines;
    }
    bool LogHas(const std::string& part)
    {
        for (const std::string& line : LogLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // Suite values as the service and the settings program write them.
    void SetSuiteValue(const char16_t* name, DWORD type, const void* data, DWORD size)
    {
        device.UseDriver();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    void SetSuiteText(const char16_t* name, const std::u16string& text, bool withTerminator = true)
    {
        SetSuiteValue(name, REG_SZ, text.c_str(),
                      static_cast<DWORD>((text.size() + (withTerminator ? 1 : 0)) * sizeof(char16_t)));
    }
    void SetSuiteByte(const char16_t* name, BYTE value) { SetSuiteValue(name, REG_BINARY, &value, 1); }
    // The suite key's text value as stored, or "absent".
    std::u16string SuiteText(const char16_t* name, DWORD* byteCount = nullptr)
    {
        device.UseDriver();
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key) != ERROR_SUCCESS) return u"absent";
        char16_t text[600] = {};
        DWORD size = sizeof text - sizeof(char16_t), type = 0;
        const LONG result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) return u"absent";
        if (byteCount != nullptr) *byteCount = size;
        return text;
    }

    fixture::Device device;
    fixture::Program& service;
    fixture::Program& kelvoc;
    HWND serviceWindow = nullptr;
};

}  // namespace browserfixture
