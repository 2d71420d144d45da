// The device clock as the programs read it: the tick count and the time of
// day come from the device's shared clock page, local time through the
// device's time zone; Sleep waits on the clock, so a manual clock moves
// sleeping programs too.
#include "platform/time.h"
#include "platform/runtime.h"
#include "platform/timeconv.h"

namespace {

int64_t UtcMs()
{
    ProcessContext& p = rt::Context();
    return p.clock->utcAtBootMs.load(std::memory_order_acquire) + rt::Tick(p);
}

bool SetUtc(const SYSTEMTIME& utc)
{
    LONGLONG ms = 0;
    if (!SystemTimeToMilliseconds(utc, &ms)) return false;
    proto::SetTime request;
    request.utcMs = ms;
    proto::SetTime::Reply reply;
    return rt::Call(request, reply) && reply.error == 0;
}

}  // namespace

DWORD GetTickCount() { return static_cast<DWORD>(rt::Tick()); }

void GetSystemTime(SYSTEMTIME* time)
{
    if (time != nullptr) SystemTimeFromMilliseconds(UtcMs(), time);
}

void GetLocalTime(SYSTEMTIME* time)
{
    if (time == nullptr) return;
    SYSTEMTIME utc{};
    SystemTimeFromMilliseconds(UtcMs(), &utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, time)) *time = utc;
}

BOOL SetSystemTime(const SYSTEMTIME* time) { return time != nullptr && SetUtc(*time) ? TRUE : FALSE; }

BOOL SetLocalTime(const SYSTEMTIME* time)
{
    SYSTEMTIME utc{};
    if (time == nullptr || !TzSpecificLocalTimeToSystemTime(nullptr, time, &utc)) return FALSE;
    return SetUtc(utc) ? TRUE : FALSE;
}

void Sleep(DWORD milliseconds)
{
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    std::unique_lock<std::mutex> lock(p.lock);
    // A sleeping thread runs nothing, not even sends to its windows.
    rt::WaitLocked(p, t, lock, rt::Tick(p) + milliseconds, [] { return false; });
}
