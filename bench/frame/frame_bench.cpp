// The lock-screen frame with the default theme (wallpaper, curtains, slider
// bar, credit line, status bar, clock, date and alarm line, and whatever the
// other panels draw so far), and that frame with the music control shown,
// at 240x320 and 480x640, drawn only and drawn and
// presented on a device through DirectDraw, each timed beside a plain 565
// copy of the screen in the same run, and the analog clock's one-second
// step (its second hand turned) beside one drawn frame, the frame with
// the charging overlay in place of the wallpaper, the ringer volume
// overlay's frame, the frame with a message view grown for a long text, and
// the missed-call view loaded from a call log of 1,000 calls whose missed
// ones are the oldest, beside one drawn frame. Then the peak
// resident memory (VmHWM) of the real kelvo program showing its lock screen
// on a 480x640 device, with the theme's wallpaper, a photo and a picture far
// too large to decode whole. Prints a table with the goals.
#include "bench/frame_table.h"
#include "bench/kelvo_peak_memory.h"
#include "bench/table_reporter.h"
#include "bench/themed_device.h"
#include "device/server/server.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/status_bar.h"
#include "lockscreen/panels/volume.h"
#include "foundation/status.h"
#include "platform/registry.h"
#include "platform/timeconv.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/testing.h"
#include "platform/tests/picture_files.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

enum class Operation {
    PlainCopy,
    FrameDrawn,
    FramePresented,
    AnalogSecond,
    ChargingFrame,
    MusicFrame,
    RingerOverlay,
    GrownView,
    MissedCallView
};

const FrameOperation<Operation> Operations[] = {
    {Operation::PlainCopy, "plain 565 copy", 0},
    {Operation::FrameDrawn, "lock frame, drawn", 0},
    {Operation::FramePresented, "lock frame, presented", 25},
    // Beside one drawn frame.
    {Operation::AnalogSecond, "analog clock second", 1, 1},
    {Operation::ChargingFrame, "lock frame, charging overlay", 25},
    {Operation::MusicFrame, "lock frame with music", 25},
    {Operation::RingerOverlay, "ringer overlay, drawn", 25},
    {Operation::GrownView, "lock frame, grown view", 25},
    // Beside one drawn frame.
    {Operation::MissedCallView, "missed calls of 1,000", 3, 1},
};

constexpr const char16_t* ProgramFolder = u"\\Program Files\\Kelvo";

// The shell's next alarm two hours and a few minutes from now.
void SetNextAlarm()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME file{};
    SystemTimeToFileTime(&now, &file);
    ULONGLONG alarm = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32 | file.dwLowDateTime) + 7500ull * 10000000;
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    RegSetValueEx(key, u"Next", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&alarm), sizeof alarm);
    RegCloseKey(key);
}

// The panels with something to show: Bluetooth and Wi-Fi on, a battery
// report, the clock, the date and the next alarm.
void ShowPanels()
{
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", 1);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Wifi", 3);
    SetNextAlarm();
    UpdateStatusIcons();
    UpdateOperatorName();
    UpdateBattery(60, 0);
    UpdateStatusTime();
    UpdateClock(0);
    LoadNextAlarm();
}

// The analog clock with second hands, at half a minute so that every step
// turns the second hand's picture.
void UseAnalogClock()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    now.wSecond = 30;
    SetLocalTime(&now);
    wcscpy(lockSettings.ClockPath, u"clockA\\");
    ReloadClock();
}

// On external power with ShowBattery 1 and the overlay faded in: it
// replaces the wallpaper, its fill growing.
void ShowChargingOverlay()
{
    lockSettings.ShowBattery = 1;
    UpdateBattery(40, 1);
    statusBar.chargingAlpha = 32;
}

// A title playing, the music control shown at its full fade.
void ShowMusicControl()
{
    RegistrySetString(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"CurrentTitle", u"Song A");
    lockSettings.TunaraControl = 1;
    UpdateMusicTitle();
    musicPanel.controlShown = 1;
    musicPanel.controlAlpha = 32;
    musicPanel.volume = 50;
}

// The ringer overlay over the lock screen, its labels rendered as with the
// option on at start.
void OpenRingerOverlay()
{
    lockSettings.VolumeControl = 1;
    LoadLockTexts();
    StartVolumeControl();
}

// The lock screen's set-up as the program does it at start, on this thread.
bool SetUpLockScreen()
{
    logEnabled = 0;
    lockScreen = LockScreenState();
    lockSettings = LockSettings();
    lockLayout = LockScreenLayout();
    lockFrame = LockFrameState();
    wcscpy(program.programFolder, ProgramFolder);
    wcscpy(lockSettings.Wallpaper, u"\\Program Files\\Kelvo\\gfx\\wallpaper.jpg");
    scaleShift = ScaleShiftForDpi(GetScreenDeviceCaps(LOGPIXELSX));
    ScaleLockConstants();
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    deviceRotation = GetDisplayRotation();
    layoutRotation = deviceRotation;
    lockLayout.laidOutRotation = deviceRotation;
    RegisterKelvoClass(nullptr);
    program.mainWindow = CreateWindowEx(0, suite::kKelvoWindow, suite::kKelvoWindow, 0, 0, 0, screenWidth, screenHeight,
                                        nullptr, nullptr, nullptr, nullptr);
    BYTE mode = DisplayModeDirectDraw;
    if (program.mainWindow == nullptr || mainDisplay.Init(program.mainWindow, mode) != 1) return false;
    // The window of an earlier run suspended it as it went.
    mainDisplay.Resume();
    LoadLockGraphics();
    LoadLockTexts();
    ShowPanels();
    LayoutLockScreen();
    LayoutInfoColumn();
    LoadWallpaper();
    program.starting = 0;
    return framePictures.wallpaper.HasPixels();
}

// A message view grown for a text of many lines, fully faded in.
void ShowGrownMessageView()
{
    std::u16string text;
    for (int i = 0; i < 12; ++i) text += u"Lunch at one at the usual place? ";
    const std::u16string sender = u"Anna";
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo\\SMS", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    RegSetValueEx(key, u"Subject", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegSetValueEx(key, u"Sender", 0, REG_SZ, reinterpret_cast<const BYTE*>(sender.c_str()),
                  static_cast<DWORD>((sender.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    LoadMessageView(u"Software\\Holvane\\Kelvo\\SMS");
}

// 1,000 calls: the ten oldest missed, then 990 answered, one a minute.
void FillCallLog()
{
    std::string out;
    for (int i = 0; i < 1000; ++i) {
        char at[32];
        std::snprintf(at, sizeof at, "2026-01-0%dT%02d:%02d:00", 1 + i / 600, i / 60 % 10 + 10, i % 60);
        testing_platform::Control(
            {"calllog", "add", "+1555" + std::to_string(1000000 + i), i < 10 ? "--missed" : "--answered", "--at", at},
            out);
    }
}

void TearDownLockScreen()
{
    if (program.mainWindow != nullptr) DestroyWindow(program.mainWindow);
    mainDisplay.Shutdown();
}

void RunOperation(benchmark::State& state, Operation operation, FrameScreen size)
{
    ThemedDevice device(size.profile, {"kelvo.exe"});
    if (!device.ok() || !SetUpLockScreen()) {
        state.SkipWithError("no lock screen on the device");
        TearDownLockScreen();
        return;
    }
    if (operation == Operation::FramePresented && mainDisplay.Present() != 1) {
        state.SkipWithError("the display does not present");
        TearDownLockScreen();
        return;
    }
    if (operation == Operation::AnalogSecond) UseAnalogClock();
    if (operation == Operation::ChargingFrame) ShowChargingOverlay();
    if (operation == Operation::MusicFrame) ShowMusicControl();
    if (operation == Operation::RingerOverlay) OpenRingerOverlay();
    if (operation == Operation::GrownView) ShowGrownMessageView();
    if (operation == Operation::MissedCallView) FillCallLog();
    for (auto _ : state) {
        // The credit line stays on the screen, as in the first seconds.
        lockFrame.creditPosition = 50.0;
        switch (operation) {
        case Operation::PlainCopy:
            std::memcpy(mainDisplay.backBuffer, framePictures.wallpaper.pixels,
                        static_cast<size_t>(mainDisplay.byteCount));
            break;
        case Operation::FrameDrawn:
        case Operation::ChargingFrame:
        case Operation::MusicFrame:
            DrawWallpaper(32);
            DrawLockFrame(32);
            DrawStatusBarBack(12);
            DrawStatusBarCentre();
            DrawStatusBar();
            break;
        case Operation::FramePresented: RedrawScreen(32, 32); break;
        case Operation::AnalogSecond:
            // A new second: the text differs, so the second hand is loaded again.
            lockClock.lastClockText[0] = 0;
            UpdateClock(1);
            break;
        case Operation::RingerOverlay: DrawRingerVolume(); break;
        case Operation::GrownView:
            popup.alpha = 32;
            DrawLockScreen(32, 32);
            break;
        case Operation::MissedCallView:
            LoadMissedCallView(10);
            UnloadMissedCallView();
            break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(mainDisplay.pixelCount);
    TearDownLockScreen();
}

// The wallpapers kelvo's peak memory is read with: the theme's own, a
// 5-megapixel photo, and a JPEG whose header says 20000 x 20000 (even its
// eighth is 2500 x 2500 pixels).
enum class Wallpaper { Theme, Photo, HugeHeader };
struct WallpaperCase {
    Wallpaper wallpaper;
    const char* name;
};
const WallpaperCase Wallpapers[] = {
    {Wallpaper::Theme, "the theme's wallpaper"},
    {Wallpaper::Photo, "a 2592x1944 photo"},
    {Wallpaper::HugeHeader, "a 20000x20000 JPEG header"},
};

// Puts the case's picture on the phone and names it as the Wallpaper value.
bool UseWallpaper(Wallpaper wallpaper, const std::string& root)
{
    const char16_t* devicePath = u"\\Program Files\\Kelvo\\gfx\\wallpaper.jpg";
    if (wallpaper != Wallpaper::Theme) {
        devicePath = u"\\My Documents\\wallpaper.jpg";
        std::filesystem::create_directories(root + "/My Documents");
        pictures::Bytes bytes;
        if (wallpaper == Wallpaper::HugeHeader) {
            bytes = pictures::JpegHeaderSaying(20000, 20000);
        } else {
            std::ifstream in(KELVO_PHOTO, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (bytes.empty() || !pictures::SaveFile(root + "/My Documents/wallpaper.jpg", bytes)) return false;
    }
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const std::u16string path = devicePath;
    const LONG result = RegSetValueEx(key, u"Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.data()),
                                      static_cast<DWORD>(path.size() * sizeof(char16_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// The real program on a 480x640 device beside a window that plays the
// service: it starts with the case's wallpaper, slides its lock screen in
// and runs its frames while the credit line scrolls; its peak resident size
// is read before it ends.
void PrintPeakMemory(const WallpaperCase& wallpaperCase)
{
    ThemedDevice device("vga", {"kelvo.exe"});
    if (!device.ok()) return;
    std::printf("peak memory of kelvo at 480x640 with %-28s ", wallpaperCase.name);
    if (!UseWallpaper(wallpaperCase.wallpaper, device.root())) {
        std::printf("no wallpaper\n");
        return;
    }
    PrintKelvoPeakMemory([](HWND) {});
}

}  // namespace

int main(int argc, char** argv)
{
    if (!RunFrameBenchmarks(argc, argv, Operations, RunOperation)) return 1;
    std::printf("\n(VmHWM of the kelvo process after 3 s of lock screen, shared libraries included)\n");
    for (const WallpaperCase& wallpaperCase : Wallpapers) PrintPeakMemory(wallpaperCase);
    benchmark::Shutdown();
    return 0;
}
