// The thumbnail grid of 200 five-megapixel photos (each a crop of the
// benchmarks' photo, re-encoded apart) opened at 480x640 and 240x320 on a
// device with a real clock, with the browser's own start-up and loop in this
// process: the time from the start to the frame that first shows the first
// screen of thumbnails (16) and to the frame that shows the last, each over
// libjpeg-turbo's bare scaled decode of the same files in the same run, and
// the longest gap between two frames during the scan beyond the 45 ms frame
// period, over one frame's compose and present. Then the peak resident
// memory of the real KelvoC program scanning the folder at 480x640. Prints a
// table with the goals.
#include "bench/themed_device.h"
#include "browser/browser_state.h"
#include "browser/frame.h"
#include "browser/graphics.h"
#include "browser/startup.h"
#include "browser/thumbnail_worker.h"
#include "browser/timer_ids.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/testing.h"
#include "platform/tests/picture_files.h"
#include "platform/time.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPictureCount = 200;
constexpr int kFirstScreen = 16;
constexpr uint32_t kCropWidth = 2560, kCropHeight = 1920;
constexpr double kFirstScreenGoal = 2.0, kLastGoal = 1.25, kGapGoal = 4.0, kMemoryGoalMiB = 24.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Photo {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Decodes a JPEG file to RGB rows with libjpeg-turbo: scale picks the
// decoder's scale from the picture's size before it starts, row gets each
// decoded row.
bool DecodeJpeg(const std::string& path, const std::function<void(jpeg_decompress_struct&)>& scale,
                const std::function<void(const uint8_t* row, JDIMENSION y, jpeg_decompress_struct&)>& row)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    scale(info);
    jpeg_start_decompress(&info);
    std::vector<uint8_t> buffer(static_cast<size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {buffer.data()};
        const JDIMENSION y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        row(buffer.data(), y, info);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

bool DecodePhoto(const std::string& path, Photo& photo)
{
    return DecodeJpeg(
        path, [](jpeg_decompress_struct&) {},
        [&](const uint8_t* row, JDIMENSION y, jpeg_decompress_struct& info) {
            if (y == 0) {
                photo.width = info.output_width;
                photo.height = info.output_height;
                photo.rgb.resize(static_cast<size_t>(photo.width) * photo.height * 3);
            }
            std::copy(row, row + static_cast<size_t>(photo.width) * 3,
                      photo.rgb.data() + static_cast<size_t>(y) * photo.width * 3);
        });
}

// The photos, made once a run: each a crop from its own offset.
std::vector<std::string> MakePictures(const std::string& folder)
{
    Photo photo;
    std::vector<std::string> files;
    if (!DecodePhoto(KELVO_PHOTO, photo) || photo.width < kCropWidth || photo.height < kCropHeight) return files;
    fs::create_directories(folder);
    for (int i = 0; i < kPictureCount; ++i) {
        const uint32_t left = static_cast<uint32_t>(i) % (photo.width - kCropWidth + 1);
        const uint32_t top = static_cast<uint32_t>(i * 7) % (photo.height - kCropHeight + 1);
        const pictures::Bytes bytes =
            pictures::JpegOf(kCropWidth, kCropHeight, 3, JCS_RGB, 90, false, [&](uint8_t* row, uint32_t y) {
                const uint8_t* from = photo.rgb.data() + (static_cast<size_t>(top + y) * photo.width + left) * 3;
                std::copy(from, from + kCropWidth * 3, row);
            });
        char name[32];
        std::snprintf(name, sizeof name, "/photo%03d.jpg", i);
        if (!pictures::SaveFile(folder + name, bytes)) return {};
        files.push_back(folder + name);
    }
    return files;
}

// libjpeg-turbo's own scaled decode of a file to the smallest scale that
// still covers the thumbnail.
bool BareThumbnailDecode(const std::string& path, int side)
{
    return DecodeJpeg(
        path,
        [side](jpeg_decompress_struct& info) {
            info.scale_num = 1;
            info.scale_denom = 8;
            while (info.scale_denom > 1 &&
                   std::min(info.image_width, info.image_height) / info.scale_denom < static_cast<JDIMENSION>(side))
                info.scale_denom /= 2;
        },
        [](const uint8_t*, JDIMENSION, jpeg_decompress_struct&) {});
}

double BareDecodeSeconds(const std::vector<std::string>& files, size_t count, int side)
{
    const auto start = Clock::now();
    for (size_t i = 0; i < count && i < files.size(); ++i) BareThumbnailDecode(files[i], side);
    return Seconds(Clock::now() - start);
}

struct Profile {
    const char* name;
    int width, height;
};
const Profile kProfiles[] = {{"vga", 480, 640}, {"qvga", 240, 320}};

// The photos in My Pictures, as hard links: the phone's own files.
void LinkPhotos(const ThemedDevice& device, const std::vector<std::string>& photos)
{
    const std::string pictures = device.root() + "/My Documents/My Pictures";
    fs::create_directories(pictures);
    for (const std::string& photo : photos)
        fs::create_hard_link(photo, pictures + "/" + fs::path(photo).filename().string());
}

struct Scan {
    bool ok = false;
    int thumbSide = 0;
    double firstScreen = 0, last = 0, longestGap = 0, frameDraw = 0;
};

LRESULT ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeServiceWindow()
{
    WNDCLASS serviceClass{};
    serviceClass.lpfnWndProc = ServiceProc;
    serviceClass.lpszClassName = suite::kServiceWindow;
    RegisterClass(&serviceClass);
    return CreateWindowEx(0, suite::kServiceWindow, suite::kServiceWindow, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                          nullptr);
}

// The browser's start and loop on this thread, every frame timed.
Scan RunScan(const Profile& profile, const std::vector<std::string>& photos)
{
    Scan scan;
    // The program folder is where this process's executable is: \Windows.
    ThemedDevice device(profile.name, {}, "Windows");
    if (!device.ok()) return scan;
    LinkPhotos(device, photos);
    MakeServiceWindow();
    browser = BrowserState();
    logEnabled = 0;
    scaleShift = ScaleShiftForDpi(GetScreenDeviceCaps(LOGPIXELSX));
    const auto start = Clock::now();
    if (!StartThumbnailWorker() || !InitInstance(nullptr, u"")) return scan;
    std::vector<Clock::time_point> frames;
    Clock::time_point firstScreen{}, last{};
    const auto giveUp = start + std::chrono::seconds(120);
    MSG message;
    while (last == Clock::time_point{} && Clock::now() < giveUp && GetMessage(&message, nullptr, 0, 0) > 0) {
        // The frame timer's frames, and the deferred start's, which ends with one.
        const bool timerFrame = message.message == WM_TIMER && message.wParam == SCREEN_TIMER;
        const bool startFrame = message.message == WM_TIMER && message.wParam == DEFERRED_START_TIMER;
        // What the worker had drawn when the frame began is what it shows.
        int drawn = ThumbnailsDrawnInPass();
        bool passDone = !IsThumbnailPassRunning() && browser.grid.pictures.size() == kPictureCount;
        TranslateMessage(&message);
        DispatchMessage(&message);
        if (!timerFrame && !startFrame) continue;
        if (startFrame) {
            // Its frame came last: what was drawn by then, within a frame's draw.
            drawn = ThumbnailsDrawnInPass();
            passDone = false;
        }
        frames.push_back(Clock::now());
        if (drawn >= kFirstScreen && firstScreen == Clock::time_point{}) firstScreen = frames.back();
        if (drawn == kPictureCount && passDone) last = frames.back();
    }
    scan.thumbSide = browser.grid.metrics.thumbSize;
    if (firstScreen != Clock::time_point{} && last != Clock::time_point{}) {
        scan.ok = true;
        scan.firstScreen = Seconds(firstScreen - start);
        scan.last = Seconds(last - start);
        for (size_t i = 1; i < frames.size(); ++i)
            scan.longestGap = std::max(scan.longestGap, Seconds(frames[i] - frames[i - 1]));
        // One frame's compose and present, with everything drawn.
        constexpr int kFrames = 50;
        const auto drawStart = Clock::now();
        for (int i = 0; i < kFrames; ++i) ComposeFrame();
        scan.frameDraw = Seconds(Clock::now() - drawStart) / kFrames;
    }
    KillAllTimer();
    EndThumbnailWorker();
    mainDisplay.Shutdown();
    return scan;
}

// The real program scanning the folder at 480x640, for as long as the scan
// took here and a second more.
void PrintPeakMemory(const std::vector<std::string>& photos, double scanSeconds)
{
    ThemedDevice device("vga", {"KelvoC.exe"});
    if (!device.ok() || MakeServiceWindow() == nullptr) return;
    LinkPhotos(device, photos);
    PROCESS_INFORMATION pi{};
    std::u16string line;
    if (!CreateProcess(u"\\Program Files\\Kelvo\\KelvoC.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       nullptr, &pi)) {
        std::printf("\npeak memory of KelvoC at 480x640: it did not start\n");
        return;
    }
    const DWORD runTime = static_cast<DWORD>(scanSeconds * 1000) + 1000;
    Sleep(runTime);
    const int hostPid = HostPidOf("KelvoC.exe");
    const long peak = hostPid != 0 ? PeakResidentKiB(hostPid) : 0;
    PostMessage(FindWindow(suite::kBrowserWindow, suite::kBrowserWindow), WM_CLOSE, 0, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    if (peak == 0) {
        std::printf("\npeak memory of KelvoC at 480x640: not readable\n");
        return;
    }
    const double mib = peak / 1024.0;
    std::printf(
        "\npeak memory of KelvoC at 480x640: %.1f MiB (VmHWM after %u ms of scanning %d photos)"
        "  goal < %.0f MiB  %s\n",
        mib, static_cast<unsigned>(runTime), kPictureCount, kMemoryGoalMiB, mib < kMemoryGoalMiB ? "met" : "MISSED");
}

const char* Verdict(double ratio, double goal) { return ratio <= goal ? "met" : "MISSED"; }

}  // namespace

int main()
{
    char pattern[] = "/tmp/kbphotos.XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::printf("making %d photos of %ux%u...\n", kPictureCount, kCropWidth, kCropHeight);
    const std::vector<std::string> photos = MakePictures(folder);
    if (photos.size() != static_cast<size_t>(kPictureCount)) {
        std::printf("the photos could not be made from %s\n", KELVO_PHOTO);
        return 1;
    }
    std::printf("\n%-8s %-36s %9s %9s %7s %8s\n", "screen", "what", "seconds", "ratio", "goal", "");
    double scanAt480 = 0;
    for (const Profile& profile : kProfiles) {
        const Scan scan = RunScan(profile, photos);
        const std::string screen = std::to_string(profile.width) + "x" + std::to_string(profile.height);
        if (!scan.ok) {
            std::printf("%-8s %-36s\n", screen.c_str(), "the scan did not finish");
            continue;
        }
        if (profile.width == 480) scanAt480 = scan.last;
        const double bareFirst = BareDecodeSeconds(photos, kFirstScreen, scan.thumbSide);
        const double bareAll = BareDecodeSeconds(photos, photos.size(), scan.thumbSide);
        const double first = scan.firstScreen / bareFirst, last = scan.last / bareAll;
        const double gap = std::max(0.0, scan.longestGap - ScreenTimerMs / 1000.0) / scan.frameDraw;
        std::printf("%-8s %-36s %9.3f %9.2f %6.2fx %8s\n", screen.c_str(), "first screen (16) over bare decode",
                    scan.firstScreen, first, kFirstScreenGoal, Verdict(first, kFirstScreenGoal));
        std::printf("%-8s %-36s %9.3f %9.2f %6.2fx %8s\n", screen.c_str(), "last thumbnail over bare decode", scan.last,
                    last, kLastGoal, Verdict(last, kLastGoal));
        std::printf("%-8s %-36s %9.3f %9.2f %6.2fx %8s\n", screen.c_str(), "longest frame gap over a frame's draw",
                    scan.longestGap, gap, kGapGoal, Verdict(gap, kGapGoal));
        std::printf("%-8s %-36s %9.6f\n", screen.c_str(), "one frame (compose and present)", scan.frameDraw);
        std::printf("%-8s %-36s %9.3f / %.3f\n", screen.c_str(), "bare decode of 16 / of all", bareFirst, bareAll);
    }
    PrintPeakMemory(photos, scanAt480);
    fs::remove_all(folder);
    return 0;
}
