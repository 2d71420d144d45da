// Full-screen draws of every blit mode and full-frame presents (into plain
// memory, and on a device's frame buffer through the raw frame buffer and
// through DirectDraw), each timed beside memcpy of the same bytes in the same
// run, then printed as a table of Mpixel/s and the ratio to memcpy with the
// goal for each.
#include "bench/table_reporter.h"
#include "device/server/server.h"
#include "foundation/gfx_image.h"
#include "foundation/log.h"
#include "foundation/tests/gfx_fixture.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The benchmark keeps no log.
LogFile mainLog;

namespace {
struct ScreenSize {
    // DeviceScreen tells the two sizes apart by width alone, so a size added to the table also
    // needs a device profile chosen there.
    LONG width, height;
};
const ScreenSize Sizes[] = {{240, 320}, {480, 640}};

enum class Operation {
    Memcpy,
    Copy,
    ColorKey,
    ConstantAlpha,
    PerPixelAlpha,
    ColorKeyAlpha,
    Present,
    PresentRaw,
    PresentDirectDraw
};

struct OperationInfo {
    Operation operation;
    const char* name;
    double goal;  // at most this many times the memcpy time; 0 for memcpy itself
};
// The memcpy row has to stay first: PrintTable takes Operations[0] as the baseline that every
// ratio is divided by.
const OperationInfo Operations[] = {
    {Operation::Memcpy, "memcpy", 0},
    {Operation::Copy, "copy", 1.5},
    {Operation::ColorKey, "colour key", 4},
    {Operation::ConstantAlpha, "constant alpha", 4},
    {Operation::PerPixelAlpha, "per-pixel alpha", 6},
    {Operation::ColorKeyAlpha, "colour key + alpha", 6},
    {Operation::Present, "present, memory", 1.5},
    {Operation::PresentRaw, "present, raw fb", 1.5},
    {Operation::PresentDirectDraw, "present, DirectDraw", 1.5},
};

// A wallpaper-like picture: smooth colour ramps, a quarter of it keyed out in
// stripes, and an alpha plane that ramps from 0 to 32 across each 64 columns.
void MakePicture(GfxImage& image, const GfxDisplay& display, bool withPlane)
{
    // The display must already be set up here, because the picture takes its size and its pixel
    // format from it.
    const LONG w = display.physicalWidth, h = display.physicalHeight;
    image.CreateBlank(display, w, h, 0, withPlane, 0);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            // Rows follow each other without padding, so a whole frame can be moved with one
            // memcpy.
            const size_t at = static_cast<size_t>(y * w + x);
            const bool keyed = (x / 16 + y / 16) % 4 == 0;
            // The stripes are 16-pixel blocks stepping diagonally: x = 16, y = 48 gives 1 + 3 = 4
            // and is keyed, while x = 16, y = 0 gives 1 and is not. Setting the lowest bit keeps a
            // dark colour from becoming 0, the value of the keyed pixels, so the keyed share stays
            // as laid out.
            image.pixels[at] = keyed ? 0 : display.RgbToNative(x * 255 / w, y * 255 / h, (x + y) & 0xFF) | 1;
            // Multiplying by 33 lets the ramp reach full 32 at its last column: 63 * 33 / 64 is
            // 32, where 63 * 32 / 64 would stop at 31.
            if (withPlane) image.alpha[at] = static_cast<BYTE>((x % 64) * 33 / 64);
        }
}

// A device of the size's profile with this thread as one of its programs,
// and a display set up on its frame buffer in the mode.
class DeviceScreen {
public:
    DeviceScreen(ScreenSize size, GfxDisplayMode wanted)
    {
        // mkdtemp writes the unique name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/kb.XXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/.device");
        dev::DeviceOptions options;
        options.root = root_;
        options.profile = size.width == 240 ? "qvga" : "vga";
        options.install = false;
        options.runStartup = false;
        device_ = std::make_unique<dev::TestDevice>(options);
        // Leaving here keeps program_ null and ready_ false, so the destructor does not shut down
        // a display that was never set up.
        if (!device_->ok()) return;
        program_ = testing_platform::ConnectProgram(device_->socketPath(), root_ + "/Windows/bench.exe");
        BYTE mode = wanted;
        // The mode is compared again after Init so that a display running in another mode is not
        // timed under this one's name. The size check does the same for the profile.
        ready_ = program_ && display.Init(nullptr, mode) == 1 && mode == wanted &&
                 display.physicalWidth == size.width && display.physicalHeight == size.height;
    }
    // The order matters: the display shuts down while its program is still connected, and the
    // device goes before the folder it runs in is removed. The display member alone would be
    // destroyed too late, after device_.
    ~DeviceScreen()
    {
        if (program_) {
            display.Shutdown();
            testing_platform::DisconnectProgram(program_);
            testing_platform::UseProgram(nullptr);
        }
        device_.reset();
        std::filesystem::remove_all(root_);
    }
    bool ready() const { return ready_; }

    GfxDisplay display;

private:
    std::string root_;
    std::unique_ptr<dev::TestDevice> device_;
    ProcessContext* program_ = nullptr;
    bool ready_ = false;
};

void RunDevicePresent(benchmark::State& state, GfxDisplayMode mode, ScreenSize size)
{
    DeviceScreen screen(size, mode);
    if (!screen.ready()) {
        state.SkipWithError("no display on the device");
        return;
    }
    GfxDisplay& display = screen.display;
    GfxImage picture;
    MakePicture(picture, display, false);
    // The frame is loaded once, outside the loop, so only Present is timed.
    std::memcpy(display.backBuffer, picture.pixels, static_cast<size_t>(display.byteCount));
    for (auto _ : state) {
        if (!display.Present()) {
            state.SkipWithError("present refused");
            // SkipWithError does not end a range-based loop by itself, hence the break.
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * display.pixelCount);
    state.counters["pixels"] = display.pixelCount;
}

void RunOperation(benchmark::State& state, Operation operation, ScreenSize size)
{
    // The two device presents bring their own screen and leave before the memory screen is made.
    if (operation == Operation::PresentRaw) return RunDevicePresent(state, DisplayModeRawBuffer, size);
    if (operation == Operation::PresentDirectDraw) return RunDevicePresent(state, DisplayModeDirectDraw, size);
    MemoryScreen screen;
    if (!SetUpMemoryScreen(screen, size.width, size.height, GfxFormat565, ScreenRotation0)) {
        state.SkipWithError("no back buffer");
        return;
    }
    GfxDisplay& display = screen.display;
    // Constant and per-pixel alpha both draw with DrawBlend. They differ in this plane and in the
    // alpha passed, 16 without a plane against 32 with one.
    const bool withPlane = operation == Operation::PerPixelAlpha || operation == Operation::ColorKeyAlpha;
    GfxImage picture;
    MakePicture(picture, display, withPlane);
    // Fills the back buffer before timing, so blends have a real background and Present a real
    // frame.
    std::memcpy(display.backBuffer, picture.pixels, static_cast<size_t>(display.byteCount));

    for (auto _ : state) {
        switch (operation) {
        case Operation::Memcpy:
            std::memcpy(display.backBuffer, picture.pixels, static_cast<size_t>(display.byteCount));
            break;
        case Operation::Copy: picture.DrawPart(display, 0, 0, 0, 0, 0, 0, DrawCopy, 32); break;
        case Operation::ColorKey: picture.DrawPart(display, 0, 0, 0, 0, 0, 0, DrawColorKey, 32); break;
        case Operation::ConstantAlpha: picture.DrawPart(display, 0, 0, 0, 0, 0, 0, DrawBlend, 16); break;
        case Operation::PerPixelAlpha: picture.DrawPart(display, 0, 0, 0, 0, 0, 0, DrawBlend, 32); break;
        case Operation::ColorKeyAlpha: picture.DrawPart(display, 0, 0, 0, 0, 0, 0, DrawColorKeyAlpha, 32); break;
        case Operation::Present: display.Present(); break;
        // Both returned above; the cases only keep the switch complete.
        case Operation::PresentRaw:
        case Operation::PresentDirectDraw: break;
        }
        // Makes the compiler treat the written pixels as used, so it cannot drop the draws.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * display.pixelCount);
    state.counters["pixels"] = display.pixelCount;
}

// The name serves both to register a benchmark and to look up its time in PrintTable, so both must
// build it here.
std::string BenchmarkName(const OperationInfo& info, ScreenSize size)
{
    return std::string(info.name) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

void PrintTable(const TableReporter& reporter)
{
    std::printf("\n%-10s %-20s %12s %10s %8s  %s\n", "screen", "operation", "Mpixel/s", "x memcpy", "goal", "");
    for (ScreenSize size : Sizes) {
        auto memcpyTime = reporter.secondsPerRun.find(BenchmarkName(Operations[0], size));
        // Without a memcpy time there is no ratio, so the whole size is left out, for instance
        // when a filter on the command line excludes it.
        if (memcpyTime == reporter.secondsPerRun.end()) continue;
        const double pixels = static_cast<double>(size.width) * size.height;
        for (const OperationInfo& info : Operations) {
            auto time = reporter.secondsPerRun.find(BenchmarkName(info, size));
            if (time == reporter.secondsPerRun.end()) continue;
            // With memcpy at 10 us and an operation at 35 us the ratio is 3.5, which meets a goal
            // of 4.
            const double ratio = time->second / memcpyTime->second;
            const std::string screen = std::to_string(size.width) + "x" + std::to_string(size.height);
            // 240x320 is 76,800 pixels, so a run of 100 us prints as 768 Mpixel/s.
            std::printf("%-10s %-20s %12.0f %10.2f", screen.c_str(), info.name, pixels / time->second / 1e6, ratio);
            if (info.goal > 0) std::printf(" %7.1fx  %s\n", info.goal, ratio <= info.goal ? "met" : "MISSED");
            else std::printf(" %8s\n", "");
        }
    }
}
}  // namespace

int main(int argc, char** argv)
{
    for (ScreenSize size : Sizes)
        for (const OperationInfo& info : Operations)
            benchmark::RegisterBenchmark(BenchmarkName(info, size).c_str(), RunOperation, info.operation, size)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    // Initialize takes the library's own flags out of argv; whatever is left over is reported as
    // unrecognized and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Goals are only reported: a MISSED row leaves the exit code at 0.
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
