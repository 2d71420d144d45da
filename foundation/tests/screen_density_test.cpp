// Density shift and screen capabilities per profile, the rotation query on a
// turned device, and the remapping of arrow keys and tap points between the
// device's and the layout's rotation.
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {
// Checks how lengths, keys and taps are fitted to the screen. The density tests turn a dpi figure
// into the shift that doubles lengths, and read capabilities from devices of two profiles. One
// rotation test turns a device step by step and compares two queries, the second of which also
// logs; the table test sets the rotation globals by hand and needs no device. Those globals,
// scaleShift and the log outlive a test, so each test that changes them resets them before it
// ends.
TEST(Density, ShiftDoublesAt192DpiAndMore)
{
    struct Case {
        int dpi;
        BYTE shift;
    };
    for (Case c : {Case{96, 0}, Case{191, 0}, Case{192, 1}, Case{240, 1}})
        EXPECT_EQ(ScaleShiftForDpi(c.dpi), c.shift) << c.dpi << " dpi";
    const BYTE kept = scaleShift;
    scaleShift = 1;
    EXPECT_EQ(ScaleValue(16), 32);
    // A negative length, such as an offset to the left, must double as well and keep its sign.
    EXPECT_EQ(ScaleValue(-3), -6);
    scaleShift = 0;
    EXPECT_EQ(ScaleValue(16), 16);
    scaleShift = kept;
}

TEST(Density, ScreenCapabilitiesFollowTheProfile)
{
    struct Case {
        const char* profile;
        int dpi, width;
    };
    for (Case c : {Case{"qvga", 96, 240}, Case{"wvga", 192, 480}}) {
        // Each profile gets a device of its own, which ends with the loop's pass before the next
        // one starts.
        fixture::Device device(fixture::OnProfile(c.profile));
        device.UseDriver();
        EXPECT_EQ(GetScreenDeviceCaps(LOGPIXELSX), c.dpi) << c.profile;
        EXPECT_EQ(GetScreenDeviceCaps(HORZRES), c.width) << c.profile;
    }
}

// GetScreenDpi keeps the first answer for the life of the process, so only
// this test asks it, on the default profile.
TEST(Density, ScreenDpiOfTheDefaultProfile)
{
    fixture::Device device;
    device.UseDriver();
    EXPECT_EQ(GetScreenDpi(), 192);
    EXPECT_EQ(ScaleShiftForDpi(GetScreenDpi()), 1);
}

std::u16string ReadLog(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // the declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

TEST(Rotation, QueryFollowsTheDeviceAndLogsTheAngle)
{
    fixture::Device device(fixture::OnProfile("qvga"));
    device.Control({"clock", "set", "2024-05-06T07:08:09"});
    device.UseDriver();
    mainLog = LogFile(u"rotation.log", LogColumns::TimeOnly);
    struct Case {
        const char* degrees;
        ScreenRotation code;
    };
    // The unturned position comes last, so that its code has to come from a device turned back and
    // not from a value nobody changed.
    for (Case c : {Case{"90", ScreenRotation90}, Case{"180", ScreenRotation180}, Case{"270", ScreenRotation270},
                   Case{"0", ScreenRotation0}}) {
        device.Control({"rotate", c.degrees});
        device.UseDriver();
        EXPECT_EQ(GfxQueryRotation(), c.code) << c.degrees;
        // Only GetDisplayRotation's call at 270 degrees may log. The log is open for all four
        // turns, so the single line Angle=4 shows both the code for 270 and that logEnabled is
        // obeyed.
        logEnabled = c.code == ScreenRotation270;  // one line only
        EXPECT_EQ(GetDisplayRotation(), c.code) << c.degrees;
        logEnabled = 0;
    }
    mainLog = LogFile();
    EXPECT_EQ(ReadLog(device.root() + "/Windows/rotation.log"), u"07:08:09 \tAngle=4\r\n07:08:09 \tquit\r\n");
}

struct TurnCase {
    const char* name;
    ScreenRotation device, layout;
    UINT keyIn, keyOut;
    POINT tapIn, tapOut;  // on a 240 x 320 layout
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class Remap : public ::testing::TestWithParam<TurnCase> {
protected:
    void SetUp() override
    {
        // RemapArrowKey and RemapPoint take only the key or the point; the rotations and the
        // layout's size reach them through these globals.
        deviceRotation = GetParam().device;
        layoutRotation = GetParam().layout;
        screenWidth = 240;
        screenHeight = 320;
    }
    void TearDown() override
    {
        deviceRotation = layoutRotation = ScreenRotation0;
        screenWidth = screenHeight = 0;
    }
};

TEST_P(Remap, KeysAndPointsTurnToTheLayout)
{
    const TurnCase& c = GetParam();
    UINT key = c.keyIn;
    RemapArrowKey(key);
    EXPECT_EQ(key, c.keyOut);
    int x = c.tapIn.x, y = c.tapIn.y;
    RemapPoint(x, y);
    EXPECT_EQ(x, c.tapOut.x);
    EXPECT_EQ(y, c.tapOut.y);
}

// What counts is the difference between the two rotations, so 270 to 0 turns a point as 0 to 90
// does. That quarter gives x = 240 - y and y = x: (10, 20) becomes (220, 10). The opposite quarter
// gives x = y and y = 320 - x, hence (20, 310), and a half turn mirrors both, hence (230, 300).
// The arrows run from 0x25 to 0x28 as left, up, right, down and step round in a ring, so down
// wraps to left. The codes just outside, 0x24 and 0x29, must stay.
INSTANTIATE_TEST_SUITE_P(
    Rotation, Remap,
    ::testing::Values(
        TurnCase{"Same", ScreenRotation0, ScreenRotation0, VK_LEFT, VK_LEFT, {10, 20}, {10, 20}},
        TurnCase{"QuarterLeftBecomesUp", ScreenRotation0, ScreenRotation90, VK_LEFT, VK_UP, {10, 20}, {220, 10}},
        TurnCase{"QuarterDownBecomesLeft", ScreenRotation0, ScreenRotation90, VK_DOWN, VK_LEFT, {0, 0}, {240, 0}},
        TurnCase{"HalfLeftBecomesRight", ScreenRotation180, ScreenRotation0, VK_LEFT, VK_RIGHT, {10, 20}, {230, 300}},
        TurnCase{"BothHalfStay", ScreenRotation180, ScreenRotation180, VK_LEFT, VK_LEFT, {10, 20}, {10, 20}},
        TurnCase{"MinusTwoIsTwo", ScreenRotation270, ScreenRotation90, VK_UP, VK_DOWN, {10, 20}, {230, 300}},
        TurnCase{"BackAQuarter", ScreenRotation90, ScreenRotation0, VK_UP, VK_LEFT, {10, 20}, {20, 310}},
        TurnCase{"ThreeQuarters", ScreenRotation0, ScreenRotation270, VK_RIGHT, VK_UP, {10, 20}, {20, 310}},
        TurnCase{"OtherKeyQuarter", ScreenRotation0, ScreenRotation90, VK_RETURN, VK_RETURN, {5, 5}, {235, 5}},
        TurnCase{"KeyBelowTheArrows", ScreenRotation90, ScreenRotation270, 0x24, 0x24, {0, 0}, {240, 320}},
        TurnCase{"KeyAboveTheArrows", ScreenRotation270, ScreenRotation0, 0x29, 0x29, {0, 0}, {240, 0}}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
