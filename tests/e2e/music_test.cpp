// The music player over the locked phone: its title takes the date line, a
// tap shows its control, the control's pause button reaches the player as
// WM_COMMAND 301, and the date comes back when the music stops. Found on
// the screen as a user sees it: the date line's bright text and the
// player's button picture of the theme.
#include "tests/e2e/e2e.h"
#include "tests/e2e/theme_pictures.h"

#include "platform/tests/screenshot_reader.h"

#include <algorithm>

using e2e::Bright;
using e2e::Close;
using e2e::Phone;
using e2e::Picture;
using e2e::ReadPicture;

namespace {

// The default theme at 192 dpi on the 480x640 phone.
constexpr int kScale = 2;
constexpr int kWidth = 480;
constexpr int kHeight = 640;

class Music : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        phone.Must({"reg", "set", e2e::kSuiteKey, "OffLCD", "binary", "00"});
        // The control stayed hidden when the last music stopped.
        phone.Must({"reg", "set", e2e::kSuiteKey, "LastTunaraControl", "binary", "00"});
        phone.Must({"run", "\\Program Files\\Tunara\\tunara.exe"});
        phone.Advance(1000);
        ASSERT_NE(phone.Window("Tunara"), "");
        phone.Must({"power"});
        phone.Idle();
        phone.Must({"power"});
        phone.Advance(2000);
        ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    }
    shot::Image Screenshot(const std::string& name) const { return phone.Screenshot(name); }
    Picture Gfx(const std::string& name) const
    {
        return ReadPicture(phone.root() + "/Program Files/Kelvo/gfx/" + name);
    }
    // The width of the bright text in the date line's rows.
    int DateLineWidth(const shot::Image& screen) const
    {
        const int top = 28 * kScale + Gfx("clock/0.png").height;
        int left = screen.width, right = -1;
        for (int y = top; y < top + 20 * kScale; ++y)
            for (int x = 0; x < screen.width; ++x)
                if (Bright(screen.At(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    }
    // The top of the picture where it shows centred across the screen
    // between the date line and the bottom bar; -1 when it does not.
    static int CentredRowOf(const shot::Image& screen, const Picture& picture)
    {
        const int x = (kWidth - picture.width) / 2;
        for (int y = 0; y + picture.height < kHeight - 60 * kScale; ++y) {
            int opaque = 0, close = 0;
            for (int py = 0; py < picture.height; py += 2)
                for (int px = 0; px < picture.width; px += 2) {
                    if (picture.Alpha(px, py) != 255) continue;
                    ++opaque;
                    close += Close(screen.At(x + px, y + py), picture.Rgb(px, py));
                }
            if (opaque > 0 && close == opaque) return y;
        }
        return -1;
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(Music, TheTitleTheControlAndItsPauseButton)
{
    const int dateWidth = DateLineWidth(Screenshot("music-date"));
    ASSERT_GT(dateWidth, 60 * kScale) << "a weekday, a day and a month";

    phone.Must({"music", "play", "Song A"});
    phone.Advance(1000);
    const shot::Image titled = Screenshot("music-title");
    const int titleWidth = DateLineWidth(titled);
    EXPECT_GT(titleWidth, 20 * kScale);
    EXPECT_LT(titleWidth, dateWidth * 2 / 3) << "\"Song A\" is shorter than the date";
    const Picture pause = Gfx("ppause.png");
    ASSERT_GT(pause.width, 0);
    EXPECT_EQ(CentredRowOf(titled, pause), -1) << "the control stays hidden";

    phone.Must({"tap", std::to_string(kWidth / 2), std::to_string(kHeight / 2), "--ms", "150"});
    phone.Advance(1000);
    const shot::Image control = Screenshot("music-control");
    const int pauseTop = CentredRowOf(control, pause);
    ASSERT_GE(pauseTop, 0) << "the pause button of the playing title";
    EXPECT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");

    phone.Must({"trace", "clear"});
    phone.Must({"tap", std::to_string(kWidth / 2), std::to_string(pauseTop + pause.height / 2), "--ms", "150"});
    phone.Advance(1000);
    EXPECT_NE(phone.Must({"music"}).find("paused"), std::string::npos) << phone.Must({"music"});
    const std::vector<std::string> toPlayer = phone.Messages("kelvo.exe", "Tunara");
    EXPECT_NE(std::find(toPlayer.begin(), toPlayer.end(), "0x0111 301 0 post"), toPlayer.end());
    EXPECT_GE(CentredRowOf(Screenshot("music-paused"), Gfx("pplay.png")), 0) << "the play button now";

    phone.Must({"music", "stop"});
    phone.Advance(1000);
    const shot::Image stopped = Screenshot("music-stopped");
    EXPECT_EQ(DateLineWidth(stopped), dateWidth);
    EXPECT_EQ(CentredRowOf(stopped, Gfx("pplay.png")), -1) << "the control went with the title";
}

}  // namespace
