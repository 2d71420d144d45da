// One script on a manual clock gives the same trace twice: the device's
// time, the order of messages between programs and their results do not
// depend on how fast the host runs the threads.
#include "device_fixture.h"
#include "platform/registry.h"
#include "platform/time.h"

using fixture::Device;
using fixture::Program;

namespace {

constexpr UINT kTick = WM_APP + 0x10;
constexpr UINT kAsk = WM_APP + 0x11;
constexpr UINT kState = WM_APP + 0x12;

std::string RunScript()
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    // a ticks every 100 ms and tells b; b asks a something back each time.
    device.React(a.window(), WM_TIMER, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        PostMessage(b.window(), kTick, static_cast<WPARAM>(GetTickCount()), 0);
        return 0;
    });
    device.React(b.window(), kTick,
                 [&](HWND, UINT, WPARAM w, LPARAM) -> LRESULT { return SendMessage(a.window(), kAsk, w, 0); });
    device.React(a.window(), kAsk,
                 [](HWND, UINT, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w / 100); });
    b.Run([&] {
        HREGNOTIFY n;
        RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", b.window(), kState, 0,
                             nullptr, &n);
    });
    a.Run([&] { SetTimer(a.window(), 1, 100, nullptr); });
    for (int step = 0; step < 5; ++step) {
        device.Control(
            {"reg", "set", "HKLM\\System\\State\\Phone", "Signal Strength Raw", "dword", std::to_string(step * 10)});
        device.Advance(130);
    }
    // The fixture's own requests to its programs carry host addresses.
    std::string trace = device.Control({"trace"}), kept;
    size_t at = 0;
    while (at < trace.size()) {
        size_t end = trace.find('\n', at);
        std::string line = trace.substr(at, end - at + 1);
        if (line.find(" 0x87F0 ") == std::string::npos) kept += line;
        at = end + 1;
    }
    return kept;
}

TEST(Determinism, TheSameScriptGivesTheSameTrace)
{
    std::string first = RunScript();
    std::string second = RunScript();
    EXPECT_EQ(first, second);
    // The ticks, each with its answered send, and the watched value.
    EXPECT_NE(first.find("600 a.exe Recorder 0x8010 600 0 post"), std::string::npos) << first;
    EXPECT_NE(first.find("600 b.exe Recorder 0x8011 600 0 send 6"), std::string::npos) << first;
    EXPECT_NE(first.find("520 device Recorder 0x8012 40 0 post"), std::string::npos) << first;
}

}  // namespace
