// The lock-screen frame with the default theme (wallpaper, curtains, slider
// bar, credit line and whatever the panels draw so far) at 240x320 and
// 480x640, drawn only and drawn and presented on a device through
// DirectDraw, each timed beside a plain 565 copy of the screen in the same
// run; then the peak resident memory (VmHWM) of the real kelvo program
// showing its lock screen on a 480x640 device. Prints a table with the goals.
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
#include "lockscreen/panels/status_bar.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/testing.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

struct ScreenSize {
    const char* profile;
    LONG width, height;
};
const ScreenSize Sizes[] = {{"qvga", 240, 320}, {"vga", 480, 640}};

enum class Operation { PlainCopy, FrameDrawn, FramePresented };

struct OperationInfo {
    Operation operation;
    const char* name;
    double goal;  // at most this many plain copies; 0 for the copy itself
};
const OperationInfo Operations[] = {
    {Operation::PlainCopy, "plain 565 copy", 0},
    {Operation::FrameDrawn, "lock frame, drawn", 0},
    {Operation::FramePresented, "lock frame, presented", 25},
};

constexpr const char16_t* ProgramFolder = u"\\Program Files\\Kelvo";
constexpr double PeakMemoryGoalMiB = 16.0;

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
    LayoutLockScreen();
    LayoutInfoColumn();
    LoadWallpaper();
    program.starting = 0;
    return framePictures.wallpaper.HasPixels();
}

void TearDownLockScreen()
{
    if (program.mainWindow != nullptr) DestroyWindow(program.mainWindow);
    mainDisplay.Shutdown();
}

void RunOperation(benchmark::State& state, Operation operation, ScreenSize size)
{
    ThemedDevice device(size.profile, "Program Files/Kelvo", "");
    if (!device.Start() || !SetUpLockScreen()) {
        state.SkipWithError("no lock screen on the device");
        TearDownLockScreen();
        return;
    }
    if (operation == Operation::FramePresented && mainDisplay.Present() != 1) {
        state.SkipWithError("the display does not present");
        TearDownLockScreen();
        return;
    }
    for (auto _ : state) {
        // The credit line stays on the screen, as in the first seconds.
        lockFrame.creditPosition = 50.0;
        switch (operation) {
        case Operation::PlainCopy:
            std::memcpy(mainDisplay.backBuffer, framePictures.wallpaper.pixels,
                        static_cast<size_t>(mainDisplay.byteCount));
            break;
        case Operation::FrameDrawn:
            DrawWallpaper(32);
            DrawLockFrame(32);
            DrawStatusBarBack(12);
            DrawStatusBarCentre();
            DrawStatusBar();
            break;
        case Operation::FramePresented: RedrawScreen(32, 32); break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(mainDisplay.pixelCount);
    TearDownLockScreen();
}

std::string BenchmarkName(const OperationInfo& info, ScreenSize size)
{
    return std::string(info.name) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

void PrintTable(const TableReporter& reporter)
{
    std::printf("\n%-10s %-24s %10s %12s %8s\n", "screen", "what", "ms/frame", "x 565 copy", "goal");
    for (ScreenSize size : Sizes) {
        auto copyTime = reporter.secondsPerRun.find(BenchmarkName(Operations[0], size));
        if (copyTime == reporter.secondsPerRun.end()) continue;
        for (const OperationInfo& info : Operations) {
            auto time = reporter.secondsPerRun.find(BenchmarkName(info, size));
            if (time == reporter.secondsPerRun.end()) continue;
            const std::string screen = std::to_string(size.width) + "x" + std::to_string(size.height);
            if (time->second <= 0.0 || copyTime->second <= 0.0) {
                std::printf("%-10s %-24s %10s\n", screen.c_str(), info.name, "skipped");
                continue;
            }
            const double ratio = time->second / copyTime->second;
            std::printf("%-10s %-24s %10.3f %12.1f", screen.c_str(), info.name, time->second * 1e3, ratio);
            // The goal is set for the large screen.
            if (info.goal > 0 && size.width == 480)
                std::printf(" %7.0fx  %s\n", info.goal, ratio <= info.goal ? "met" : "MISSED");
            else std::printf("\n");
        }
    }
}

LRESULT ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// The real program on a 480x640 device beside a window that plays the
// service: it starts, slides its lock screen in and runs its frames while
// the credit line scrolls; its peak resident size is read before it ends.
void PrintPeakMemory()
{
    ThemedDevice device("vga", "Program Files/Kelvo", "kelvo.exe");
    if (!device.Start()) return;
    WNDCLASS serviceClass{};
    serviceClass.lpfnWndProc = ServiceProc;
    serviceClass.lpszClassName = suite::kServiceWindow;
    RegisterClass(&serviceClass);
    HWND service = CreateWindowEx(0, suite::kServiceWindow, suite::kServiceWindow, 0, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    PROCESS_INFORMATION pi{};
    std::u16string line;
    if (service == nullptr || !CreateProcess(u"\\Program Files\\Kelvo\\kelvo.exe", line.data(), nullptr, nullptr, FALSE,
                                             0, nullptr, nullptr, nullptr, &pi)) {
        std::printf("\npeak memory of kelvo at 480x640: kelvo did not start\n");
        return;
    }
    constexpr DWORD RunTime = 3000;
    Sleep(RunTime);
    const int hostPid = HostPidOf("kelvo.exe");
    const long peak = hostPid != 0 ? PeakResidentKiB(hostPid) : 0;
    PostMessage(FindWindow(suite::kKelvoWindow, suite::kKelvoWindow), WM_CLOSE, 0, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    DestroyWindow(service);
    if (peak == 0) {
        std::printf("\npeak memory of kelvo at 480x640: not readable\n");
        return;
    }
    const double mib = peak / 1024.0;
    std::printf(
        "\npeak memory of kelvo at 480x640: %.1f MiB (VmHWM of its process after %u ms of lock screen)"
        "  goal < %.0f MiB  %s\n",
        mib, static_cast<unsigned>(RunTime), PeakMemoryGoalMiB, mib < PeakMemoryGoalMiB ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    for (ScreenSize size : Sizes)
        for (const OperationInfo& info : Operations)
            benchmark::RegisterBenchmark(BenchmarkName(info, size).c_str(), RunOperation, info.operation, size)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    PrintPeakMemory();
    benchmark::Shutdown();
    return 0;
}
