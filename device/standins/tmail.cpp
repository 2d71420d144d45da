// The messaging program stand-in, \Windows\tmail.exe: the device starts it
// with "-show ID" when a program asks for a message to be shown
// (MailDisplayMessage); programs start it with "-service "SMS" -open
// "inbox"" for a store's inbox or "-service "SMS" -to "NUMBER" -body
// "TEXT"" for a new message. It shows a window of class "tmail" titled
// "Messaging" in front with the message's id or the options it was given,
// and writes every request on stdout, one line each. A second start hands
// its request to the running one and ends.
#include "device/standins/paint.h"
#include "device/standins/window.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/winmain.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr WCHAR kClass[] = u"tmail";
constexpr WCHAR kTitle[] = u"Messaging";
// A second start hands the message id over with this.
constexpr UINT kShowRequest = WM_APP + 0x701;
// A second start has put its other command line in the running window's title.
constexpr UINT kOptionsRequest = WM_APP + 0x702;

unsigned long long shownMessage = 0;
// The options of the last start that was not "-show": "name: value" lines.
std::u16string shownOptions;

void Record(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The id of "-show ID"; 0 for another command line.
unsigned long long MessageOf(const std::string& arguments)
{
    if (arguments.rfind("-show ", 0) != 0) return 0;
    char* end = nullptr;
    const unsigned long long id = std::strtoull(arguments.c_str() + 6, &end, 10);
    return end != arguments.c_str() + 6 && *end == 0 ? id : 0;
}

// "-name "value" -name value ..." as "name: value" lines; a quoted value
// runs to its closing quote.
std::u16string OptionLines(const std::u16string& arguments)
{
    std::u16string lines;
    size_t i = 0;
    const size_t n = arguments.size();
    while (i < n) {
        while (i < n && arguments[i] == u' ') ++i;
        if (i >= n || arguments[i] != u'-') break;
        const size_t nameEnd = arguments.find(u' ', i);
        const std::u16string name = arguments.substr(i + 1, nameEnd == std::u16string::npos ? n : nameEnd - i - 1);
        i = nameEnd == std::u16string::npos ? n : nameEnd + 1;
        std::u16string value;
        if (i < n && arguments[i] == u'"') {
            const size_t close = arguments.find(u'"', i + 1);
            value = arguments.substr(i + 1, close == std::u16string::npos ? n : close - i - 1);
            i = close == std::u16string::npos ? n : close + 1;
        } else if (i < n && arguments[i] != u'-') {
            const size_t end = arguments.find(u' ', i);
            value = arguments.substr(i, end == std::u16string::npos ? n : end - i);
            i = end == std::u16string::npos ? n : end;
        }
        lines += name + u": " + value + u"\n";
    }
    return lines;
}

void DrawMessaging(standin::Canvas& c)
{
    int s = c.scale, w = c.width, h = c.height, header = 30 * s;
    standin::FillBox(c, RECT{0, 0, w, h}, RGB(24, 28, 38));
    standin::FillBox(c, RECT{0, 0, w, header}, RGB(60, 120, 200));
    standin::DrawLabel(c, kTitle, RECT{8 * s, 0, w - 8 * s, header}, 16 * s, FW_BOLD, standin::kWhite,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const std::u16string text =
        shownMessage != 0 ? WideFromUtf8("Message " + std::to_string(shownMessage)) : shownOptions;
    standin::DrawLabel(c, text, RECT{8 * s, header + 10 * s, w - 8 * s, h}, 15 * s, FW_NORMAL, standin::kWhite,
                       DT_LEFT | DT_TOP | DT_WORDBREAK);
}

void Show(HWND hwnd, unsigned long long id)
{
    shownMessage = id;
    Record("tmail show message " + std::to_string(id));
    standin::BringForwardBetweenBars(hwnd);
}

void ShowOptions(HWND hwnd, const std::u16string& arguments)
{
    shownMessage = 0;
    shownOptions = OptionLines(arguments);
    Record("tmail options \"" + Utf8FromWide(arguments) + "\"");
    standin::BringForwardBetweenBars(hwnd);
}

LRESULT MessagingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kShowRequest: Show(hwnd, wParam); return 0;
    case kOptionsRequest: {
        WCHAR arguments[1024] = {};
        GetWindowText(hwnd, arguments, 1024);
        SetWindowText(hwnd, kTitle);
        ShowOptions(hwnd, arguments);
        return 0;
    }
    case WM_PAINT: standin::PaintWindow(hwnd, DrawMessaging); return 0;
    case WM_CLOSE: Record("tmail closed"); return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int MessagingMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    const std::string arguments = commandLine != nullptr ? Utf8FromWide(commandLine) : "";
    const unsigned long long id = MessageOf(arguments);
    if (HWND running = FindWindow(kClass, nullptr)) {
        Record("tmail.exe started again with \"" + arguments + "\": handed to the running one");
        if (id != 0) {
            PostMessage(running, kShowRequest, static_cast<WPARAM>(id), 0);
        } else if (!arguments.empty()) {
            SetWindowText(running, commandLine);
            PostMessage(running, kOptionsRequest, 0, 0);
        }
        return 0;
    }
    HWND hwnd = standin::CreateScreenWindow(instance, kClass, kTitle, MessagingProc);
    if (hwnd == nullptr) return 1;
    Record("tmail started with \"" + arguments + "\"");
    if (id != 0) Show(hwnd, id);
    else if (!arguments.empty()) ShowOptions(hwnd, commandLine);
    return standin::RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, MessagingMain); }
