// Message and registry speed on a device in this process: PostMessage
// delivery and SendMessage round trips across two programs and across two
// threads of one program, registry reads and writes. Prints a table of
// medians; the goal is a cross-program send under 50 us and within 3x the
// cross-thread send.
#include "device/server/server.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/testing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 20000;
constexpr UINT kPing = WM_APP + 1;

std::atomic<int> received{0};

LRESULT EchoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kPing) {
        received.fetch_add(1, std::memory_order_release);
        return static_cast<LRESULT>(wParam + 1);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A program (or a thread of one) with a window and its message loop.
struct Echo {
    std::thread thread;
    HWND window = nullptr;
    DWORD threadId = 0;
};

HWND MakeEchoWindow()
{
    // Once per program; a second thread of the same program finds it there.
    WNDCLASS wc{};
    wc.lpfnWndProc = EchoProc;
    wc.lpszClassName = u"Echo";
    RegisterClass(&wc);
    return CreateWindowEx(0, u"Echo", u"echo", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void Loop()
{
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
}

struct Result {
    const char* name;
    double median;
    double p90;
};

Result Summarise(const char* name, std::vector<double>& us)
{
    std::sort(us.begin(), us.end());
    return Result{name, us[us.size() / 2], us[us.size() * 9 / 10]};
}

template <typename Work> std::vector<double> Time(Work work)
{
    std::vector<double> us;
    us.reserve(kSamples);
    for (int i = 0; i < 200; ++i) work(i);  // warm up
    for (int i = 0; i < kSamples; ++i) {
        auto start = Clock::now();
        work(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return us;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/kb.XXXXXX";
    std::string root = mkdtemp(pattern);
    std::system(("mkdir -p " + root + "/.device").c_str());
    dev::DeviceOptions options;
    options.root = root;
    options.install = false;
    options.runStartup = false;
    dev::TestDevice device(options);
    if (!device.ok()) return 1;

    // Program b: a window on its own thread, in its own program.
    std::promise<HWND> other;
    std::thread programB([&] {
        ProcessContext* b = testing_platform::ConnectProgram(device.socketPath(), root + "/Windows/b.exe");
        other.set_value(MakeEchoWindow());
        Loop();
        testing_platform::DisconnectProgram(b);
    });
    HWND remote = other.get_future().get();

    // Program a: this thread, and a second thread of a with a window.
    ProcessContext* a = testing_platform::ConnectProgram(device.socketPath(), root + "/Windows/a.exe");
    std::promise<HWND> sibling;
    std::thread threadOfA([&] {
        testing_platform::JoinProgram(a);
        sibling.set_value(MakeEchoWindow());
        Loop();
    });
    HWND local = sibling.get_future().get();
    testing_platform::UseProgram(a);

    std::vector<Result> results;
    auto sendRemote = Time([&](int i) { SendMessage(remote, kPing, static_cast<WPARAM>(i), 0); });
    results.push_back(Summarise("SendMessage round trip, across programs", sendRemote));
    auto sendLocal = Time([&](int i) { SendMessage(local, kPing, static_cast<WPARAM>(i), 0); });
    results.push_back(Summarise("SendMessage round trip, across threads", sendLocal));

    // Delivery: post, and wait until the other program has run it.
    auto postRemote = Time([&](int) {
        int target = received.load(std::memory_order_acquire) + 1;
        PostMessage(remote, kPing, 0, 0);
        while (received.load(std::memory_order_acquire) < target) std::this_thread::yield();
    });
    results.push_back(Summarise("PostMessage delivery, across programs", postRemote));
    auto postLocal = Time([&](int) {
        int target = received.load(std::memory_order_acquire) + 1;
        PostMessage(local, kPing, 0, 0);
        while (received.load(std::memory_order_acquire) < target) std::this_thread::yield();
    });
    results.push_back(Summarise("PostMessage delivery, across threads", postLocal));

    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    auto write = Time([&](int i) {
        DWORD v = static_cast<DWORD>(i);
        RegSetValueEx(key, u"PasswordTime", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    });
    results.push_back(Summarise("registry write (RegSetValueEx, stored)", write));
    auto read = Time([&](int) {
        DWORD v = 0, size = 4;
        RegQueryValueEx(key, u"passwordtime", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    });
    results.push_back(Summarise("registry read (RegQueryValueEx)", read));
    RegCloseKey(key);

    std::printf("%-44s %12s %12s\n", "operation", "median us", "p90 us");
    for (const Result& r : results) std::printf("%-44s %12.1f %12.1f\n", r.name, r.median, r.p90);
    double ratio = results[0].median / results[1].median;
    std::printf("\ncross-program send: %.1f us median (goal under 50), %.2fx the cross-thread send (goal within 3x)\n",
                results[0].median, ratio);

    PostMessage(local, WM_QUIT, 0, 0);
    threadOfA.join();
    PostMessage(remote, WM_QUIT, 0, 0);
    programB.join();
    testing_platform::DisconnectProgram(a);
    device.Stop();
    std::system(("rm -rf " + root).c_str());
    return 0;
}
