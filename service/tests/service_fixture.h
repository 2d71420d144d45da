// The service under test: a device with the suite's folder, the service's
// code run in the test process on a thread of its own as
// \Program Files\Kelvo\Tarnel2.exe, and kelvo and the client programs played
// by recording windows of fixture programs.
#pragma once

#include "foundation/log.h"
#include "foundation/messages.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/tests/device_fixture.h"
#include "platform/testing.h"
#include "platform/text.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/startup.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace service_test {

constexpr const char* kSuiteFolder = "/Program Files/Kelvo";

struct SuiteFiles {
    bool kelvo = true;    // a file at \Program Files\Kelvo\kelvo.exe
    bool tunara = false;  // and at \Program Files\Kelvo\tunara.exe
};

inline void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "";
}

inline fixture::DeviceSetup WithSuite(SuiteFiles files = {}, std::vector<std::string> programs = {})
{
    fixture::DeviceSetup setup;
    setup.programs = std::move(programs);
    setup.prepare = [files](const std::string& root) {
        std::filesystem::create_directories(root + kSuiteFolder);
        if (files.kelvo) Touch(root + kSuiteFolder + "/kelvo.exe");
        if (files.tunara) Touch(root + kSuiteFolder + "/tunara.exe");
    };
    return setup;
}

// A window of a fixture program found by class and title, as the suite's
// programs find each other; it records what it receives under `name`.
inline HWND PlayWindow(fixture::Program& program, const char16_t* classAndTitle, const std::string& name,
                       bool visible = true)
{
    HWND hwnd = nullptr;
    program.Run([&] {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = fixture::RecordingProc;
        windowClass.lpszClassName = classAndTitle;
        RegisterClass(&windowClass);
        hwnd = CreateWindowEx(0, classAndTitle, classAndTitle, 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> guard(fixture::CurrentRecorder()->lock);
            fixture::CurrentRecorder()->names[hwnd] = name;
        }
        if (visible) ShowWindow(hwnd, SW_SHOW);
    });
    return hwnd;
}

// What the suite's programs tell each other: the private messages and
// WM_CLOSE, not the activation and painting that window changes bring.
inline std::vector<fixture::Seen> SuiteMessages(const std::vector<fixture::Seen>& seen)
{
    std::vector<fixture::Seen> out;
    for (const fixture::Seen& s : seen)
        if (s.message >= WM_APP || s.message == WM_CLOSE) out.push_back(s);
    return out;
}

// Runs the service's entry on a thread of its own program, as the device
// would start it, until its window is closed. The service's globals start
// cleared, as in a new process; its log is "Tarnel2.log" in the suite folder.
class ServiceRun {
public:
    ServiceRun(fixture::Device& device, std::u16string commandLine = u"") : device_(device)
    {
        std::promise<void> connected;
        std::string socket = device.socket();
        std::string exe = device.root() + kSuiteFolder + "/Tarnel2.exe";
        thread_ = std::thread([this, socket, exe, commandLine, &connected] {
            fixture::ThreadProgram() = "Tarnel2";
            ProcessContext* context = testing_platform::ConnectProgram(socket, exe);
            connected.set_value();
            service = ServiceState{};
            logEnabled = 0;
            mainLog = LogFile(u"Tarnel2.log", LogColumns::TimeOnly);
            std::vector<WCHAR> line(commandLine.begin(), commandLine.end());
            line.push_back(0);
            ServiceMain(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000)), nullptr, line.data(), SW_SHOW);
            // The LED the start found goes with its process: later loads in
            // this one see the built-in default again.
            SetVibrationLedDefault(NoVibrationLed);
            mainLog = LogFile();
            finished_ = true;
            testing_platform::DisconnectProgram(context);
        });
        // The device must know the program before a test waits for it to be idle.
        connected.get_future().wait();
    }
    ~ServiceRun() { Stop(); }

    // Closes the window and waits for the teardown; the clock moves on
    // while the service still waits (a sleep it is in, the time it gives
    // its threads), a minute at most.
    void Stop()
    {
        if (!thread_.joinable()) return;
        if (!finished_) {
            device_.UseDriver();
            PostMessage(service.serviceWindow, WM_CLOSE, 0, 0);
            device_.Idle();
        }
        for (int ms = 0; ms < 60000 && !finished_; ms += 100) device_.Advance(100);
        thread_.join();
    }
    bool finished() const { return finished_; }
    std::string Log() const
    {
        std::ifstream in(device_.root() + kSuiteFolder + "/Tarnel2.log", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string wide;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        return Utf8FromWide(wide);
    }

private:
    fixture::Device& device_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
};

// Answers the two first-start boxes, licence first; returns their captions.
inline std::vector<std::string> AnswerFirstStartBoxes(fixture::Device& device)
{
    std::vector<std::string> captions;
    for (int i = 0; i < 2; ++i) {
        device.Idle();
        std::string list = device.Control({"dialog", "list"});
        size_t open = list.find('"'), close = list.find('"', open + 1);
        if (open != std::string::npos && close != std::string::npos)
            captions.push_back(list.substr(open + 1, close - open - 1));
        device.Control({"dialog", "press", "OK"});
    }
    device.Idle();
    return captions;
}

// Runs work on a thread of its own program named as the service, so that
// the test's thread stays free to answer boxes.
class ServiceThread {
public:
    ServiceThread(fixture::Device& device, std::function<void()> work)
    {
        std::string socket = device.socket();
        std::string exe = device.root() + kSuiteFolder + "/Tarnel2.exe";
        std::promise<void> connected;
        thread_ = std::thread([socket, exe, work, &connected] {
            fixture::ThreadProgram() = "Tarnel2";
            ProcessContext* context = testing_platform::ConnectProgram(socket, exe);
            connected.set_value();
            work();
            testing_platform::DisconnectProgram(context);
        });
        connected.get_future().wait();
    }
    ~ServiceThread() { Join(); }
    void Join()
    {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

using Commands = std::vector<std::vector<std::string>>;

inline std::vector<std::string> Set(const std::string& key, const std::string& value, const std::string& type,
                                    const std::string& data)
{
    return {"reg", "set", key, value, type, data};
}

inline constexpr const char* kSuiteKeyPath = "HKCU\\Software\\Holvane\\Kelvo";

// A value as `reg get` prints it, or "absent".
inline std::string RegGet(fixture::Device& device, const std::string& key, const std::string& value)
{
    device.UseDriver();
    std::string out;
    if (!testing_platform::Control({"reg", "get", key, value}, out)) return "absent";
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Makes the suite key exist, so that a load is not a first run.
inline void SuiteKeyExists(fixture::Device& device)
{
    device.Control({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", "DialNumber", "sz", ""});
}

// A phone booted with the shell stand-in \Windows\shell.exe (the desktop,
// the home screen "Manila" with the profile's option, the bars, the bubble).
inline fixture::DeviceSetup WithShell(const std::string& profile = "vga")
{
    fixture::DeviceSetup setup = WithSuite({}, {"shell.exe"});
    setup.profile = profile;
    setup.runStartup = true;
    return setup;
}

// The service on a phone whose lock screen is played by the recording
// window "kelvo" and whose home screen by the window "home" (or, on a phone
// with the shell, by the shell's desktop), in front: kelvo is hidden, as
// after an unlock. Other programs are started by name (their executable is
// NAME.exe, as the process list shows it).
class LockablePhone {
public:
    explicit LockablePhone(const Commands& stored = {}, fixture::DeviceSetup setup = WithSuite()) : device_(setup)
    {
        bool shell = std::find(setup.programs.begin(), setup.programs.end(), "shell.exe") != setup.programs.end();
        device_.Idle();
        SuiteKeyExists(device_);
        for (const auto& command : stored) device_.Control(command);
        kelvoProgram_ = &device_.Start("kelvo");
        kelvo_ = PlayWindow(*kelvoProgram_, u"Kelvo", "kelvo");
        homeProgram_ = &device_.Start("home");
        if (shell) {
            device_.UseDriver();
            home_ = GetDesktopWindow();
        } else {
            home_ = PlayWindow(*homeProgram_, u"Home", "home");
        }
        run_ = std::make_unique<ServiceRun>(device_);
        device_.Idle();
        HideKelvo();
        Front(*homeProgram_, home_);
        device_.Take();
    }
    ~LockablePhone() { run_->Stop(); }

    fixture::Device& device() { return device_; }
    ServiceRun& run() { return *run_; }
    HWND kelvo() const { return kelvo_; }
    HWND home() const { return home_; }
    fixture::Program& kelvoProgram() { return *kelvoProgram_; }

    // kelvo locked: shown in front, and the service told so.
    void Lock()
    {
        Front(*kelvoProgram_, kelvo_);
        Post(suite::WM_Locked, 0);
        device_.Idle();
    }
    void FrontHome() { Front(*homeProgram_, home_); }
    void Front(fixture::Program& program, HWND window)
    {
        program.Run([window] {
            ShowWindow(window, SW_SHOW);
            SetForegroundWindow(window);
        });
    }
    // A window of a program of that name, shown in front.
    HWND StartInFront(const std::string& name)
    {
        fixture::Program& program = device_.Start(name);
        HWND window = program.NewWindow("main");
        Front(program, window);
        return window;
    }
    bool KelvoInFront()
    {
        device_.Idle();
        device_.UseDriver();
        return IsWindowVisible(kelvo_) && GetForegroundWindow() == kelvo_;
    }
    // Posted to the service, which has handled it on return.
    void Post(UINT message, WPARAM wParam)
    {
        device_.UseDriver();
        PostMessage(service.serviceWindow, message, wParam, 0);
        device_.Idle();
    }
    // kelvo as the lock screen is: the whole screen, painted black.
    void KelvoFullScreen()
    {
        device_.React(kelvo_, WM_PAINT, [](HWND window, UINT, WPARAM, LPARAM) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT all{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(window, &paint);
            return LRESULT{0};
        });
        kelvoProgram_->Run([this] {
            SetWindowPos(kelvo_, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        });
    }
    void HideKelvo()
    {
        kelvoProgram_->Run([this] { ShowWindow(kelvo_, SW_HIDE); });
    }
    // The private messages kelvo received since the last look.
    std::vector<UINT> KelvoMessages()
    {
        std::vector<UINT> out;
        for (const fixture::Seen& s : SuiteMessages(device_.Take()))
            if (s.window == "kelvo") out.push_back(s.message);
        return out;
    }

private:
    fixture::Device device_;
    fixture::Program* kelvoProgram_ = nullptr;
    fixture::Program* homeProgram_ = nullptr;
    HWND kelvo_ = nullptr;
    HWND home_ = nullptr;
    std::unique_ptr<ServiceRun> run_;
};

}  // namespace service_test
