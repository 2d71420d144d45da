// A full-screen FillRect (480x640, 16 bits) into a memory DC, into the
// whole screen's DC (no window map looked at: what a window DC did before it
// was clipped), into a window wholly in view (the map consulted once per
// change, then plain row fills) and into a window half covered by another
// (each pixel checked against the map), on a device's frame buffer.
#include "device/server/server.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 480, kHeight = 640;

enum class Target { Memory, Screen, WindowInView, WindowHalfCovered };

LRESULT Quiet(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A vga device with this thread as one of its programs.
class Phone {
public:
    Phone()
    {
        char pattern[] = "/tmp/kg.XXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/.device");
        dev::DeviceOptions options;
        options.root = root_;
        options.profile = "vga";
        options.install = false;
        options.runStartup = false;
        device_ = std::make_unique<dev::TestDevice>(options);
        if (device_->ok())
            program_ = testing_platform::ConnectProgram(device_->socketPath(), root_ + "/Windows/bench.exe");
        WNDCLASS wc{};
        wc.lpfnWndProc = Quiet;
        wc.lpszClassName = u"Bench";
        if (program_ != nullptr) RegisterClass(&wc);
    }
    ~Phone()
    {
        if (program_ != nullptr) {
            testing_platform::DisconnectProgram(program_);
            testing_platform::UseProgram(nullptr);
        }
        device_.reset();
        std::filesystem::remove_all(root_);
    }
    bool ready() const { return program_ != nullptr; }
    HWND Window(int x, int y, int width, int height)
    {
        HWND hwnd = CreateWindowEx(0, u"Bench", u"", 0, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        return hwnd;
    }

private:
    std::string root_;
    std::unique_ptr<dev::TestDevice> device_;
    ProcessContext* program_ = nullptr;
};

void Fill(benchmark::State& state, Target target)
{
    Phone phone;
    if (!phone.ready()) {
        state.SkipWithError("no device");
        return;
    }
    HWND window = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    switch (target) {
    case Target::Memory:
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        SelectObject(dc, bitmap);
        break;
    case Target::Screen: dc = GetDC(nullptr); break;
    case Target::WindowInView:
        window = phone.Window(0, 0, kWidth, kHeight);
        dc = GetDC(window);
        break;
    case Target::WindowHalfCovered:
        window = phone.Window(0, 0, kWidth, kHeight);
        phone.Window(kWidth / 2, 0, kWidth / 2, kHeight);
        dc = GetDC(window);
        break;
    }
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH brushes[] = {CreateSolidBrush(RGB(200, 40, 40)), CreateSolidBrush(RGB(40, 40, 200))};
    int turn = 0;
    for (auto _ : state) {
        FillRect(dc, &all, brushes[turn ^= 1]);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                    benchmark::Counter::kIsRate);
    for (HBRUSH brush : brushes) DeleteObject(brush);
    if (bitmap != nullptr) {
        DeleteDC(dc);
        DeleteObject(bitmap);
    } else {
        ReleaseDC(window, dc);
    }
}

BENCHMARK_CAPTURE(Fill, memory_dc, Target::Memory)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fill, screen_dc, Target::Screen)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fill, window_in_view, Target::WindowInView)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fill, window_half_covered, Target::WindowHalfCovered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
