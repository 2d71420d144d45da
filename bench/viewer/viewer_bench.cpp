// The picture view on the benchmarks' 5-megapixel photo (1944 x 2592) at
// 480x640, with the browser's own code in this process: opening the viewer
// (three pictures decoded and kept) and one move (one more decoded) over
// libjpeg-turbo's bare decode at the same scale, the zoom start (the kept
// bitmap at twice the fitted size, copied out) over the bare decode at that
// scale, a frame of the animated turn over a plain copy of the same pixels,
// and writing zqvp.bmp over a plain write of its bytes (flushed, as the
// bitmap is before it takes the old one's place), each the median of
// several runs in the same process. Then the peak resident memory of the
// real KelvoC program zoomed into the photo. Prints a table with the goals.
#include "bench/themed_device.h"
#include "browser/browser_state.h"
#include "browser/graphics.h"
#include "browser/graphics_extras.h"
#include "browser/picture_files.h"
#include "browser/startup.h"
#include "browser/thumbnail_worker.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/testing.h"
#include "platform/time.h"
#include "platform/window.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Odd, so the median is one real measurement: of seven sorted times, values[7 / 2] is the fourth.
constexpr int kRuns = 7;
constexpr double kOpenGoal = 1.5, kMoveGoal = 1.5, kZoomGoal = 2.0, kTurnGoal = 4.0, kBitmapGoal = 1.5;
constexpr double kMemoryGoalMiB = 32.0;
// Three copies of one photo, so each decode costs the same and a.jpg can serve for all three in
// the bare runs.
const char* const kNames[] = {"a.jpg", "b.jpg", "c.jpg"};

// Sorts its own copy, so the caller's order stays. Needs at least one value; with an even count it
// takes the upper of the middle two, index 2 of four.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median seconds of a piece of work.
double Time(const std::function<void()>& work)
{
    // The first run counts like the rest; taking the median keeps a single slow cold run from
    // setting the result.
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        work();
        runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return Median(runs);
}

// libjpeg-turbo's decode of the file at the smallest scale that still
// covers width x height.
void BareDecode(const std::string& path, unsigned width, unsigned height)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_decompress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Set between the header and the start: jpeg_read_header fills in the picture's size and
    // resets these fields to defaults, and jpeg_start_decompress fixes the output from them.
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = 8;
    // Tries 1/8, then 1/4, 1/2 and full size until both sides cover the request. For 1944x2592 and
    // 480x640, 1/8 gives 243x324, too small, and 1/4 gives 486x648, which is taken; 960x1280 goes
    // on to 1/2, 972x1296. At full size it stops even if the picture is smaller than asked.
    while (info.scale_denom > 1 &&
           (info.image_width / info.scale_denom < width || info.image_height / info.scale_denom < height))
        info.scale_denom /= 2;
    jpeg_start_decompress(&info);
    // output_width is known only after the start. One row of three bytes a pixel is overwritten by
    // each scanline, as the pixels themselves are not wanted.
    std::vector<uint8_t> row(static_cast<size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
}

LRESULT ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// Gives a lookup by the service's class or title a window to find, one that leaves every message
// to DefWindowProc. The class registration is not checked; a null window is the sign of failure.
HWND MakeServiceWindow()
{
    WNDCLASS serviceClass{};
    serviceClass.lpfnWndProc = ServiceProc;
    serviceClass.lpszClassName = suite::kServiceWindow;
    RegisterClass(&serviceClass);
    return CreateWindowEx(0, suite::kServiceWindow, suite::kServiceWindow, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                          nullptr);
}

// Call once per device: copy_file throws when the target exists, and each ThemedDevice starts with
// a fresh root.
void PlacePhotos(const ThemedDevice& device)
{
    const std::string pictures = device.root() + "/My Documents/My Pictures";
    fs::create_directories(pictures);
    for (const char* name : kNames) fs::copy_file(KELVO_PHOTO, pictures + "/" + name);
}

// The device's name for a file PlacePhotos put there. Widening byte by byte is right for ASCII
// only, which is all kNames holds.
std::u16string DevicePath(const char* name)
{
    const std::string path = std::string("\\My Documents\\My Pictures\\") + name;
    return std::u16string(path.begin(), path.end());
}

struct Row {
    const char* what;
    double seconds, bare, goal;
};

// The goal is the highest ratio allowed, itself included: 0.75 s over 0.5 s is 1.50 and meets a
// goal of 1.5.
void PrintRow(const Row& row)
{
    const double ratio = row.seconds / row.bare;
    std::printf("%-44s %9.4f %9.4f %7.2f %6.2fx %7s\n", row.what, row.seconds, row.bare, ratio, row.goal,
                ratio <= row.goal ? "met" : "MISSED");
}

// Each step with the browser's code on this thread.
bool RunSteps()
{
    ThemedDevice device("vga", {}, "Windows");
    if (!device.ok()) return false;
    PlacePhotos(device);
    MakeServiceWindow();
    browser = BrowserState();
    logEnabled = 0;
    scaleShift = ScaleShiftForDpi(GetScreenDeviceCaps(LOGPIXELSX));
    if (!StartThumbnailWorker() || !InitInstance(nullptr, u"")) return false;
    const std::string photo = device.root() + "/My Documents/My Pictures/a.jpg";
    const LONG w = screenWidth, h = screenHeight;
    std::vector<Row> rows;

    // Drops the slot's kept picture first, so every timed run begins alike. The picture of the
    // last run stays in the slot for the steps that follow.
    auto loadSlot = [&](GfxImage& slot, const char* name) {
        slot.ReleaseKeptPicture();
        slot.Load(mainDisplay, DevicePath(name).c_str(), LoadFitWhenLarger, w, h, true);
        GfxRotateImageInPlace(slot, ScreenRotation0);
    };
    const double open = Time([&] {
        for (int i = 0; i < 3; ++i) loadSlot(viewSlots[i], kNames[i]);
    });
    const double bareOpen = Time([&] {
        for (int i = 0; i < 3; ++i) BareDecode(photo, static_cast<unsigned>(w), static_cast<unsigned>(h));
    });
    rows.push_back({"opening the viewer (three pictures)", open, bareOpen, kOpenGoal});
    const double move = Time([&] { loadSlot(viewSlots[0], kNames[0]); });
    const double bareMove = Time([&] { BareDecode(photo, static_cast<unsigned>(w), static_cast<unsigned>(h)); });
    rows.push_back({"one move (the next picture decoded)", move, bareMove, kMoveGoal});

    // A reference to the b.jpg that the opening step left in the middle slot, so that step must
    // come first. The move reloads slot 0 only, and nothing below reloads this one.
    GfxImage& current = viewSlots[1];
    const LONG fullWidth = current.width * 2, fullHeight = current.height * 2;
    const double zoom = Time([&] {
        GfxCreateKeptBitmap(zoomSource, mainDisplay, current, fullWidth, fullHeight);
        GfxCopyKeptBitmapRect(zoomSource, mainDisplay, 0, 0, fullWidth, fullHeight);
        // Released inside the timed work, so each run has to build the bitmap again.
        zoomSource.ReleaseKeptBitmap();
    });
    const double bareZoom =
        Time([&] { BareDecode(photo, static_cast<unsigned>(fullWidth), static_cast<unsigned>(fullHeight)); });
    rows.push_back({"zoom start (twice the fitted size)", zoom, bareZoom, kZoomGoal});

    GfxImage frame;
    // Allocated before the timing, so the bare side measures the copy alone, two bytes a pixel.
    std::vector<WORD> copy(static_cast<size_t>(current.width) * static_cast<size_t>(current.height));
    const double turn = Time([&] { GfxRotateImageByAngle(frame, current, 30, 0); });
    const double bareTurn = Time([&] { std::memcpy(copy.data(), current.pixels, copy.size() * 2); });
    rows.push_back({"a turn frame over a copy of its pixels", turn, bareTurn, kTurnGoal});

    // The image is prepared once, untimed; only the writing of the file is measured.
    wallpaperImage.CopyFrom(current, 0, 0, 0, 0, 0);
    const std::u16string bitmap = u"\\Windows\\zqvp.bmp";
    const double save = Time([&] { GfxSaveImageBmp(wallpaperImage, mainDisplay, bitmap.c_str()); });
    // The same image as file bytes, built outside the timing, so the plain write pays for the file
    // work and not for the conversion.
    const std::vector<BYTE> bytes = BmpFileBytes(wallpaperImage, mainDisplay);
    const double bareSave = Time([&] {
        HANDLE file = CreateFile(u"\\Windows\\plain.bmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        FlushFileBuffers(file);
        CloseHandle(file);
    });
    rows.push_back({"writing zqvp.bmp over a plain write", save, bareSave, kBitmapGoal});

    std::printf("%-44s %9s %9s %7s %7s %7s\n", "480x640, 1944x2592 photo", "seconds", "bare", "ratio", "goal", "");
    for (const Row& row : rows) PrintRow(row);
    // The timers and the worker stop before the display shuts down, and all of it happens before
    // the device is destroyed on return.
    KillAllTimer();
    EndThumbnailWorker();
    mainDisplay.Shutdown();
    return true;
}

bool ControlOk(const std::vector<std::string>& args)
{
    std::string out;
    return testing_platform::Control(args, out);
}

// The real program: the first photo opened and zoomed in.
void PrintPeakMemory()
{
    ThemedDevice device("vga", {"KelvoC.exe"});
    if (!device.ok() || MakeServiceWindow() == nullptr) return;
    PlacePhotos(device);
    PROCESS_INFORMATION pi{};
    std::u16string line;
    if (!CreateProcess(u"\\Program Files\\Kelvo\\KelvoC.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       nullptr, &pi)) {
        std::printf("\npeak memory of KelvoC zoomed: it did not start\n");
        return;
    }
    Sleep(3000);
    // A drag that ends where it began is a tap, which opens the photo; the two key presses zoom
    // in. The comma expression puts the wait inside the chain, so a failed step skips all the
    // later ones.
    const bool driven = ControlOk({"drag", "60", "158", "60", "158", "--ms", "100"}) && (Sleep(3000), true) &&
                        ControlOk({"key", "VK_UP"}) && ControlOk({"key", "VK_UP"});
    Sleep(2000);
    // Read while the program still runs, since its /proc entry goes with it. VmHWM is a high-water
    // mark, so a peak reached earlier, during the decode, is included.
    const int hostPid = HostPidOf("KelvoC.exe");
    const long peak = hostPid != 0 ? PeakResidentKiB(hostPid) : 0;
    // Sent even when the driving failed, so that the program can leave before its device is
    // removed; the wait is limited to ten seconds.
    PostMessage(FindWindow(suite::kBrowserWindow, suite::kBrowserWindow), WM_CLOSE, 0, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    if (!driven || peak == 0) {
        std::printf("\npeak memory of KelvoC zoomed: not readable\n");
        return;
    }
    // From kB to MiB: 30720 is 30.0 and meets the goal, while 32768 is exactly 32.0 and misses, as
    // the comparison is strict.
    const double mib = peak / 1024.0;
    std::printf("\npeak memory of KelvoC zoomed at 480x640: %.1f MiB (VmHWM)  goal < %.0f MiB  %s\n", mib,
                kMemoryGoalMiB, mib < kMemoryGoalMiB ? "met" : "MISSED");
}

}  // namespace

// The exit status tells only whether the steps could run; a missed goal shows in the table and
// still returns 0. The first device is gone before the memory run makes its own.
int main()
{
    if (!RunSteps()) {
        std::printf("the browser could not be started on the benchmark's phone\n");
        return 1;
    }
    PrintPeakMemory();
    return 0;
}
