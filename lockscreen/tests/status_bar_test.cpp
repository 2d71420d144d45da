// The status bar at both densities: the operator's text, logo or flight
// picture by the phone's state and the name's form, the signal bars, the
// battery by level and power, the status icons from the right, the lock
// glyph or the small time in the centre, and a turned screen; the battery
// reports' effects on the backlight-off countdown and the charging overlay.
#include "foundation/status.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/charging.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/status_bar.h"
#include "lockscreen/tests/laid_out_fixture.h"
#include "lockscreen/tests/panel_fixture.h"
#include "platform/format.h"
#include "platform/gdi.h"

#include <filesystem>

using lockfixture::Near;
using lockfixture::PanelScreen;

namespace {

namespace fs = std::filesystem;

// Tests write here directly when they need a value of the wrong type or a name with blanks around
// it; otherwise they use the device's "state" command.
constexpr const char* PhoneKey = "HKLM\\System\\State\\Phone";

// The glyphs of "system.png" by number: x and width in base pixels.
struct Place {
    int x, width;
};
// Indexed by the glyph constants that statusIcons holds, so the order of the entries must follow
// those constants.
constexpr Place Glyphs[] = {{0, 21},   {23, 18},  {45, 18},  {66, 18},  {89, 13},
                            {110, 21}, {152, 17}, {170, 18}, {188, 17}, {206, 17}};

class StatusBar : public PanelScreen {
protected:
    explicit StatusBar(const std::string& profile = "vga") : PanelScreen(profile) {}
    // The phone's state as the lock screen reads it at start-up.
    void ReadPhone()
    {
        OnKelvo([] {
            UpdateStatusIcons();
            SetSignalLevel(GetSignalStrengthRaw());
            UpdateOperatorName();
        });
    }
    // One frame with the three parts of the bar in order: the back with the battery's outline, the
    // centre, then the operator, bars, fill and icons.
    shot::Image Bar()
    {
        return Frame([] {
            DrawStatusBarBack(0);
            DrawStatusBarCentre();
            DrawStatusBar();
        });
    }
    // glyph drawn alone at x, as the bar draws its glyphs.
    shot::Image GlyphAt(BYTE glyph, int x)
    {
        return Frame([&] {
            statusBarPictures.glyphs.DrawPart(mainDisplay, x, 0, ScaleValue(Glyphs[glyph].width), 0,
                                              ScaleValue(Glyphs[glyph].x), 0, DrawColorKey, 29);
        });
    }
    // The battery's left edge, 21 base pixels from the right, which is the width of glyph 0. The
    // icons are placed leftwards from here.
    int BatteryX() const { return width_ - S(21); }
};

// Runs a test once for each display profile named in the Density instantiation further down.
class StatusBarAtDensity : public StatusBar, public ::testing::WithParamInterface<const char*> {
protected:
    StatusBarAtDensity() : StatusBar(GetParam()) {}
};

// What the operator's place shows.
enum class Shows { Text, Logo, Flight };

// One state of the phone and what the operator's place must show for it.
struct OperatorCase {
    const char* name;
    // Each inner list is one device command; they run in the order given.
    std::vector<std::vector<std::string>> commands;
    const char* logoFile;  // a picture put at gfx\operator\<this>, or null
    Shows shows;
    const char16_t* text;  // the name the bar keeps
    bool registered;       // the operator stands after the signal bars
};

class Operator : public StatusBar, public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(Operator, TextLogoOrFlightPicture)
{
    const OperatorCase& c = GetParam();
    if (c.logoFile) {
        const fs::path logo = fs::path(lockfixture::InProgramFolder(device, "gfx/operator")) / c.logoFile;
        // The parent of the full path is created, not just the logo folder, because a case's file
        // may name a folder of its own, such as "op/x.png".
        fs::create_directories(logo.parent_path());
        // The logo is a copy of a known picture, so IsPicture can tell by its content that the
        // operator's file was the one loaded.
        fs::copy_file(lockfixture::InProgramFolder(device, "gfx/triangle.png"), logo);
    }
    for (const auto& command : c.commands) device.Control(command);
    ReadPhone();
    StatusBarState bar = Read(statusBar);
    EXPECT_EQ(std::u16string(bar.operatorName), c.text);
    // Five bars at a pitch of 4 from 1 end at 21, and one more unit gives 22. Without a registered
    // operator there are no bars and the text starts at 1.
    EXPECT_EQ(bar.operatorX, c.registered ? S(22) : S(1));
    bool logo = false, flight = false;
    LONG height = 0;
    // The pictures belong to the kelvo program, so they are examined on its side and only the
    // results are brought back.
    kelvo.Run([&] {
        logo = IsPicture(statusBarPictures.operatorImage, u"triangle.png");
        flight = IsPicture(statusBarPictures.operatorImage, u"flight.png");
        height = statusBarPictures.operatorImage.height;
    });
    EXPECT_EQ(logo, c.shows == Shows::Logo);
    EXPECT_EQ(flight, c.shows == Shows::Flight);
    // A text is rendered into the same picture as a logo, so the height must be above zero in all
    // cases of the table.
    EXPECT_GT(height, 0);
    EXPECT_EQ(bar.radioOn, c.shows == Shows::Flight || std::u16string(c.text) == u"Flight Mode" ? 0 : 1);
}

// Too long for the bar to read at all: the case expects "No Service", not a shortened name.
const std::string LongName(130, 'x');

// Twelve characters fit; a thirteenth cuts the name to ten and three dots. Beside a data or
// network glyph the limit is nine, and a longer name keeps seven. A name with a logo is not
// shortened. Names that hold a path separator or a colon, or start with a dot, are not looked up
// as logo files: "op/x.png" and ".hidden.png" exist and the text is still shown. A phone status of
// the wrong type leaves the radio on.
INSTANTIATE_TEST_SUITE_P(
    Table, Operator,
    ::testing::Values(
        OperatorCase{
            "TwelveShowWhole", {{"state", "operator", "Kelvo Mobile"}}, nullptr, Shows::Text, u"Kelvo Mobile", true},
        OperatorCase{
            "ThirteenAreCut", {{"state", "operator", "Kelvo Mobile2"}}, nullptr, Shows::Text, u"Kelvo Mobi...", true},
        OperatorCase{"NineWithTheDataGlyph",
                     {{"state", "operator", "Kelvo Mobile"}, {"state", "data", "on"}},
                     nullptr,
                     Shows::Text,
                     u"Kelvo M...",
                     true},
        OperatorCase{"NineWithANetworkType",
                     {{"state", "operator", "Kelvo Mobile"}, {"state", "network", "3"}},
                     nullptr,
                     Shows::Text,
                     u"Kelvo M...",
                     true},
        OperatorCase{"NineFitWithTheDataGlyph",
                     {{"state", "operator", "Kelvo Net"}, {"state", "data", "on"}},
                     nullptr,
                     Shows::Text,
                     u"Kelvo Net",
                     true},
        OperatorCase{"BlanksTrimmed",
                     {{"reg", "set", PhoneKey, "Current Operator Name", "sz", "  Kelvo  "}},
                     nullptr,
                     Shows::Text,
                     u"Kelvo",
                     true},
        OperatorCase{"CutToTwentyNineThenShortened",
                     {{"state", "operator", "Kelvo Mobile Far Away Network Name"}},
                     nullptr,
                     Shows::Text,
                     u"Kelvo Mobi...",
                     true},
        OperatorCase{"Missing", {{"state", "operator", "--none"}}, nullptr, Shows::Text, u"No Service", false},
        OperatorCase{"TooLongToRead", {{"state", "operator", LongName}}, nullptr, Shows::Text, u"No Service", false},
        OperatorCase{"NotAText",
                     {{"reg", "set", PhoneKey, "Current Operator Name", "dword", "5"}},
                     nullptr,
                     Shows::Text,
                     u"No Service",
                     false},
        OperatorCase{"Logo", {{"state", "operator", "Logo Net"}}, "Logo Net.png", Shows::Logo, u"Logo Net", true},
        OperatorCase{"LogoOfALongName",
                     {{"state", "operator", "Kelvo Mobile Network"}},
                     "Kelvo Mobile Network.png",
                     Shows::Logo,
                     u"Kelvo Mobile Network",
                     true},
        OperatorCase{"NameLeavingTheLogoFolder",
                     {{"state", "operator", "..\\flight"}},
                     nullptr,
                     Shows::Text,
                     u"..\\flight",
                     true},
        OperatorCase{"NameWithAFolder", {{"state", "operator", "op/x"}}, "op/x.png", Shows::Text, u"op/x", true},
        OperatorCase{"NameWithADrive", {{"state", "operator", "C:x"}}, nullptr, Shows::Text, u"C:x", true},
        OperatorCase{"HiddenName", {{"state", "operator", ".hidden"}}, ".hidden.png", Shows::Text, u".hidden", true},
        OperatorCase{"FlightPicture", {{"state", "radio", "off"}}, nullptr, Shows::Flight, u" ", false},
        OperatorCase{"StatusNotANumber",
                     {{"reg", "set", PhoneKey, "Status", "sz", "16"}, {"state", "operator", "Kelvo"}},
                     nullptr,
                     Shows::Text,
                     u"Kelvo",
                     true}),
    [](const ::testing::TestParamInfo<OperatorCase>& info) { return std::string(info.param.name); });

class FlightWithoutPicture : public StatusBar {
protected:
    // Removing the file is enough here: the flight picture is fetched when the operator is updated
    // in ReadPhone, not with the graphics loaded at the start.
    FlightWithoutPicture() { fs::remove(lockfixture::InProgramFolder(device, "gfx/flight.png")); }
};

// Without the picture the words take its place, and they start at the left edge because flight
// mode has no bars.
TEST_F(FlightWithoutPicture, SaysFlightMode)
{
    device.Control({"state", "radio", "off"});
    ReadPhone();
    StatusBarState bar = Read(statusBar);
    EXPECT_EQ(std::u16string(bar.operatorName), u"Flight Mode");
    EXPECT_EQ(bar.operatorX, S(1));
    EXPECT_EQ(bar.radioOn, 0);
}

// Bar i of five stands 3 scaled wide at a pitch of 4 from one scale unit;
// the filled ones rise from 10 - 2i to 12, the others are stubs from 11.
TEST_P(StatusBarAtDensity, SignalBarsByLevel)
{
    // The bars are drawn beside a registered operator, so one is set before the levels are tried.
    device.Control({"state", "operator", "Kelvo"});
    ReadPhone();
    // A signal above zero gives at least one bar, 15 giving one and 55 three, and values above 100
    // stay at five.
    for (const auto& [raw, level] : {std::pair<DWORD, int>{0, 0}, {15, 1}, {55, 3}, {100, 5}, {251, 5}}) {
        // The value is captured under a new name because a structured binding cannot be captured
        // directly in older language versions.
        OnKelvo([raw = raw] { SetSignalLevel(raw); });
        const shot::Image bar = Bar();
        for (int i = 0; i < 5; ++i) {
            const int x = S(1) + S(4) * i;
            // At level 3 the bar with i = 2 is filled from 10 - 4 = 6, while i = 3 is a stub from
            // 11.
            const int top = i < level ? S(10 - 2 * i) : S(11);
            for (int dx = 0; dx < S(3); ++dx) {
                EXPECT_TRUE(Near(bar.At(x + dx, top), 230, 230, 230, 29)) << raw << " bar " << i;
                EXPECT_TRUE(Near(bar.At(x + dx, S(12) - 1), 230, 230, 230, 29)) << raw << " bar " << i;
                // The rows just above and just below must be blank, which pins the height exactly
                // and not merely as a minimum.
                EXPECT_EQ(bar.At(x + dx, top - 1), 0u) << raw << " bar " << i;
                EXPECT_EQ(bar.At(x + dx, S(12)), 0u) << raw << " bar " << i;
            }
            EXPECT_EQ(Lit(bar, x + S(3), 0, x + S(4), S(16)), 0) << "between bars " << i;
        }
    }
}

TEST_F(StatusBar, ASignalOfAnotherTypeReadsAsNoBars)
{
    // A text where a number belongs is not parsed: "80" counts as no signal, not as four or five
    // bars.
    device.Control({"reg", "set", PhoneKey, "Signal Strength Raw", "sz", "80"});
    ReadPhone();
    EXPECT_EQ(Read(statusBar).signalLevel, 0);
}

TEST_P(StatusBarAtDensity, FlightModeShowsItsPictureAndNoBars)
{
    device.Control({"state", "radio", "off"});
    ReadPhone();
    const shot::Image bar = Bar();
    EXPECT_GT(Lit(bar, S(1), 0, S(17), S(16)), 0);  // the 16 x 16 picture
    // Where the bars would be, after the picture: nothing.
    EXPECT_EQ(Lit(bar, S(17), S(2), S(22), S(12)), 0);
}

// A battery report and the fill it must produce.
struct BatteryCase {
    const char* name;
    int percent, power;
    int red, green, blue, alpha;  // the fill's colour; alpha 0 for no fill
    // 0 on battery, 1 while charging, 2 when full on external power.
    BYTE powerState;
};

// The parameter pairs a display profile with a case, so the whole table runs at both densities.
class Battery : public StatusBar, public ::testing::WithParamInterface<std::tuple<const char*, BatteryCase>> {
protected:
    Battery() : StatusBar(std::get<0>(GetParam())) {}
};

TEST_P(Battery, FillByLevelAndPower)
{
    const BatteryCase& c = std::get<1>(GetParam());
    OnKelvo([&] { UpdateBattery(c.percent, c.power); });
    EXPECT_EQ(Read(statusBar).powerState, c.powerState);
    const shot::Image bar = Bar();
    // The back alone already has the battery's outline, which makes it the reference for the part
    // that is not filled.
    const shot::Image outline = Frame([] { DrawStatusBarBack(0); });
    const int x = BatteryX();
    // The same whole-number formula as the bar's. With S(7) at 14, 50 % gives 52 * 14 / 50 = 14
    // pixels and 20 % gives 22 * 14 / 50 = 6.
    const int fill = c.alpha == 0 ? 0 : (c.percent + 2) * S(7) / 50;
    // Inside the outline's left stroke, rows 5 to 10, the fill's colour;
    // right of it the outline alone.
    for (int row = S(5); row < S(11); ++row)
        for (int dx = S(1); dx < fill; ++dx)
            EXPECT_TRUE(Near(bar.At(x + dx, row), c.red, c.green, c.blue, c.alpha)) << dx << "," << row;
    // With no fill the loop above checks nothing and this comparison covers the whole battery,
    // which must then equal the bare outline.
    EXPECT_TRUE(SameIn(bar, outline, x + fill, S(5), width_, S(11)));
}

// Red starts at 20 % and 21 % is still grey. External power wins over the low level, so 15 % is
// green while charging. Anything above 100, such as the 255 of an unknown level, leaves the
// battery empty.
INSTANTIATE_TEST_SUITE_P(
    Table, Battery,
    ::testing::Combine(::testing::Values("qvga", "vga"),
                       ::testing::Values(BatteryCase{"Half", 50, 0, 230, 230, 230, 29, 0},
                                         BatteryCase{"TwentyOne", 21, 0, 230, 230, 230, 29, 0},
                                         BatteryCase{"TwentyIsLow", 20, 0, 230, 0, 0, 29, 0},
                                         BatteryCase{"EmptyHasNoWidth", 0, 0, 0, 0, 0, 0, 0},
                                         BatteryCase{"Charging", 15, 1, 0, 230, 20, 32, 1},
                                         BatteryCase{"FullOnPower", 100, 1, 0, 230, 20, 32, 2},
                                         BatteryCase{"FullOnBattery", 100, 0, 230, 230, 230, 29, 0},
                                         BatteryCase{"AboveAHundred", 101, 0, 0, 0, 0, 0, 0},
                                         BatteryCase{"Unknown", 255, 0, 0, 0, 0, 0, 0})),
    [](const auto& info) { return std::string(std::get<0>(info.param)) + std::get<1>(info.param).name; });

// DigitalBattery writes the percent in the battery's colour at the right
// edge, 2 scaled down, in a smaller font at 100 %, and nothing above 100 %.
struct DigitalCase {
    const char* name;
    int percent, power;
    int red, green, blue;
    // The font's height is checked by size alone: the test renders the same text at this height
    // and compares the two pictures' measures.
    int fontHeight;  // base; 0 for no text
};

class DigitalBattery : public StatusBar, public ::testing::WithParamInterface<std::tuple<const char*, DigitalCase>> {
protected:
    DigitalBattery() : StatusBar(std::get<0>(GetParam())) {}
};

TEST_P(DigitalBattery, WritesThePercentAtTheRightEdge)
{
    const DigitalCase& c = std::get<1>(GetParam());
    LONG textWidth = 0, textHeight = 0, probeWidth = 0, probeHeight = 0;
    OnKelvo([&] {
        // Set before the report, because the percent's picture is made while the report is
        // handled.
        lockSettings.DigitalBattery = 1;
        UpdateBattery(c.percent, c.power);
        textWidth = statusBarPictures.batteryText.width;
        textHeight = statusBarPictures.batteryText.height;
        WCHAR text[8];
        FormatString(text, 8, u"%d%%", c.percent);
        GfxImage probe;
        // White is good enough here, since only the width and height of this picture are used. The
        // 12 for a case without text just gives the call a valid height; its result is then
        // ignored.
        probe.RenderText(mainDisplay, ScaleValue(c.fontHeight == 0 ? 12 : c.fontHeight), FW_NORMAL, 0xFFFFFF, text,
                         DT_SINGLELINE, 0, 0, 0, 0, false, 0);
        probeWidth = probe.width;
        probeHeight = probe.height;
    });
    const shot::Image bar = Bar();
    if (c.fontHeight == 0) {
        // With an unknown level neither the text nor the outline may appear, so the bar is blank
        // from the lock glyph to the right edge.
        EXPECT_EQ(Lit(bar, width_ / 2 + S(4), 0, width_, S(16)), 0);
        return;
    }
    EXPECT_EQ(textWidth, probeWidth);
    EXPECT_EQ(textHeight, probeHeight);
    // Pixels of the text's hue, whatever the smoothing of its edges.
    auto tinted = [&c](uint32_t rgb) {
        const int got[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                            static_cast<int>(rgb & 0xFF)};
        const int wanted[3] = {c.red, c.green, c.blue};
        const int most = std::max({got[0], got[1], got[2]});
        if (most < 100) return false;
        for (int i = 0; i < 3; ++i)
            if (wanted[i] < 100 ? got[i] > most / 3 : got[i] < most * 2 / 3) return false;
        return true;
    };
    int coloured = 0;
    for (int y = S(2); y < S(2) + textHeight; ++y)
        for (int x = width_ - textWidth; x < width_; ++x) coloured += tinted(bar.At(x, y));
    // A few pixels could match by chance, while a rendered percent gives many more than five.
    EXPECT_GT(coloured, 5);
    // No outline, nothing above the text or left of it.
    EXPECT_EQ(Lit(bar, width_ / 2 + S(4), 0, width_ - textWidth, S(16)), 0);
    EXPECT_EQ(Lit(bar, width_ - textWidth, 0, width_, S(2)), 0);
}

// "100%" is the longest text and gets height 11 instead of 12; the other percents share one size.
INSTANTIATE_TEST_SUITE_P(Table, DigitalBattery,
                         ::testing::Combine(::testing::Values("qvga", "vga"),
                                            ::testing::Values(DigitalCase{"Low", 15, 0, 230, 0, 0, 12},
                                                              DigitalCase{"Half", 50, 0, 230, 230, 230, 12},
                                                              DigitalCase{"Charging", 55, 1, 0, 230, 20, 12},
                                                              DigitalCase{"FullInASmallerFont", 100, 1, 0, 230, 20, 11},
                                                              DigitalCase{"Unknown", 255, 0, 0, 0, 0, 0})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

// The sound profile, Bluetooth, Wi-Fi and headset glyphs stand leftwards
// from the battery, each moving the place left by its width and a scale
// unit, both scaled.
struct IconsCase {
    const char* name;
    // One place each for the sound profile, Bluetooth, Wi-Fi and the headset, in that order; 0
    // leaves the place empty.
    BYTE icons[4];
};

class Icons : public StatusBar, public ::testing::WithParamInterface<std::tuple<const char*, IconsCase>> {
protected:
    Icons() : StatusBar(std::get<0>(GetParam())) {}
};

TEST_P(Icons, FromTheBatteryLeftwards)
{
    const IconsCase& c = std::get<1>(GetParam());
    OnKelvo([&] {
        // The icons are written straight into the shared array and ReadPhone is not called, so the
        // phone's state cannot replace them.
        for (int i = 0; i < 4; ++i) statusIcons[i] = c.icons[i];
    });
    const shot::Image bar = Bar();
    int x = BatteryX();
    for (BYTE glyph : c.icons) {
        if (glyph == 0) continue;
        // The gap S(1) goes through S again together with the width, unlike the plain widths
        // compared below. The position must be computed exactly like this to match the bar's.
        x -= S(Glyphs[glyph].width + S(1));
        const shot::Image alone = GlyphAt(glyph, x);
        EXPECT_TRUE(SameIn(bar, alone, x, 0, x + S(Glyphs[glyph].width), S(16))) << int(glyph);
        // Two blank areas would also count as the same, so the reference glyph must have lit
        // pixels.
        EXPECT_GT(Lit(alone, x, 0, x + S(Glyphs[glyph].width), S(16)), 0) << int(glyph);
    }
    // Between the lock glyph in the centre and the last icon: nothing.
    EXPECT_EQ(Lit(bar, width_ / 2 + S(4), 0, x, S(16)), 0);
}

// "GapsCloseUp" has an empty second place, and the Wi-Fi glyph must move up next to the sound
// profile's without leaving a hole.
INSTANTIATE_TEST_SUITE_P(
    Table, Icons,
    ::testing::Combine(::testing::Values("qvga", "vga"),
                       ::testing::Values(IconsCase{"All", {GlyphRing, GlyphBluetooth, GlyphWifi, GlyphHeadset}},
                                         IconsCase{"SilentOnly", {GlyphSilent, 0, 0, 0}},
                                         IconsCase{"GapsCloseUp", {GlyphVibrate, 0, GlyphWifi, GlyphBluetoothStereo}},
                                         IconsCase{"HandsFree", {0, GlyphBluetooth, 0, GlyphBluetoothHandsFree}})),
    [](const auto& info) { return std::string(std::get<0>(info.param)) + std::get<1>(info.param).name; });

TEST_P(StatusBarAtDensity, TheDataGlyphOrTheNetworkGlyphFollowsTheName)
{
    device.Control({"state", "operator", "Kelvo"});
    device.Control({"state", "data", "on"});
    ReadPhone();
    LONG nameWidth = 0;
    kelvo.Run([&] { nameWidth = statusBarPictures.operatorImage.width; });
    // The name starts at 22, and the glyph follows its picture after one more unit. Five
    // characters stay under both length limits, so the name's width and this place remain valid
    // when the network glyph takes over.
    const int x = S(22) + static_cast<int>(nameWidth) + S(1);
    shot::Image bar = Bar();
    EXPECT_TRUE(SameIn(bar, GlyphAt(GlyphData, x), x, 0, x + S(18), S(16)));
    // Data stays on, so this also shows that the network glyph takes the place of the data glyph.
    device.Control({"state", "network", "3"});
    ReadPhone();
    bar = Bar();
    int glyphWidth = 0;
    const shot::Image network = Frame([&] {
        glyphWidth = lockLayout.networkGlyphWidth;
        // Network type 3 is the third cell of its strip, so the source starts two glyph widths in.
        // The glyph is drawn one unit down.
        statusBarPictures.networkGlyphs.DrawPart(mainDisplay, x, ScaleValue(1), glyphWidth, 0, glyphWidth * 2, 0,
                                                 DrawColorKey, 29);
    });
    // A width of zero would make the comparison below cover nothing and pass.
    ASSERT_GT(glyphWidth, 0);
    EXPECT_GT(Lit(network, x, 0, x + glyphWidth, S(16)), 0);
    EXPECT_TRUE(SameIn(bar, network, x, 0, x + glyphWidth, S(16)));
}

TEST_P(StatusBarAtDensity, TheCentreShowsTheLockGlyphOrWithTheKnobFrozenTheTime)
{
    // The clock is fixed and the time's picture made first, so that it is ready when the centre
    // switches to it.
    SetTime("2026-01-05T09:41:00");
    OnKelvo([] { UpdateStatusTime(); });
    const int centre = width_ / 2;
    shot::Image bar = Bar();
    const shot::Image glyph = Frame([] {
        // The lock glyph is 8 wide and starts at 132 in the strip. It has no entry in Glyphs, as
        // it is not among the status icons.
        statusBarPictures.glyphs.DrawPart(mainDisplay, screenWidth / 2 - ScaleValue(4), 0, ScaleValue(8), 0,
                                          ScaleValue(132), 0, DrawColorKey, 29);
    });
    EXPECT_GT(Lit(glyph, centre - S(4), 0, centre + S(4), S(16)), 0);
    // The area compared is wider than the glyph, which also proves that no time is drawn beside
    // it.
    EXPECT_TRUE(SameIn(bar, glyph, centre - S(20), 0, centre + S(20), S(16)));

    OnKelvo([] { slider.knobFrozen = 1; });
    bar = Bar();
    LONG w = 0, h = 0;
    const shot::Image time = Frame([&] {
        const GfxImage& image = clockPictures.statusTime;
        // The size is taken from the picture itself, since the width of the time depends on the
        // font.
        w = image.width;
        h = image.height;
        image.DrawWhole(mainDisplay, screenWidth / 2 - w / 2, (ScaleValue(16) - h) / 2, DrawColorKey, 32);
    });
    // Reset only after both frames are drawn, because the bar reads this flag each time it draws
    // its centre.
    OnKelvo([] { slider.knobFrozen = 0; });
    // Makes sure that a real text was rendered; an empty picture would equal an empty centre.
    ASSERT_GT(w, S(16));
    EXPECT_GT(Lit(time, centre - w / 2, 0, centre + w / 2, S(16)), 0);
    EXPECT_TRUE(SameIn(bar, time, centre - S(30), 0, centre + S(30), S(16)));
}

INSTANTIATE_TEST_SUITE_P(Density, StatusBarAtDensity, ::testing::Values("qvga", "vga"));

// Without the glyph strips the bar still has its texts and fills.
class WithoutGlyphs : public StatusBar {
protected:
    WithoutGlyphs() : StatusBar("vga")
    {
        for (const char* name : {"gfx/system.png", "gfx/conicon.png"})
            fs::remove(lockfixture::InProgramFolder(device, name));
        // The strips were already loaded when the base class set the screen up, so deleting the
        // files has no effect until the graphics are loaded again.
        kelvo.Run([] { LoadLockGraphics(); });
    }
};

TEST_F(WithoutGlyphs, DrawsTheTextsAndTheBatteryLevel)
{
    device.Control({"state", "operator", "Kelvo"});
    // Sets a network type so that the missing network strip is really asked for, as the icon below
    // does for the other strip.
    device.Control({"state", "network", "3"});
    ReadPhone();
    OnKelvo([] {
        // Placed after ReadPhone, whose update of the status icons could otherwise replace it.
        statusIcons[IconSoundProfile] = GlyphRing;
        UpdateBattery(50, 0);
    });
    LONG nameWidth = 0;
    kelvo.Run([&] { nameWidth = statusBarPictures.operatorImage.width; });
    const shot::Image bar = Bar();
    EXPECT_GT(Lit(bar, S(22), 0, S(22) + nameWidth, S(16)), 0);
    EXPECT_TRUE(Near(bar.At(BatteryX() + S(2), S(8)), 230, 230, 230, 29));
    // No glyph: nothing after the name, around the centre or left of the battery.
    EXPECT_EQ(Lit(bar, S(22) + nameWidth, 0, BatteryX(), S(16)), 0);
}

// A turned screen: the bar runs along the top of the landscape layout.
class TurnedStatusBar : public StatusBar, public ::testing::WithParamInterface<const char*> {
protected:
    // The profile gives the upright size; the test turns the screen afterwards.
    TurnedStatusBar() : StatusBar(GetParam()) {}
};

TEST_P(TurnedStatusBar, LiesAlongTheTopOfTheLandscapeScreen)
{
    device.Control({"state", "operator", "Kelvo"});
    device.Control({"state", "signal", "100"});
    ReadPhone();
    OnKelvo([] { UpdateBattery(50, 0); });
    device.Control({"rotate", "90"});
    // Turning the device is followed by this message from the service, after which the lock screen
    // is laid out for the new size.
    FromService(WM_SETTINGCHANGE, 0x3002, 0);
    const shot::Image screen = Show(
        [] {
            mainDisplay.Clear(0);
            DrawStatusBarBack(0);
            DrawStatusBar();
        },
        std::string("status_bar_90_") + GetParam());
    // The turned screen is as wide as the upright one was high. The places below are computed from
    // this width, so the test stops if it is wrong.
    ASSERT_EQ(screen.width, height_);
    const int landscapeWidth = screen.width;
    const int batteryX = landscapeWidth - S(21);
    // A looser check than Near: it asks only for three bright channels.
    auto grey = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 150 && (rgb >> 8 & 0xFF) > 150 && (rgb & 0xFF) > 150; };
    EXPECT_TRUE(grey(screen.At(batteryX + S(2), S(8))));
    // One unit past the end of the fill for 50 %, by the formula of the Battery test with 50 + 2 =
    // 52.
    EXPECT_FALSE(grey(screen.At(batteryX + (52 * S(7)) / 50 + S(1), S(8))));
    // The fifth bar from y 2 scaled.
    EXPECT_TRUE(grey(screen.At(S(1) + S(16) + 1, S(3))));
    EXPECT_FALSE(grey(screen.At(S(1) + S(16) + 1, S(1))));
}

INSTANTIATE_TEST_SUITE_P(Density, TurnedStatusBar, ::testing::Values("qvga", "vga"));

// The charging overlay's switches as the battery's reports set them.
struct ChargingCase {
    const char* name;
    // 0 never shows the overlay, 1 shows it on external power, 2 keeps it on.
    BYTE showBattery;
    // Reported in order, so a list of two describes the power line changing or staying between
    // them.
    std::vector<std::pair<int, int>> reports;  // percent, power
    BYTE overlayOn;
    bool imagesLoaded;
    bool fullFill;
};

class ChargingSwitches : public StatusBar, public ::testing::WithParamInterface<ChargingCase> {};

TEST_P(ChargingSwitches, FollowThePowerLine)
{
    const ChargingCase& c = GetParam();
    bool loaded = false;
    double fill = -1.0;
    LONG bodyWidth = 0;
    OnKelvo([&] {
        lockSettings.ShowBattery = c.showBattery;
        // Starts from no images, so those found at the end were loaded by the reports or, for the
        // setting 2, by the next line.
        FreeChargingImages();
        if (c.showBattery == 2) LoadChargingImages();
        for (const auto& [percent, power] : c.reports) UpdateBattery(percent, power);
        loaded = chargingPictures.images[1].HasPixels();
        // The starting value of -1 matches neither expected width, so a fill that was not read
        // cannot pass.
        fill = statusBar.chargingFillWidth;
        bodyWidth = chargingPictures.images[1].width;
    });
    StatusBarState bar = Read(statusBar);
    EXPECT_EQ(bar.chargingOverlayOn, c.overlayOn);
    EXPECT_EQ(loaded, c.imagesLoaded);
    // With the overlay off, its opacity and fill are left unchecked, as they have no fixed value
    // while it fades.
    if (c.overlayOn) {
        EXPECT_EQ(bar.chargingAlpha, 0);
        // A full battery starts with the fill across the whole body; below that the fill starts
        // from nothing and grows.
        EXPECT_EQ(fill, c.fullFill ? static_cast<double>(bodyWidth) : 0.0);
    }
}

// Unplugging turns the overlay off but keeps its images, because the fade still draws them. With
// the setting 0 they are not loaded at all, even on external power.
INSTANTIATE_TEST_SUITE_P(
    Table, ChargingSwitches,
    ::testing::Values(ChargingCase{"PluggedIn", 1, {{40, 0}, {40, 1}}, 1, true, false},
                      ChargingCase{"PluggedInFull", 1, {{100, 1}}, 1, true, true},
                      ChargingCase{"UnpluggedKeepsTheImagesForTheFade", 1, {{40, 1}, {40, 0}}, 0, true, false},
                      ChargingCase{"AlwaysStaysOn", 2, {{40, 1}, {40, 0}}, 1, true, false},
                      ChargingCase{"Never", 0, {{40, 1}}, 0, false, false}),
    [](const ::testing::TestParamInfo<ChargingCase>& info) { return std::string(info.param.name); });

TEST_F(StatusBar, FreeingTheChargingImagesEmptiesThem)
{
    // Starts as true so that the test fails if the code in kelvo does not get to run.
    bool loaded = true;
    OnKelvo([&] {
        LoadChargingImages();
        FreeChargingImages();
        loaded = false;
        // Gathers over the whole set, so a single image left behind is enough to fail.
        for (const GfxImage& image : chargingPictures.images) loaded = loaded || image.HasPixels();
    });
    EXPECT_FALSE(loaded);
}

// Only external power coming or going restarts the backlight-off countdown.
struct CountdownCase {
    const char* name;
    // Reports that set the starting state; what they do to the countdown is not checked.
    std::vector<std::pair<int, int>> before;
    std::pair<int, int> report;
    bool restarts;
};

class BatteryCountdown : public lockfixture::LaidOutLockScreen, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(BatteryCountdown, RestartsOnlyWhenThePowerLineChanges)
{
    const CountdownCase& c = GetParam();
    OnKelvo([&] {
        for (const auto& [percent, power] : c.before) UpdateBattery(percent, power);
    });
    // Moves the clock on, since a restart in the same tick would leave the same value and go
    // unseen.
    device.Advance(500);
    const DWORD before = Read(lockTimers).lastActivityTick;
    OnKelvo([&] { UpdateBattery(c.report.first, c.report.second); });
    // A restart is recognised by the activity tick having moved; its exact value does not matter.
    EXPECT_EQ(Read(lockTimers).lastActivityTick != before, c.restarts);
}

// Unplugging at 100 % counts although the level is the same, while a second report of full on
// power does not. A change of level alone, charging or not, leaves the countdown running.
INSTANTIATE_TEST_SUITE_P(Table, BatteryCountdown,
                         ::testing::Values(CountdownCase{"PluggedIn", {{50, 0}}, {50, 1}, true},
                                           CountdownCase{"Unplugged", {{50, 1}}, {50, 0}, true},
                                           CountdownCase{"UnpluggedWhenFull", {{100, 1}}, {100, 0}, true},
                                           CountdownCase{"FullOnPowerAgain", {{100, 1}}, {100, 1}, false},
                                           CountdownCase{"ChargingOn", {{60, 1}}, {61, 1}, false},
                                           CountdownCase{"LevelOnBattery", {{50, 0}}, {49, 0}, false}),
                         [](const ::testing::TestParamInfo<CountdownCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
