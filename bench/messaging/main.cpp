// Message and registry speed on a device in this process: PostMessage
// delivery and SendMessage round trips across two programs and across two
// threads of one program, the same across programs with eight busy host
// threads beside them, registry reads and writes. Prints a table of medians
// and 90th percentiles; the goals are a cross-program send under 50 us and
// within 3x the cross-thread send, and a cross-program post under 100 us at
// p90 with the busy threads.
//
// Then the cost of an idle phone: the built kelvo-device with the suite,
// locked and dark, for 10 s: the wake-ups per second and CPU milliseconds per
// second of the server and of each program, read from /proc. The goals are
// under 1 ms of CPU per second in all, and no program woken more often than
// its own timers ask.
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
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 20000;
constexpr UINT kPing = WM_APP + 1;
constexpr int kBusyThreads = 8;
constexpr double kBusyPostGoalUs = 100;
constexpr int kIdleSeconds = 10;
constexpr double kIdleCpuGoalMs = 1;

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

// Host threads that keep cores busy while they live.
class BusyThreads {
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {}
            });
    }
    ~BusyThreads()
    {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// ---- the idle phone ---------------------------------------------------------

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs kelvo-device on the phone at root; false when the command failed.
bool Device(const std::string& root, const std::string& args, std::string* output = nullptr)
{
    std::string command = Quoted(KELVO_BUILD_BIN "/kelvo-device") + " --root " + Quoted(root) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    bool ok = pclose(pipe) == 0;
    if (output != nullptr) *output = text;
    return ok;
}

// Wake-ups (context switches) and CPU time of every thread of a process.
struct Usage {
    long long wakeups = 0;
    long long cpuNs = 0;
};

Usage UsageOf(int pid)
{
    Usage usage;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                usage.wakeups += std::stoll(line.substr(line.find(':') + 1));
        }
        std::ifstream schedstat(task.path() / "schedstat");
        long long ns = 0;
        if (schedstat >> ns) usage.cpuNs += ns;
    }
    return usage;
}

struct IdleProcess {
    std::string name;
    int hostPid = 0;
    Usage before;
};

// Boots the suite on a real clock, answers its first-start boxes, presses
// the power button (the phone locks, the display goes dark) and measures.
bool MeasureIdlePhone()
{
    char pattern[] = "/tmp/kbi.XXXXXX";
    std::string root = mkdtemp(pattern);
    pid_t server = fork();
    if (server == 0) {
        execl(KELVO_BUILD_BIN "/kelvo-device", "kelvo-device", "--root", root.c_str(), "serve", "--headless", nullptr);
        _exit(127);
    }
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        up = Device(root, "status");
    }
    std::string out;
    for (int box = 0; up && box < 2; ++box) {
        for (int i = 0; i < 50 && Device(root, "dialog list", &out) && out.empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Device(root, "dialog press OK");
    }
    bool ok = up && Device(root, "idle") && Device(root, "power");
    // The lock's own steps (the service's delays) end within a few seconds.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<IdleProcess> processes{{"kelvo-device (server)", server, {}}};
    if (ok && Device(root, "--json ps", &out)) {
        std::regex entry("\"name\": \"([^\"]*)\"[^}]*\"hostPid\": ([0-9]+)");
        for (std::sregex_iterator it(out.begin(), out.end(), entry), end; it != end; ++it)
            processes.push_back(IdleProcess{(*it)[1], std::stoi((*it)[2]), {}});
    }
    Device(root, "status", &out);
    bool dark = out.find("display off") != std::string::npos;
    for (IdleProcess& p : processes) p.before = UsageOf(p.hostPid);
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));

    std::printf("\nidle phone, locked, display %s, %d s on a real clock:\n", dark ? "off" : "ON (not dark!)",
                kIdleSeconds);
    std::printf("%-44s %12s %12s\n", "process", "wakeups/s", "CPU ms/s");
    double totalMs = 0;
    for (const IdleProcess& p : processes) {
        Usage after = UsageOf(p.hostPid);
        double wakeups = static_cast<double>(after.wakeups - p.before.wakeups) / kIdleSeconds;
        double ms = static_cast<double>(after.cpuNs - p.before.cpuNs) / 1e6 / kIdleSeconds;
        totalMs += ms;
        std::printf("%-44s %12.1f %12.3f\n", p.name.c_str(), wakeups, ms);
    }
    std::printf("%-44s %12s %12.3f\n", "all", "", totalMs);
    std::printf("idle phone: %.3f ms of CPU per second in all (goal under %.0f)\n", totalMs, kIdleCpuGoalMs);

    Device(root, "stop");
    int status = 0;
    waitpid(server, &status, 0);
    std::filesystem::remove_all(root);
    return ok && processes.size() > 1;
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

    {
        BusyThreads busy(kBusyThreads);
        auto busySend = Time([&](int i) { SendMessage(remote, kPing, static_cast<WPARAM>(i), 0); });
        results.push_back(Summarise("SendMessage across programs, 8 busy threads", busySend));
        auto busyPost = Time([&](int) {
            int target = received.load(std::memory_order_acquire) + 1;
            PostMessage(remote, kPing, 0, 0);
            while (received.load(std::memory_order_acquire) < target) std::this_thread::yield();
        });
        results.push_back(Summarise("PostMessage across programs, 8 busy threads", busyPost));
    }
    const Result busyPost = results.back();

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
    std::printf("cross-program post with %d busy threads: %.1f us at p90 (goal under %.0f)\n", kBusyThreads,
                busyPost.p90, kBusyPostGoalUs);

    PostMessage(local, WM_QUIT, 0, 0);
    threadOfA.join();
    PostMessage(remote, WM_QUIT, 0, 0);
    programB.join();
    testing_platform::DisconnectProgram(a);
    device.Stop();
    std::system(("rm -rf " + root).c_str());
    return MeasureIdlePhone() ? 0 : 1;
}
