// The peak memory of the real kelvo program on a benchmark's device: started
// beside a window that plays the service, given 1.5 s, then whatever the
// benchmark does meanwhile, then 1.5 s more; its peak resident size is read
// before it ends and printed against the goal.
#pragma once

#include "bench/themed_device.h"
#include "foundation/messages.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window.h"

#include <cstdio>
#include <functional>
#include <string>

inline constexpr double KelvoPeakMemoryGoalMiB = 16.0;

inline LRESULT StandInServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// meanwhile gets kelvo's window. Prints the peak, or why there is none.
inline void PrintKelvoPeakMemory(const std::function<void(HWND kelvo)>& meanwhile)
{
    WNDCLASS serviceClass{};
    serviceClass.lpfnWndProc = StandInServiceProc;
    serviceClass.lpszClassName = suite::kServiceWindow;
    RegisterClass(&serviceClass);
    HWND service = CreateWindowEx(0, suite::kServiceWindow, suite::kServiceWindow, 0, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    PROCESS_INFORMATION pi{};
    std::u16string line;
    if (service == nullptr || !CreateProcess(u"\\Program Files\\Kelvo\\kelvo.exe", line.data(), nullptr, nullptr, FALSE,
                                             0, nullptr, nullptr, nullptr, &pi)) {
        std::printf("kelvo did not start\n");
        return;
    }
    constexpr DWORD HalfRunTime = 1500;
    Sleep(HalfRunTime);
    HWND kelvo = FindWindow(suite::kKelvoWindow, suite::kKelvoWindow);
    meanwhile(kelvo);
    Sleep(HalfRunTime);
    const int hostPid = HostPidOf("kelvo.exe");
    const long peak = hostPid != 0 ? PeakResidentKiB(hostPid) : 0;
    PostMessage(kelvo, WM_CLOSE, 0, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    DestroyWindow(service);
    UnregisterClass(suite::kServiceWindow, nullptr);
    if (peak == 0) {
        std::printf("not readable\n");
        return;
    }
    const double mib = peak / 1024.0;
    std::printf("%5.1f MiB  goal < %.0f MiB  %s\n", mib, KelvoPeakMemoryGoalMiB,
                mib < KelvoPeakMemoryGoalMiB ? "met" : "MISSED");
}
