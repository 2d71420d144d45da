// A program that only shows and records how it was started: built as the
// phone's task list, \Windows\tasks.exe, and as recorder.exe, which tests
// copy to the names of other programs (a mail program, a messenger, a
// user's own program). Its window, of a class and title named after its
// file ("tasks" for tasks.exe), comes to the front with the program's path
// and command line; stdout gets one line a start. A second start of the
// same file hands its command line to the running one, which shows it.
#include "device/standins/paint.h"
#include "device/standins/window.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/winmain.h"

#include <cstdio>
#include <string>

namespace {

// A second start has put its command line in the running window's title.
constexpr UINT kStartedAgain = WM_APP + 0x702;

std::u16string programPath;
std::u16string programName;  // the file name without ".exe"
std::u16string shownCommandLine;

void Record(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void DrawRecorder(standin::Canvas& c)
{
    int s = c.scale, w = c.width, h = c.height, header = 30 * s;
    standin::FillBox(c, RECT{0, 0, w, h}, RGB(30, 34, 30));
    standin::FillBox(c, RECT{0, 0, w, header}, RGB(70, 150, 90));
    standin::DrawLabel(c, programName, RECT{8 * s, 0, w - 8 * s, header}, 16 * s, FW_BOLD, standin::kWhite,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    standin::DrawLabel(c, programPath, RECT{8 * s, header + 10 * s, w - 8 * s, header + 30 * s}, 13 * s, FW_NORMAL,
                       standin::kDimText, DT_LEFT | DT_TOP | DT_SINGLELINE);
    standin::DrawLabel(c, shownCommandLine, RECT{8 * s, header + 34 * s, w - 8 * s, h}, 15 * s, FW_NORMAL,
                       standin::kWhite, DT_LEFT | DT_TOP | DT_WORDBREAK);
}

void Show(HWND hwnd, const std::u16string& commandLine)
{
    shownCommandLine = commandLine;
    standin::BringForwardBetweenBars(hwnd);
}

LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kStartedAgain: {
        WCHAR title[1024] = {};
        GetWindowText(hwnd, title, 1024);
        SetWindowText(hwnd, programName.c_str());
        Record(Utf8FromWide(programName) + " shows \"" + Utf8FromWide(title) + "\"");
        Show(hwnd, title);
        return 0;
    }
    case WM_PAINT: standin::PaintWindow(hwnd, DrawRecorder); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void LearnOwnName()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileName(nullptr, path, MAX_PATH);
    programPath = path;
    programName = programPath.substr(programPath.find_last_of(u'\\') + 1);
    if (programName.size() > 4) programName.resize(programName.size() - 4);
}

int RecorderMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    LearnOwnName();
    const std::u16string arguments = commandLine != nullptr ? commandLine : u"";
    const std::string name = Utf8FromWide(programName);
    if (HWND running = FindWindow(programName.c_str(), nullptr)) {
        Record(name + " started again with \"" + Utf8FromWide(arguments) + "\": handed to the running one");
        SetWindowText(running, arguments.c_str());
        PostMessage(running, kStartedAgain, 0, 0);
        return 0;
    }
    HWND hwnd = standin::CreateScreenWindow(instance, programName.c_str(), programName.c_str(), RecorderProc);
    if (hwnd == nullptr) return 1;
    Record(name + " started as " + Utf8FromWide(programPath) + " with \"" + Utf8FromWide(arguments) + "\"");
    Show(hwnd, arguments);
    return standin::RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, RecorderMain); }
