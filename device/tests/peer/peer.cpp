// A program for the device's own tests, started on a device as
// \Windows\testpeer.exe with a command saying what to do.
#include "platform/error.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/winmain.h"

#include <cstdio>
#include <string>

namespace {

LRESULT PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int PeerMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    std::string command = Utf8FromWide(commandLine);
    std::string verb = command.substr(0, command.find(' '));
    std::string argument = command.find(' ') == std::string::npos ? "" : command.substr(command.find(' ') + 1);
    if (verb == "exit") return std::stoi(argument);
    if (verb == "module") {
        WCHAR path[MAX_PATH];
        GetModuleFileName(nullptr, path, MAX_PATH);
        std::printf("module %s\n", Utf8FromWide(path).c_str());
        return 0;
    }
    if (verb == "write") {
        // Acknowledges each value only after the device has stored it.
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
    if (verb == "box") return MessageBox(nullptr, u"Continue?", u"Peer", MB_YESNO);
    if (verb == "spawn") {
        PROCESS_INFORMATION pi{};
        std::u16string exe = WideFromUtf8(argument.substr(0, argument.find(' ')));
        std::u16string rest =
            argument.find(' ') == std::string::npos ? u"" : WideFromUtf8(argument.substr(argument.find(' ') + 1));
        if (!CreateProcess(exe.c_str(), rest.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
            return 100;
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        return static_cast<int>(code);
    }
    if (verb == "wait") {
        WNDCLASS wc{};
        wc.lpfnWndProc = PeerProc;
        wc.hInstance = instance;
        wc.lpszClassName = u"TestPeer";
        RegisterClass(&wc);
        std::u16string title = WideFromUtf8(argument.empty() ? "Peer" : argument);
        CreateWindowEx(0, u"TestPeer", title.c_str(), 0, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
        return static_cast<int>(msg.wParam);
    }
    return 99;
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, PeerMain); }
