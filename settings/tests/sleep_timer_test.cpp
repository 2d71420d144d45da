// The sleep timer's row and stored end: the time-left texts as a table,
// the row's value from the stored end, the write and its failure, the
// clear telling the service even without the key.
#include "foundation/messages.h"
#include "platform/time.h"
#include "platform/timeconv.h"
#include "settings/sleep_timer.h"
#include "settings/tests/settings_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using settingsfixture::SettingsTest;

namespace {

// A second in the 100-nanosecond units of FILETIME, the unit SleepTimeText is given.
constexpr LONGLONG Second = 10000000LL;

struct LeftCase {
    const char* name;
    LONGLONG left;
    const char16_t* text;
};

class SleepText : public SettingsTest, public ::testing::WithParamInterface<LeftCase> {};

// For no time left and for a past end the text is empty. The buffer must be terminated even then,
// since the string is built from it up to the first NUL.
TEST_P(SleepText, ReadsAsTheDefaultTextsSay)
{
    Load();
    const LeftCase& c = GetParam();
    const std::u16string text = Read<std::u16string>([&c] {
        WCHAR out[80];
        SleepTimeText(c.left, out, 80);
        return std::u16string(out);
    });
    EXPECT_EQ(text, c.text);
}

// The cases sit where the wording changes: 3660 s is 3600 + 60 and takes the singular "min", 3900
// s the plural, 7200 s drops the minutes, and 59 s is below a minute and is told in seconds.
INSTANTIATE_TEST_SUITE_P(Left, SleepText,
                         ::testing::Values(LeftCase{"OneHourOneMinute", 3660 * Second, u"in 1 hour 1 min"},
                                           LeftCase{"OneHourFiveMinutes", 3900 * Second, u"in 1 hour 5 mins"},
                                           LeftCase{"TwoHours", 7200 * Second, u"in 2 hours"},
                                           LeftCase{"TwelveMinutes", 720 * Second, u"in 12 mins"},
                                           LeftCase{"FiftyNineSeconds", 59 * Second, u"in 59 s"},
                                           LeftCase{"None", 0, u""}, LeftCase{"Past", -60 * Second, u""}),
                         [](const auto& info) { return std::string(info.param.name); });

class SleepTimerStore : public SettingsTest {
protected:
    // Take empties the record, so each call returns only the messages since the last one.
    std::vector<fixture::Seen> ServiceSaw()
    {
        std::vector<fixture::Seen> seen;
        for (const fixture::Seen& s : device.Take())
            if (s.window == "Tarnel2" && s.message == suite::WM_ADD_SLEEPTIMER) seen.push_back(s);
        return seen;
    }
};

TEST_F(SleepTimerStore, AnEndAheadShowsOnTheRowAndWritesEightBytes)
{
    Load();
    On([] {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        FILETIME end{};
        SystemTimeToFileTime(&now, &end);
        // The two halves are joined before adding, so a carry out of the low 32 bits reaches the
        // high half. 720 s is 12 minutes ahead.
        ULONGLONG ticks = (static_cast<ULONGLONG>(end.dwHighDateTime) << 32 | end.dwLowDateTime) + 720 * Second;
        stored.SleepTimer = FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        RefreshSleepText();
    });
    EXPECT_EQ(Read<BYTE>([] { return RowAt(optionTable.sleepRow).value; }), 1);
    EXPECT_GT(Read<LONG>([] { return sleepTextImage.width; }), 0);
    EXPECT_EQ(Read<HRESULT>([] { return WriteSleepTimer(); }), S_OK);
    // Eight bytes are one whole FILETIME, the size the sleep picker's tests also expect.
    EXPECT_EQ(Stored(u"SleepTimer").size(), 8u);
}

TEST_F(SleepTimerStore, AFailedWriteShowsNoTimer)
{
    Load();
    device.Control({"reg", "deny", settingsfixture::SuiteKeyPath});
    On([] {
        // The high half puts this end far in the future, so the row would show a timer if the
        // failed write left it in memory.
        stored.SleepTimer = FILETIME{1, 0x7FFFFFFF};
        WriteSleepTimer();
        RefreshSleepText();
    });
    EXPECT_EQ(Read<BYTE>([] { return RowAt(optionTable.sleepRow).value; }), 0);
    EXPECT_TRUE(Stored(u"SleepTimer").empty());
}

TEST_F(SleepTimerStore, ClearDeletesTheEndAndTellsTheServiceEvenWithoutTheKey)
{
    // The content does not matter here; the value only has to exist so that its deletion can be
    // seen.
    SetValue(u"SleepTimer", REG_BINARY, std::vector<BYTE>(8, 1));
    device.Take();
    EXPECT_TRUE(Read<bool>([] { return ClearSleepTimer(); }));
    EXPECT_TRUE(Stored(u"SleepTimer").empty());
    EXPECT_EQ(ServiceSaw().size(), 1u);

    device.Control({"reg", "deny", settingsfixture::SuiteKeyPath});
    EXPECT_TRUE(Read<bool>([] { return ClearSleepTimer(); }));
    // The first message was already taken out by the earlier call, so this one comes from the
    // second clear, made while the key was denied.
    EXPECT_EQ(ServiceSaw().size(), 1u);
}

}  // namespace
