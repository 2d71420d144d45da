// The lock screen's clock, date, alarm line and status bar on a booted
// phone with the default theme, on a manual clock: the digit pictures of
// the time centred in their row below the top curtain, the date below, the
// next alarm's line once the shell has one, the flight picture in place of
// the signal bars, a red battery at 15 %, and the next minute's pictures.
#include "tests/e2e/e2e.h"
#include "tests/e2e/theme_pictures.h"

#include "platform/tests/screenshot_reader.h"

using e2e::Bright;
using e2e::Channel;
using e2e::Close;
using e2e::Phone;
using e2e::Picture;
using e2e::ReadPicture;
using e2e::ShowsAt;

namespace {

// The default theme at 192 dpi on the 480x640 phone: every base length doubled.
constexpr int kScale = 2;
constexpr int kWidth = 480;
constexpr int kClockTop = (16 + 7) * kScale;

class LockPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        // The lock screen's own backlight-off countdown would switch the
        // phone off within the minutes the scenario advances.
        phone.Must({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", "OffLCD", "binary", "00"});
        phone.Must({"stop"});
        phone.Must({"start", "--clock", "manual", "--headless"});
        phone.Idle();
        ASSERT_NE(phone.Window("Kelvo"), "");
    }
    shot::Image Screenshot(const std::string& name) const
    {
        const std::string file = phone.root() + "/" + name + ".png";
        phone.Must({"screenshot", file});
        return shot::Read(file);
    }
    Picture Gfx(const std::string& name) const
    {
        return e2e::ReadPicture(phone.root() + "/Program Files/Kelvo/gfx/" + name);
    }
    // The digit row of the default clock: its pictures 3 scaled apart, the
    // row centred with a gap after each.
    void ExpectClockRow(const shot::Image& screen, const std::vector<std::string>& names) const
    {
        std::vector<Picture> pictures;
        int sum = 0;
        for (const std::string& name : names) {
            pictures.push_back(Gfx("clock/" + name + ".png"));
            ASSERT_GT(pictures.back().width, 0) << name;
            sum += pictures.back().width + 3 * kScale;
        }
        int x = (kWidth + 3 * kScale - sum) / 2;
        for (size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_TRUE(ShowsAt(screen, pictures[i], x, kClockTop)) << names[i] << " at " << x;
            x += pictures[i].width + 3 * kScale;
        }
    }
    // The bright text pixels of a band of rows, and their left and right ends.
    static int BrightIn(const shot::Image& screen, int top, int bottom, int* left = nullptr, int* right = nullptr)
    {
        int count = 0, l = screen.width, r = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < screen.width; ++x)
                if (Bright(screen.At(x, y))) {
                    ++count;
                    l = std::min(l, x);
                    r = std::max(r, x);
                }
        if (left) *left = l;
        if (right) *right = r;
        return count;
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(LockPanels, ClockDateAlarmAndStatusBar)
{
    phone.Must({"clock", "set", "2026-01-05T09:41:00"});
    phone.Must({"power"});
    phone.Idle();
    phone.Must({"power"});
    phone.Advance(2000);
    ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");

    const shot::Image locked = Screenshot("locked");
    ASSERT_EQ(locked.width, kWidth);
    ExpectClockRow(locked, {"9", "C", "4", "1"});
    // The date below the clock, centred: "Monday, 5 January".
    const int clockHeight = Gfx("clock/0.png").height;
    const int dateTop = 28 * kScale + clockHeight;
    const int lineHeight = 20 * kScale;
    int left = 0, right = 0;
    EXPECT_GT(BrightIn(locked, dateTop, dateTop + lineHeight, &left, &right), 200);
    EXPECT_LE(std::abs((left + right) / 2 - kWidth / 2), 3 * kScale) << left << ".." << right;
    // No alarm yet: nothing written below the date.
    const int alarmTop = dateTop + lineHeight;
    EXPECT_LT(BrightIn(locked, alarmTop, alarmTop + lineHeight), 20);

    phone.Must({"alarm", "set", "2026-01-05T11:42:30"});
    phone.Advance(500);
    const shot::Image alarm = Screenshot("alarm");
    EXPECT_GT(BrightIn(alarm, alarmTop, alarmTop + lineHeight, &left, &right), 200);
    EXPECT_LE(std::abs((left + right) / 2 - kWidth / 2), 10 * kScale) << left << ".." << right;

    // Signal 80 of the fresh phone: the fifth bar is a stub, rows 11 to 12.
    const int stubX = kScale + 4 * 4 * kScale + 1;
    EXPECT_GT(Channel(alarm.At(stubX, 11 * kScale), 16), 150);
    phone.Must({"state", "radio", "off"});
    phone.Advance(500);
    const shot::Image flight = Screenshot("flight");
    EXPECT_TRUE(ShowsAt(flight, Gfx("flight.png"), kScale, 0));
    EXPECT_LT(Channel(flight.At(stubX, 11 * kScale), 16), 100) << "no signal bars";

    phone.Must({"state", "radio", "on"});
    phone.Must({"battery", "15"});
    phone.Advance(500);
    const shot::Image low = Screenshot("low");
    const uint32_t fill = low.At(kWidth - 21 * kScale + kScale + 1, 8 * kScale);
    EXPECT_GT(Channel(fill, 16), 150);
    EXPECT_LT(Channel(fill, 8), 60);
    EXPECT_LT(Channel(fill, 0), 60);

    phone.Advance(60000);
    const shot::Image later = Screenshot("later");
    ExpectClockRow(later, {"9", "C", "4", "2"});
}

}  // namespace
