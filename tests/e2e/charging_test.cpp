// The charging overlay on a booted, locked phone with the default theme, on
// a manual clock: with ShowBattery 1 the charger replaces the wallpaper with
// the battery picture centred on black, the charging sign at its left and a
// fill that grows; unplugged, the wallpaper comes back. ActionOnAC is off:
// with its default the charger would unlock the phone.
#include "tests/e2e/e2e.h"

#include "tests/e2e/theme_pictures.h"

using e2e::Channel;
using e2e::Close;
using e2e::Phone;
using e2e::Picture;

namespace {

bool Greenish(uint32_t rgb) { return Channel(rgb, 8) > 100 && Channel(rgb, 8) > Channel(rgb, 16) + 40; }

class Charging : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        for (const char* value : {"OffLCD", "ActionOnAC"})
            phone.Must({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", value, "binary", "00"});
        phone.Must({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", "ShowBattery", "binary", "01"});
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
    // The fill's columns in the middle row of the battery's body.
    static int FillColumns(const shot::Image& screen, int left, int right, int y)
    {
        int columns = 0;
        for (int x = left; x < right; ++x) columns += Greenish(screen.At(x, y));
        return columns;
    }
    // The pixels of a rectangle that are not black.
    static int Lit(const shot::Image& screen, int left, int top, int right, int bottom)
    {
        int lit = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) lit += screen.At(x, y) != 0;
        return lit;
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(Charging, TheChargerShowsTheBatteryAndUnpluggingBringsTheWallpaperBack)
{
    phone.Must({"power"});
    phone.Idle();
    phone.Must({"power"});
    phone.Advance(2000);
    ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    const shot::Image before = Screenshot("before");

    const Picture left = Gfx("battery1.png"), body = Gfx("battery2.png"), right = Gfx("battery3.png");
    const Picture sign = Gfx("batteryc.png");
    ASSERT_GT(body.width, 0);
    const int width = before.width, height = before.height;
    const int x1 = (width - left.width - body.width - right.width) / 2;
    const int x2 = x1 + left.width, x3 = x2 + body.width, y = (height - left.height) / 2;
    const int beside = x3 + right.width + 2;  // right of the battery: the wallpaper, or black
    ASSERT_GT(Lit(before, beside, y, width, y + left.height), 0) << "a wallpaper to compare with";

    phone.Must({"battery", "40", "--ac", "on"});
    phone.Advance(1000);
    const shot::Image charging = Screenshot("charging");
    EXPECT_TRUE(e2e::ShowsAt(charging, left, x1, y));
    EXPECT_TRUE(e2e::ShowsAt(charging, body, x2, y));
    EXPECT_TRUE(e2e::ShowsAt(charging, right, x3, y));
    EXPECT_TRUE(e2e::ShowsAt(charging, sign, x1 - sign.width, y));
    EXPECT_EQ(Lit(charging, beside, y, width, y + left.height), 0);
    const int grown = FillColumns(charging, x2, x3, y + left.height / 2);
    EXPECT_GT(grown, 0);
    phone.Advance(500);
    EXPECT_GT(FillColumns(Screenshot("grown"), x2, x3, y + left.height / 2), grown);

    phone.Must({"battery", "40", "--ac", "off"});
    phone.Advance(1000);
    const shot::Image unplugged = Screenshot("unplugged");
    int differing = 0;
    for (int row = y; row < y + left.height; ++row)
        for (int x = 0; x < width; ++x) differing += !Close(unplugged.At(x, row), before.At(x, row));
    EXPECT_EQ(differing, 0);
}

}  // namespace
