// The music panel's album picture: UpdateMusicAlbum (the fitted load, the
// reflection and the capture of the screen) with a 1500x1500 JPEG made here,
// at 240x320 and 480x640, timed beside the bare scaled decode of the same
// file by libjpeg in the same run (the file read, and decoded at the eighth
// that still covers the album's square). Then the peak resident memory
// (VmHWM) of the real kelvo program on a 480x640 device once it shows that
// album. Prints a table with the goals.
#include "bench/frame_table.h"
#include "bench/jpeg_library.h"
#include "bench/kelvo_peak_memory.h"
#include "bench/table_reporter.h"
#include "bench/themed_device.h"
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
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/music_panel.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/tests/picture_files.h"
#include "platform/time.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

enum class Operation { BareDecode, UpdateAlbum };

const FrameOperation<Operation> Operations[] = {
    {Operation::BareDecode, "bare scaled decode", 0},
    {Operation::UpdateAlbum, "UpdateMusicAlbum", 2},
};

constexpr uint32_t AlbumSide = 1500;
constexpr const char16_t* AlbumPath = u"\\My Documents\\album.jpg";

// A fixed album cover: rings over a diagonal gradient, the same bytes on
// every run.
pictures::Bytes AlbumJpeg()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(AlbumSide) * AlbumSide);
    const double centre = AlbumSide / 2.0;
    for (uint32_t y = 0; y < AlbumSide; ++y)
        for (uint32_t x = 0; x < AlbumSide; ++x) {
            const double ring = 0.5 + 0.5 * std::sin(std::hypot(x - centre, y - centre) / 18.0);
            const uint32_t red = static_cast<uint32_t>(255.0 * x / AlbumSide);
            const uint32_t green = static_cast<uint32_t>(200.0 * ring);
            const uint32_t blue = static_cast<uint32_t>(255.0 * y / AlbumSide);
            pixels[static_cast<size_t>(y) * AlbumSide + x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    return pictures::Jpeg(AlbumSide, AlbumSide, pixels);
}

// The album on the phone, named by the player's key as the player names it.
bool PutAlbum(const std::string& root)
{
    std::filesystem::create_directories(root + "/My Documents");
    if (!pictures::SaveFile(root + "/My Documents/album.jpg", AlbumJpeg())) return false;
    return SUCCEEDED(RegistrySetString(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"CurrentAlbum", AlbumPath));
}

pictures::Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return pictures::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file read and decoded by libjpeg at the smallest eighth whose picture
// still covers side x side, into 565 pixels.
size_t BareScaledDecode(const std::string& path, unsigned side)
{
    unsigned eighths = 1;
    while (eighths < 8 && (AlbumSide * eighths + 7) / 8 < side) ++eighths;
    return DecodeJpegWithLibrary(ReadFile(path), eighths, 8, JCS_RGB565, 2);
}

// The lock screen's display, pictures and layout as the program sets them
// up at start, on this thread; the album is what is timed.
bool SetUpLockScreen()
{
    logEnabled = 0;
    lockScreen = LockScreenState();
    lockSettings = LockSettings();
    lockLayout = LockScreenLayout();
    wcscpy(program.programFolder, u"\\Program Files\\Kelvo");
    scaleShift = ScaleShiftForDpi(GetScreenDeviceCaps(LOGPIXELSX));
    ScaleLockConstants();
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RegisterKelvoClass(nullptr);
    program.mainWindow = CreateWindowEx(0, suite::kKelvoWindow, suite::kKelvoWindow, 0, 0, 0, screenWidth, screenHeight,
                                        nullptr, nullptr, nullptr, nullptr);
    BYTE mode = DisplayModeDirectDraw;
    if (program.mainWindow == nullptr || mainDisplay.Init(program.mainWindow, mode) != 1) return false;
    mainDisplay.Resume();
    LoadLockGraphics();
    LayoutLockScreen();
    program.starting = 0;
    return true;
}

void TearDownLockScreen()
{
    lockScreen = LockScreenState();
    if (program.mainWindow != nullptr) DestroyWindow(program.mainWindow);
    mainDisplay.Shutdown();
}

void RunOperation(benchmark::State& state, Operation operation, FrameScreen size)
{
    ThemedDevice device(size.profile, {"kelvo.exe"});
    if (!device.ok() || !SetUpLockScreen() || !PutAlbum(device.root())) {
        state.SkipWithError("no lock screen or album on the device");
        TearDownLockScreen();
        return;
    }
    const std::string file = device.root() + "/My Documents/album.jpg";
    const unsigned side = static_cast<unsigned>(std::min(size.width, size.height));
    UpdateMusicAlbum();
    if (!musicPanel.albumArtShown) {
        state.SkipWithError("the album is not shown");
        TearDownLockScreen();
        return;
    }
    for (auto _ : state) {
        switch (operation) {
        case Operation::BareDecode: benchmark::DoNotOptimize(BareScaledDecode(file, side)); break;
        case Operation::UpdateAlbum: UpdateMusicAlbum(); break;
        }
        benchmark::ClobberMemory();
    }
    TearDownLockScreen();
}

// The real program on a 480x640 device, the album relayed to it as the
// service relays the player's change.
void PrintPeakMemory()
{
    ThemedDevice device("vga", {"kelvo.exe"});
    if (!device.ok()) return;
    std::printf("peak memory of kelvo at 480x640 with a %ux%u album ", AlbumSide, AlbumSide);
    if (!PutAlbum(device.root())) {
        std::printf("no album\n");
        return;
    }
    PrintKelvoPeakMemory([](HWND kelvo) { PostMessage(kelvo, suite::WM_CHANGE_MUSICALBUM, 0, 0); });
}

}  // namespace

int main(int argc, char** argv)
{
    if (!RunFrameBenchmarks(argc, argv, Operations, RunOperation)) return 1;
    std::printf("\n(VmHWM of the kelvo process 1.5 s after the album was relayed, shared libraries included)\n");
    PrintPeakMemory();
    benchmark::Shutdown();
    return 0;
}
