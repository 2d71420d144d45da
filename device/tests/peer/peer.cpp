// The tests' own device program (testpeer.exe). Its command line is a verb
// and its arguments:
//   exit N                      ends with exit code N
//   module                      prints its own device path
//   write                       writes registry values v0, v1 ... under
//                               HKCU\Software\PeerTest, printing "ack N" once each is stored
//   box                         asks Yes or No in a message box; ends with the answer
//   spawn PATH [ARGS]           starts PATH and ends with its exit code
//   wait [TITLE]                keeps a window of class "TestPeer" (title "Peer") until WM_CLOSE
//   front [TITLE]               the same window shown over the whole screen, in front
//   post CLASS MSG [WPARAM [LPARAM]]
//                               posts MSG to the window of class and title CLASS, as
//                               the suite's outside tools do; numbers in decimal or 0x hex
// Copied under the file name of a program it plays, it plays that program
// whatever its command line says:
//   kelvo.exe                   the lock screen: a window of class and title "Kelvo",
//                               hidden when started with "-hide", that ends on WM_CLOSE
//   Tarnel2.exe                 the service: prints "started" and its command line
// Exit code 2 is a command line it does not understand.
#include "platform/display.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"
#include "platform/winmain.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kBadCommandLine = 2;

// The words of a command line, split at spaces.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// What follows the first word, or "".
std::string Rest(const std::string& text)
{
    size_t space = text.find(' ');
    return space == std::string::npos ? std::string() : text.substr(space + 1);
}

bool Number(const std::string& word, unsigned long long& value)
{
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(word.c_str(), &end, 0);
    return errno == 0 && *end == 0;
}

LRESULT CloseEnds(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int exitCode)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(exitCode);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
LRESULT PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CloseEnds(hwnd, message, wParam, lParam, 3);
}
LRESULT KelvoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CloseEnds(hwnd, message, wParam, lParam, 0);
}

HWND CreateOwnWindow(HINSTANCE instance, WNDPROC procedure, const WCHAR* className, const WCHAR* title, DWORD exStyle,
                     DWORD style, int width, int height)
{
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClass(&windowClass);
    return CreateWindowEx(exStyle, className, title, style, 0, 0, width, height, nullptr, nullptr, instance, nullptr);
}

int RunLoop()
{
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

// ---- verbs ----------------------------------------------------------------------

int Exit(HINSTANCE, const std::string& arguments)
{
    unsigned long long code = 0;
    return Number(arguments, code) ? static_cast<int>(code) : kBadCommandLine;
}

int Module(HINSTANCE, const std::string&)
{
    WCHAR path[MAX_PATH];
    GetModuleFileName(nullptr, path, MAX_PATH);
    std::printf("module %s\n", Utf8FromWide(path).c_str());
    return 0;
}

int Write(HINSTANCE, const std::string&)
{
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\PeerTest", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    for (int i = 0;; ++i) {
        std::u16string name = u"v" + WideFromUtf8(std::to_string(i));
        DWORD value = static_cast<DWORD>(i);
        if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) != ERROR_SUCCESS)
            return 1;
        std::printf("ack %d\n", i);
        std::fflush(stdout);
    }
}

int Box(HINSTANCE, const std::string&) { return MessageBox(nullptr, u"Continue?", u"Peer", MB_YESNO); }

int Spawn(HINSTANCE, const std::string& arguments)
{
    std::vector<std::string> words = Words(arguments);
    if (words.empty()) return kBadCommandLine;
    std::u16string exe = WideFromUtf8(words[0]);
    std::u16string rest = WideFromUtf8(Rest(arguments));
    PROCESS_INFORMATION pi{};
    if (!CreateProcess(exe.c_str(), rest.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
        return 100;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

int Wait(HINSTANCE instance, const std::string& arguments)
{
    std::u16string title = WideFromUtf8(arguments.empty() ? "Peer" : arguments);
    CreateOwnWindow(instance, PeerProc, u"TestPeer", title.c_str(), 0, 0, 10, 10);
    return RunLoop();
}

int Front(HINSTANCE instance, const std::string& arguments)
{
    std::u16string title = WideFromUtf8(arguments.empty() ? "Peer" : arguments);
    HWND window = CreateOwnWindow(instance, PeerProc, u"TestPeer", title.c_str(), 0, WS_POPUP,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    return RunLoop();
}

int Post(HINSTANCE, const std::string& arguments)
{
    std::vector<std::string> words = Words(arguments);
    unsigned long long message = 0, wParam = 0, lParam = 0;
    if (words.size() < 2 || words.size() > 4 || !Number(words[1], message) ||
        (words.size() > 2 && !Number(words[2], wParam)) || (words.size() > 3 && !Number(words[3], lParam)))
        return kBadCommandLine;
    std::u16string name = WideFromUtf8(words[0]);
    HWND target = FindWindow(name.c_str(), name.c_str());
    return target != nullptr && PostMessage(target, static_cast<UINT>(message), static_cast<WPARAM>(wParam),
                                            static_cast<LPARAM>(lParam))
               ? 0
               : 1;
}

// ---- programs it plays ------------------------------------------------------------

int PlayKelvo(HINSTANCE instance, const std::string& commandLine)
{
    HWND window = CreateOwnWindow(instance, KelvoProc, u"Kelvo", u"Kelvo", 0x60000000, WS_POPUP, 480, 640);
    if (commandLine.rfind("-hide", 0) != 0) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
    }
    int code = RunLoop();
    DestroyWindow(window);
    return code;
}

int PlayTarnel2(HINSTANCE, const std::string& commandLine)
{
    std::printf("started %s\n", commandLine.c_str());
    return 0;
}

struct Verb {
    const char* name;
    int (*run)(HINSTANCE instance, const std::string& arguments);
};

constexpr Verb kVerbs[] = {{"exit", Exit},   {"module", Module}, {"write", Write}, {"box", Box},
                           {"spawn", Spawn}, {"wait", Wait},     {"front", Front}, {"post", Post}};

struct Part {
    const WCHAR* fileName;
    int (*play)(HINSTANCE instance, const std::string& commandLine);
};

constexpr Part kParts[] = {{u"kelvo.exe", PlayKelvo}, {u"Tarnel2.exe", PlayTarnel2}};

int PeerMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    std::string command = commandLine != nullptr ? Utf8FromWide(commandLine) : "";
    WCHAR path[MAX_PATH] = {};
    GetModuleFileName(nullptr, path, MAX_PATH);
    const WCHAR* fileName = path;
    for (const WCHAR* c = path; *c != 0; ++c)
        if (*c == u'\\') fileName = c + 1;
    for (const Part& part : kParts)
        if (_wcsicmp(fileName, part.fileName) == 0) return part.play(instance, command);
    const std::vector<std::string> words = Words(command);
    for (const Verb& verb : kVerbs)
        if (!words.empty() && words[0] == verb.name) return verb.run(instance, Rest(command));
    return kBadCommandLine;
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, PeerMain); }
