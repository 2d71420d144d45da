// The device profile's locale, time zone and emergency numbers, as the
// programs on that device see them.
#include "device_fixture.h"
#include "platform/locale.h"
#include "platform/system.h"
#include "platform/time.h"
#include "platform/timeconv.h"

namespace {

class ProfileLocale : public ::testing::Test {
protected:
    void TearDown() override
    {
        PlatformSetLocales(1033, 1033);
        TIME_ZONE_INFORMATION utc{};
        PlatformSetTimeZone(utc);
    }
};

TEST_F(ProfileLocale, ZoneLocaleAndNumbersComeFromTheProfile)
{
    fixture::Device device(fixture::OnProfile("vga,tz=cet,locale=1031,emergency=112+999"));
    // Local time as the clock command takes it, in summer time.
    device.Control({"clock", "set", "2024-07-01T12:00:00"});
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(local.wHour, 12);
    EXPECT_EQ(utc.wHour, 10);
    TIME_ZONE_INFORMATION zone{};
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_EQ(GetUserDefaultLCID(), 1031u);
    WCHAR day[32];
    ASSERT_GT(GetDateFormat(LOCALE_USER_DEFAULT, 0, nullptr, u"dddd", day, 32), 0);
    EXPECT_EQ(std::u16string(day), u"Montag");
    WCHAR list[16];
    ASSERT_EQ(SHGetEmergencyCallList(list, 16), S_OK);
    EXPECT_EQ(std::u16string(list, 8), std::u16string(u"112\0999\0\0", 8));
    EXPECT_NE(SHGetEmergencyCallList(list, 7), S_OK);
    // Winter: one hour less from UTC.
    device.Control({"clock", "set", "2024-01-15T12:00:00"});
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wHour, 11);
}

}  // namespace
