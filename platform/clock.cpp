// The device clock. Until the device connection exists this follows the host.
#include "platform/time.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {
void FillSystemTime(SYSTEMTIME* out, const std::tm& tm, int milliseconds)
{
    out->wYear = static_cast<WORD>(tm.tm_year + 1900);
    out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out->wDay = static_cast<WORD>(tm.tm_mday);
    out->wHour = static_cast<WORD>(tm.tm_hour);
    out->wMinute = static_cast<WORD>(tm.tm_min);
    out->wSecond = static_cast<WORD>(tm.tm_sec);
    out->wMilliseconds = static_cast<WORD>(milliseconds);
}
}  // namespace

DWORD GetTickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void GetSystemTime(SYSTEMTIME* time)
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    FillSystemTime(time, tm, ms);
}

void GetLocalTime(SYSTEMTIME* time) { GetSystemTime(time); }
BOOL SetLocalTime(const SYSTEMTIME*) { return FALSE; }
BOOL SetSystemTime(const SYSTEMTIME*) { return FALSE; }
void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
