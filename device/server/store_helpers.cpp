// Local time for the device's stores, through the profile's time zone.
#include "device/server/store_helpers.h"
#include "device/server/profile.h"

#include "platform/timeconv.h"

namespace dev {

// Converts between local time text, local milliseconds, UTC and device ticks, with SYSTEMTIME as
// the step between and the time zone taken from the device's profile.
bool ParseLocalMs(const std::string& text, int64_t& localMs)
{
    SYSTEMTIME local{};
    LONGLONG ms = 0;
    if (!ParseLocalTime(text, local) || !SystemTimeToMilliseconds(local, &ms)) return false;
    localMs = ms;
    return true;
}

std::string LocalMsText(int64_t localMs)
{
    SYSTEMTIME local{};
    if (!SystemTimeFromMilliseconds(localMs, &local)) return "?";
    return LocalTimeText(local);
}

int64_t LocalNowMs(Device& d)
{
    TIME_ZONE_INFORMATION zone = TimeZoneOf(ProfileNamed(d.options.profile));
    SYSTEMTIME utc{}, local{};
    LONGLONG ms = 0;
    // When a step fails, the UTC time is returned unshifted in place of the local one.
    if (!SystemTimeFromMilliseconds(UtcNowMs(d), &utc) || !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local) ||
        !SystemTimeToMilliseconds(local, &ms))
        return UtcNowMs(d);
    return ms;
}

int64_t UtcMsOfLocal(Device& d, int64_t localMs)
{
    TIME_ZONE_INFORMATION zone = TimeZoneOf(ProfileNamed(d.options.profile));
    SYSTEMTIME local{}, utc{};
    LONGLONG ms = 0;
    if (!SystemTimeFromMilliseconds(localMs, &local) || !TzSpecificLocalTimeToSystemTime(&zone, &local, &utc) ||
        !SystemTimeToMilliseconds(utc, &ms))
        return localMs;
    return ms;
}

int64_t TickOfLocalMs(Device& d, int64_t localMs)
{
    // Compares in UTC, as local clocks jump with daylight saving. At tick 2000 a time 5000 ms
    // ahead gives 7000; a past one gives 2000.
    const int64_t ahead = UtcMsOfLocal(d, localMs) - UtcNowMs(d);
    return Now(d) + (ahead > 0 ? ahead : 0);
}

}  // namespace dev
