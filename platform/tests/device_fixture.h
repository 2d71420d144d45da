// A device for platform tests: a device server on a thread of the test with
// a manual clock, a driver program for the test's own thread, and programs
// that each run a message loop on a thread of their own with a window that
// records every message it receives.
#pragma once

#include "device/server/server.h"
#include "platform/message.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fixture {

// WM_APP + 0x7F0 carries a std::function for the program's thread to run.
constexpr UINT kRunMessage = WM_APP + 0x7F0;

// One message as a recording window saw it: the program whose thread ran
// the procedure, the window's name, and lParam as a window's name when it
// names one of the recorded windows.
struct Seen {
    std::string program;
    std::string window;
    UINT message;
    WPARAM wParam;
    std::string lParam;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << s.program << "/" << s.window << " 0x" << std::hex << s.message << std::dec << " w=" << s.wParam
               << " l=" << s.lParam;
}

// The name of the program whose thread is running.
inline std::string& ThreadProgram()
{
    thread_local std::string name = "driver";
    return name;
}

// What the recording windows saw, in order, across all programs.
class Journal {
public:
    void Add(Seen seen)
    {
        std::lock_guard<std::mutex> guard(lock_);
        seen_.push_back(std::move(seen));
    }
    std::vector<Seen> Take()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return std::exchange(seen_, {});
    }

private:
    std::mutex lock_;
    std::vector<Seen> seen_;
};

// How a recording window answers a message; the default answers 0.
using Reaction = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct Recorder {
    Journal journal;
    std::mutex lock;
    std::map<HWND, std::string> names;
    std::map<std::pair<HWND, UINT>, Reaction> reactions;
    std::string NameOf(LPARAM value)
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = names.find(reinterpret_cast<HWND>(value));
        return it != names.end() ? it->second : std::to_string(value);
    }
    void Record(HWND hwnd, const std::string& window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        journal.Add(Seen{ThreadProgram(), window, message, wParam, NameOf(lParam)});
        (void)hwnd;
    }
    // Messages that are not part of what a test checks (painting is
    // checked through reactions).
    bool ignore(UINT message) const
    {
        return message == kRunMessage || message == WM_MOVE || message == WM_SIZE || message == WM_CREATE ||
               message == WM_DESTROY || message == WM_PAINT;
    }
};

inline Recorder*& CurrentRecorder()
{
    static Recorder* recorder = nullptr;
    return recorder;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Recorder* r = CurrentRecorder();
    if (message == kRunMessage) {
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        return 0;
    }
    Reaction reaction;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(r->lock);
        name = r->names[hwnd];
        auto it = r->reactions.find({hwnd, message});
        if (it != r->reactions.end()) reaction = it->second;
    }
    if (!r->ignore(message)) r->Record(hwnd, name, message, wParam, lParam);
    if (reaction) return reaction(hwnd, message, wParam, lParam);
    if (message == WM_CLOSE || message == WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    return 0;
}

class Device;

// A program with its own message loop thread.
class Program {
public:
    Program(Device& device, const std::string& name);
    ~Program();

    // Runs work on the program's thread, between two turns of its loop.
    void Run(const std::function<void()>& work);
    // A recording window of this program, created on its thread.
    HWND NewWindow(const std::string& name, DWORD style = WS_VISIBLE, DWORD exStyle = 0);
    const std::string& name() const { return name_; }
    HWND window() const { return window_; }

private:
    Device& device_;
    std::string name_;
    ProcessContext* context_ = nullptr;
    HWND window_ = nullptr;
    std::thread thread_;
    std::promise<void> started_;
};

struct DeviceSetup {
    bool manualClock = true;
    std::string profile = "vga";
    bool runStartup = false;
    size_t maxPendingOutput = 32u << 20;
    // Files to place in the root before the device starts.
    std::function<void(const std::string& root)> prepare;
    // Programs built with the project, copied into \Windows before the start.
    std::vector<std::string> programs;
};

inline DeviceSetup OnProfile(const std::string& profile)
{
    DeviceSetup setup;
    setup.profile = profile;
    return setup;
}

class Device {
public:
    explicit Device(const DeviceSetup& setup = DeviceSetup())
    {
        char pattern[] = "/tmp/kd.XXXXXX";
        root_ = mkdtemp(pattern);
        std::system(("mkdir -p " + root_ + "/.device").c_str());
        if (!setup.programs.empty()) {
            std::system(("mkdir -p " + root_ + "/Windows").c_str());
            for (const std::string& program : setup.programs)
                std::system(("cp " + std::string(KELVO_BUILD_BIN) + "/" + program + " " + root_ + "/Windows/").c_str());
        }
        if (setup.prepare) setup.prepare(root_);
        dev::DeviceOptions options;
        options.root = root_;
        options.manualClock = setup.manualClock;
        options.profile = setup.profile;
        options.install = false;
        options.runStartup = setup.runStartup;
        options.maxPendingOutput = setup.maxPendingOutput;
        server_ = std::make_unique<dev::TestDevice>(options);
        EXPECT_TRUE(server_->ok());
        CurrentRecorder() = &recorder_;
        driver_ = testing_platform::ConnectProgram(server_->socketPath(), root_ + "/Windows/driver.exe");
        EXPECT_NE(driver_, nullptr);
    }
    ~Device()
    {
        programs_.clear();
        testing_platform::DisconnectProgram(driver_);
        testing_platform::UseProgram(nullptr);
        server_.reset();
        CurrentRecorder() = nullptr;
        std::system(("rm -rf " + root_).c_str());
    }

    Program& Start(const std::string& name)
    {
        programs_.push_back(std::make_unique<Program>(*this, name));
        return *programs_.back();
    }
    // The test's own thread back on the driver program.
    void UseDriver() { testing_platform::UseProgram(driver_); }
    std::string Control(const std::vector<std::string>& args)
    {
        UseDriver();
        std::string out;
        EXPECT_TRUE(testing_platform::Control(args, out)) << out;
        return out;
    }
    void Idle() { Control({"idle"}); }
    void Advance(int ms) { Control({"clock", "advance", std::to_string(ms)}); }
    std::vector<Seen> Take()
    {
        Idle();
        return recorder_.journal.Take();
    }
    // What one program's threads saw, in order.
    std::vector<Seen> TakeOf(const std::string& program)
    {
        std::vector<Seen> all = Take(), mine;
        for (Seen& s : all)
            if (s.program == program) mine.push_back(s);
        return mine;
    }
    // Puts a mark into the journal once everything is idle.
    void Mark(const std::string& text)
    {
        Idle();
        recorder_.journal.Add(Seen{"mark", text, 0, 0, ""});
    }
    void React(HWND hwnd, UINT message, Reaction reaction)
    {
        std::lock_guard<std::mutex> guard(recorder_.lock);
        recorder_.reactions[{hwnd, message}] = std::move(reaction);
    }
    Recorder& recorder() { return recorder_; }
    const std::string& root() const { return root_; }
    std::string socket() const { return server_->socketPath(); }
    void StopServer() { server_.reset(); }

private:
    std::string root_;
    std::unique_ptr<dev::TestDevice> server_;
    ProcessContext* driver_ = nullptr;
    Recorder recorder_;
    std::vector<std::unique_ptr<Program>> programs_;
};

// The suite's default theme of the profile's density and lang.ini in a
// program folder of a device root, as the device installs them.
inline void InstallTheme(const std::string& folder, const std::string& profile)
{
    namespace fs = std::filesystem;
    const fs::path source = KELVO_SOURCE_DIR;
    fs::create_directories(folder);
    fs::copy(source / "gfx" / (profile.rfind("qvga", 0) != 0 ? "dpi192" : "dpi96"), fs::path(folder) / "gfx",
             fs::copy_options::recursive);
    fs::copy_file(source / "lang" / "lang.ini", fs::path(folder) / "lang.ini");
}

inline Program::Program(Device& device, const std::string& name) : device_(device), name_(name)
{
    std::string socket = device.socket();
    std::string exe = device.root() + "/Windows/" + name + ".exe";
    thread_ = std::thread([this, socket, exe] {
        ThreadProgram() = name_;
        context_ = testing_platform::ConnectProgram(socket, exe);
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = u"Recorder";
        RegisterClass(&wc);
        window_ = CreateWindowEx(0, u"Recorder", u"main", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> guard(CurrentRecorder()->lock);
            CurrentRecorder()->names[window_] = name_ + ".main";
        }
        started_.set_value();
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        DestroyWindow(window_);
        testing_platform::DisconnectProgram(context_);
    });
    started_.get_future().wait();
}

inline Program::~Program()
{
    Run([] { PostQuitMessage(0); });
    thread_.join();
}

inline void Program::Run(const std::function<void()>& work)
{
    std::promise<void> done;
    std::function<void()> task = [&] {
        work();
        done.set_value();
    };
    device_.UseDriver();
    PostMessage(window_, kRunMessage, 0, reinterpret_cast<LPARAM>(&task));
    done.get_future().wait();
}

inline HWND Program::NewWindow(const std::string& name, DWORD style, DWORD exStyle)
{
    HWND hwnd = nullptr;
    Run([&] {
        hwnd = CreateWindowEx(exStyle, u"Recorder", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> guard(CurrentRecorder()->lock);
            CurrentRecorder()->names[hwnd] = name_ + "." + name;
        }
        if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    });
    return hwnd;
}

// Waits until everything is idle with the program's thread back in its
// message loop. A program that sleeps on the device clock (a transition's
// steps) wakes only when a test steps it: a probe posted to an idle thread
// that it does not take finds it asleep, and the clock is stepped until it
// wakes and takes it. False when that takes more than steps of stepMs.
inline bool Settle(Device& device, Program& program, int stepMs, int steps)
{
    for (;;) {
        device.Idle();
        // The probe outlives a test that gives up on it.
        auto taken = std::make_shared<std::atomic<bool>>(false);
        auto* probe = new std::function<void()>([taken] { *taken = true; });
        device.UseDriver();
        PostMessage(program.window(), kRunMessage, 0, reinterpret_cast<LPARAM>(probe));
        device.Idle();
        int stepped = 0;
        for (; !*taken; ++stepped) {
            if (stepped == steps) return false;
            device.Advance(stepMs);
        }
        delete probe;
        if (stepped == 0) return true;
    }
}

// A recording window whose class and title are both name, as the suite's
// programs find each other.
inline HWND NamedRecorder(Device& device, Program& program, const char16_t* name, const std::string& recordedName)
{
    HWND window = nullptr;
    program.Run([&] {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = name;
        RegisterClass(&windowClass);
        window = CreateWindowEx(0, name, name, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        std::lock_guard<std::mutex> guard(device.recorder().lock);
        device.recorder().names[window] = recordedName;
    });
    return window;
}

}  // namespace fixture
