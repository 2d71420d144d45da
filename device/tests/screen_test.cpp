// The device's screen: profile specs and their options, the screenshot
// writer's pixel conversion and turn of the panel, and the screen commands of the real
// `kelvo-device` (status, rotate, display, screenshot) end to end.
#include "device/server/profile.h"
#include "device/server/screen.h"
#include "device/tests/device_command.h"
#include "platform/tests/screenshot_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// ---- profile specs --------------------------------------------------------------

struct SpecCase {
    const char* name;
    const char* spec;
    // When false, the test checks the failure and returns, so such rows leave the members below at
    // zero.
    bool ok;
    int width, height, dpi;
    unsigned format;
    bool directDraw, rawFrameBuffer, reversed;
    std::u16string oem;
};

class ProfileSpec : public testing::TestWithParam<SpecCase> {};

// Runs one spec through ParseProfile, IsKnownProfile and ProfileNamed. The first two must agree on
// whether it is valid; the third has no way to fail and is checked for its fallback.
TEST_P(ProfileSpec, ReadsTheBaseAndItsOptions)
{
    const SpecCase& c = GetParam();
    dev::DeviceProfile p;
    std::string error;
    ASSERT_EQ(dev::ParseProfile(c.spec, p, error), c.ok) << error;
    EXPECT_EQ(dev::IsKnownProfile(c.spec), c.ok);
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(dev::ProfileNamed(c.spec).base, "vga");  // falls back to the default
        return;
    }
    // The name is the whole spec, options included, not just the base.
    EXPECT_EQ(p.name, c.spec);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.dpi, c.dpi);
    EXPECT_EQ(p.pixelFormat, c.format);
    EXPECT_EQ(p.hasDirectDraw, c.directDraw);
    // A profile without DirectDraw must also list libraries as missing, and one with it must list
    // none.
    EXPECT_EQ(!p.missingLibraries.empty(), !c.directDraw);
    EXPECT_EQ(p.hasRawFrameBuffer, c.rawFrameBuffer);
    EXPECT_EQ(p.surfaceLayout == dev::SurfaceLayout::Reversed, c.reversed);
    EXPECT_EQ(p.oemInfo, c.oem);
    EXPECT_EQ(p.osMajor, 5u);
    EXPECT_EQ(p.osMinor, 2u);
}

// Options follow the base, separated by commas, except that oem= takes the rest of the spec,
// commas included. In the OemTakesTheRest row the final 555 is therefore part of the text and the
// format stays 565. A trailing comma counts as an empty option and fails.
INSTANTIATE_TEST_SUITE_P(
    Screen, ProfileSpec,
    testing::Values(SpecCase{"Qvga", "qvga", true, 240, 320, 96, 565, true, true, false, u"Kelvo Phone"},
                    SpecCase{"Vga", "vga", true, 480, 640, 192, 565, true, true, false, u"Kelvo Phone"},
                    SpecCase{"Wvga", "wvga", true, 480, 800, 192, 565, true, true, false, u"Kelvo Phone"},
                    SpecCase{"Options", "qvga,555,no-ddraw,no-rawfb,pitch=reversed", true, 240, 320, 96, 555, false,
                             false, true, u"Kelvo Phone"},
                    SpecCase{"OemTakesTheRest", "wvga,oem=Palm Treo 800w, rev 2,555", true, 480, 800, 192, 565, true,
                             true, false, u"Palm Treo 800w, rev 2,555"},
                    SpecCase{"UnknownBase", "hvga", false}, SpecCase{"UnknownOption", "vga,888", false},
                    SpecCase{"EmptyOem", "vga,oem=", false}, SpecCase{"EmptyOption", "vga,", false}),
    [](const testing::TestParamInfo<SpecCase>& info) { return info.param.name; });

// ---- the screenshot writer --------------------------------------------------------

// A frame buffer in memory, laid out as the device lays it: the panel's
// rows whatever the rotation.
struct Frame {
    // Owns the bytes that header points into. The block is zeroed when it is made, so pixels that
    // were not set are black.
    std::unique_ptr<uint8_t[]> memory;
    FramebufferHeader* header;
    // pitch is a row's length in bytes and may exceed the 2 * width that its pixels need.
    Frame(uint32_t width, uint32_t height, uint32_t pitch, uint32_t format)
        : memory(new uint8_t[FramebufferHeader::kPixelsOffset + pitch * height]())
    {
        header = new (memory.get()) FramebufferHeader{};
        header->width = width;
        header->height = height;
        header->pitch = pitch;
        header->format = format;
        // A display that is off gives a black screenshot, so a frame starts with it on.
        header->displayOn.store(1);
    }
    void Set(uint32_t x, uint32_t y, uint16_t pixel)
    {
        // With a pitch of 12, pixel (2, 1) starts at byte 12 + 4 = 16. x and y must lie inside the
        // frame.
        uint8_t* at = FramebufferPixels(header) + y * header->pitch + 2 * x;
        // The low byte goes first, whatever the byte order of the host.
        at[0] = static_cast<uint8_t>(pixel);
        at[1] = static_cast<uint8_t>(pixel >> 8);
    }
};

struct PixelCase {
    const char* name;
    uint32_t format;
    uint16_t pixel;
    uint32_t rgb;
};

class ScreenshotPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(ScreenshotPixels, ConvertsToFullRangeRgb)
{
    const PixelCase& c = GetParam();
    Frame frame(4, 3, 12, c.format);  // rows padded past the pixels
    frame.Set(2, 1, c.pixel);
    std::string file = testing::TempDir() + "/pixels-" + c.name + ".png", error;
    ASSERT_TRUE(dev::WriteScreenshot(*frame.header, file, error)) << error;
    shot::Image image = shot::Read(file);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 3);
    // Catches a wrong row length: stepping by 8 bytes, the width of the pixels alone, would put
    // byte 16 at (0, 2) and leave (2, 1) dark.
    EXPECT_EQ(image.At(2, 1), c.rgb);
    EXPECT_EQ(image.At(1, 1), 0u);
    EXPECT_EQ(image.At(2, 2), 0u);
    // The same frame again with just the display turned off; the second picture overwrites the
    // first file.
    frame.header->displayOn.store(0);
    ASSERT_TRUE(dev::WriteScreenshot(*frame.header, file, error));
    EXPECT_EQ(shot::Read(file).At(2, 1), 0u) << "a display that is off is black";
    std::filesystem::remove(file);
}

// Widening to 8 bits repeats a channel's high bits in its low ones: 0x8410 holds 16, 32 and 16,
// which become 132, 130 and 132, or 0x848284. Shifting alone would turn white into 0xF8FCF8.
INSTANTIATE_TEST_SUITE_P(
    Screen, ScreenshotPixels,
    testing::Values(PixelCase{"White565", 565, 0xFFFF, 0xFFFFFF}, PixelCase{"Red565", 565, 0xF800, 0xFF0000},
                    PixelCase{"Green565", 565, 0x07E0, 0x00FF00}, PixelCase{"Blue565", 565, 0x001F, 0x0000FF},
                    PixelCase{"Grey565", 565, 0x8410, 0x848284}, PixelCase{"White555", 555, 0x7FFF, 0xFFFFFF},
                    PixelCase{"Green555", 555, 0x03E0, 0x00FF00}, PixelCase{"Red555", 555, 0x7C00, 0xFF0000}),
    [](const testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

// The panel's memory turned as the user sees it: a 4 x 3 panel with padded
// rows, one pixel lit at panel (3, 0).
struct TurnCase {
    const char* name;
    // The turn is clockwise: at 90 the panel's (x, y) shows at (height - 1 - y, x), so (3, 0) on
    // the 4 x 3 panel lands at (2, 3) in a 3 x 4 picture.
    uint32_t degrees;
    int width, height;  // of the screenshot
    int x, y;           // where the lit pixel shows
};

class ScreenshotTurns : public testing::TestWithParam<TurnCase> {};

TEST_P(ScreenshotTurns, ShowsThePanelTurned)
{
    const TurnCase& c = GetParam();
    Frame frame(4, 3, 12, 565);
    frame.Set(3, 0, 0xFFFF);
    // Only the header's rotation changes; the memory keeps the panel's layout, and the turning is
    // left to WriteScreenshot.
    frame.header->rotation.store(c.degrees);
    std::string file = testing::TempDir() + "/turns-" + c.name + ".png", error;
    ASSERT_TRUE(dev::WriteScreenshot(*frame.header, file, error)) << error;
    shot::Image image = shot::Read(file);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    // Looks at each pixel, so a second lit one left elsewhere fails too.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            EXPECT_EQ(image.At(x, y), x == c.x && y == c.y ? 0xFFFFFFu : 0u) << x << "," << y;
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Screen, ScreenshotTurns,
                         testing::Values(TurnCase{"Upright", 0, 4, 3, 3, 0}, TurnCase{"Quarter", 90, 3, 4, 2, 3},
                                         TurnCase{"Half", 180, 4, 3, 0, 2}, TurnCase{"ThreeQuarters", 270, 3, 4, 0, 0}),
                         [](const testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

TEST(Screenshot, FailsClearlyWhereItCannotWrite)
{
    Frame frame(2, 2, 4, 565);
    std::string error;
    EXPECT_FALSE(dev::WriteScreenshot(*frame.header, "/nonexistent-folder/shot.png", error));
    // The message has to name the path, so the user sees which file could not be written.
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos);
}

// ---- the commands, through the real kelvo-device -------------------------------------

class ScreenCommands : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name into this array, so it cannot be a literal. A new
        // root for each test keeps their devices apart.
        char pattern[] = "/tmp/kscreen.XXXXXX";
        root_ = mkdtemp(pattern);
    }
    void TearDown() override
    {
        // The device is stopped before its folder is removed. This runs after a failed start as
        // well, and the result is not looked at.
        Kelvo({"stop"});
        std::filesystem::remove_all(root_);
    }
    // Runs kelvo-device on the test's root from the given folder.
    devicecmd::Result Kelvo(const std::vector<std::string>& args, const std::string& folder = "/tmp")
    {
        return devicecmd::Run(root_, args, folder);
    }
    std::string root_;
};

TEST_F(ScreenCommands, StatusRotateDisplayAndScreenshot)
{
    // ASSERT, since the commands below need a running device. The 555 must show up in the status,
    // which proves that the option got through to the running device.
    ASSERT_EQ(Kelvo({"start", "--profile", "wvga,555", "--clock", "manual"}).exitCode, 0);
    devicecmd::Result status = Kelvo({"status"});
    EXPECT_NE(status.output.find("screen 480x800, rotation 0, format 555\ndisplay on\n"), std::string::npos)
        << status.output;
    EXPECT_NE(status.output.find("shell taskbar shown, sip button shown, start icon shown\nall keys off\n"),
              std::string::npos);

    // A quarter turn swaps the sides, 480x800 to 800x480. The reply, the JSON status, the trace
    // and the desktop window must each tell of it.
    devicecmd::Result rotated = Kelvo({"rotate", "90"});
    EXPECT_EQ(rotated.exitCode, 0);
    EXPECT_EQ(rotated.output, "rotation 90, 800x480\n");
    devicecmd::Result json = Kelvo({"--json", "status"});
    EXPECT_NE(json.output.find("\"screen\": {\"width\": 800, \"height\": 480, \"rotation\": 90, \"format\": 555, "
                               "\"display\": \"on\""),
              std::string::npos)
        << json.output;
    EXPECT_NE(Kelvo({"trace"}).output.find("device note rotate 90"), std::string::npos);
    devicecmd::Result windows = Kelvo({"windows"});
    EXPECT_NE(windows.output.find("DesktopExplorerWindow \"Desktop\" shell.exe visible 0,0-800,480"), std::string::npos)
        << windows.output;

    // A relative file name is the caller's, not the device's.
    std::string shots = root_ + "-shots";
    // The folder lies beside the root, not inside it, so the file lands here only if the caller's
    // folder was used.
    std::filesystem::create_directories(shots);
    devicecmd::Result shot = Kelvo({"screenshot", "turned.png"}, shots);
    ASSERT_EQ(shot.exitCode, 0);
    // The reply gives the full path although the command had a bare file name.
    EXPECT_EQ(shot.output, shots + "/turned.png 800x480\n");
    shot::Image image = shot::Read(shots + "/turned.png");
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(Kelvo({"rotate", "0"}).output, "rotation 0, 480x800\n");
    EXPECT_NE(Kelvo({"windows"}).output.find("DesktopExplorerWindow \"Desktop\" shell.exe visible 0,0-480,800"),
              std::string::npos);

    EXPECT_EQ(Kelvo({"display", "power", "off"}).exitCode, 0);
    EXPECT_NE(Kelvo({"display"}).output.find("display off\n"), std::string::npos);
    EXPECT_NE(Kelvo({"status"}).output.find("display off\n"), std::string::npos);
    // TearDown removes root_ alone, so this folder is removed here.
    std::filesystem::remove_all(shots);
}

TEST_F(ScreenCommands, BadInputFailsWithAMessage)
{
    devicecmd::Result start = Kelvo({"start", "--profile", "vga,hdmi"});
    // A refused start must leave the root usable, as the next start uses the same one.
    EXPECT_NE(start.exitCode, 0);
    EXPECT_NE(start.output.find("unknown profile option hdmi"), std::string::npos) << start.output;
    ASSERT_EQ(Kelvo({"start", "--profile", "qvga", "--clock", "manual"}).exitCode, 0);
    // One row for each kind of mistake: a wrong angle, a missing argument, a word for a number, an
    // unknown state, and a file that cannot be written.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"rotate", "45"},
                                               {"rotate"},
                                               {"rotate", "ninety"},
                                               {"display", "power", "dim"},
                                               {"screenshot"},
                                               {"screenshot", "/nonexistent-folder/x.png"}}) {
        devicecmd::Result run = Kelvo(args);
        EXPECT_NE(run.exitCode, 0) << args[0];
        EXPECT_NE(run.output.find("kelvo-device: "), std::string::npos) << run.output;
    }
    // The device still answers after the refused commands, and the bad rotate requests have not
    // turned it.
    EXPECT_NE(Kelvo({"status"}).output.find("screen 240x320, rotation 0"), std::string::npos);
}

}  // namespace
