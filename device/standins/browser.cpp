// The web browser stand-in, \Windows\iexplore.exe: the platform's shell
// starts it with a web address (quoted) when a program opens an "http://"
// or "https://" address. It shows a window of class "WebBrowser" titled
// with the address in front, draws the address, and writes every request on
// stdout, one line each. A second start hands its address to the running
// one and ends.
#include "device/standins/paint.h"
#include "device/standins/window.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/winmain.h"

#include <cstdio>
#include <string>

namespace {

constexpr WCHAR kClass[] = u"WebBrowser";
// A second start has set the running window's title to its address.
constexpr UINT kShowAddress = WM_APP + 0x702;
constexpr int kAddressLength = 1024;

std::u16string shownAddress;

void Record(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The command line without the quotes the shell put around the address.
std::u16string AddressOf(const std::u16string& arguments)
{
    if (arguments.size() >= 2 && arguments.front() == u'"' && arguments.back() == u'"')
        return arguments.substr(1, arguments.size() - 2);
    return arguments;
}

void DrawBrowser(standin::Canvas& c)
{
    int s = c.scale, w = c.width, h = c.height, header = 30 * s;
    standin::FillBox(c, RECT{0, 0, w, h}, RGB(250, 250, 250));
    standin::FillBox(c, RECT{0, 0, w, header}, standin::kAccent);
    standin::DrawLabel(c, shownAddress, RECT{8 * s, 0, w - 8 * s, header}, 13 * s, FW_NORMAL, standin::kWhite,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    standin::DrawLabel(c, u"Web page", RECT{8 * s, header + 10 * s, w - 8 * s, h}, 15 * s, FW_BOLD, RGB(40, 40, 40),
                       DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void Show(HWND hwnd, const std::u16string& address)
{
    shownAddress = address;
    SetWindowText(hwnd, address.c_str());
    Record("browser open " + Utf8FromWide(address));
    standin::BringForwardBetweenBars(hwnd);
}

LRESULT BrowserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kShowAddress: {
        WCHAR title[kAddressLength] = {};
        GetWindowText(hwnd, title, kAddressLength);
        Show(hwnd, title);
        return 0;
    }
    case WM_PAINT: standin::PaintWindow(hwnd, DrawBrowser); return 0;
    case WM_CLOSE: Record("browser closed"); return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int BrowserMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    const std::u16string address = AddressOf(commandLine != nullptr ? std::u16string(commandLine) : u"");
    if (HWND running = FindWindow(kClass, nullptr)) {
        Record("browser started again with \"" + Utf8FromWide(address) + "\": handed to the running one");
        if (!address.empty()) {
            SetWindowText(running, address.c_str());
            PostMessage(running, kShowAddress, 0, 0);
        }
        return 0;
    }
    HWND hwnd = standin::CreateScreenWindow(instance, kClass, address.c_str(), BrowserProc);
    if (hwnd == nullptr) return 1;
    Record("browser started with \"" + Utf8FromWide(address) + "\"");
    if (!address.empty()) Show(hwnd, address);
    return standin::RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, BrowserMain); }
