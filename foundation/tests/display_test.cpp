// The display object: layout mapping per rotation, presenting into packed and
// padded screen memory, suspend and resume, set-up failures.
#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"
#include "foundation/tests/gfx_fixture.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// One case of the table below: a screen size and rotation with the layout they must give. Sizes
// are in pixels, steps in bytes, and a 565 pixel takes 2 bytes. At 90 degrees a 240 x 320 screen
// has a 320 x 240 layout: one pixel right in the layout is one physical row up, so xStep is -(240
// * 2) = -480, and one layout row down is one physical pixel right, so yStep is 2.
struct RotationCase {
    const char* name;
    LONG width, height;
    ScreenRotation code;
    LONG layoutWidth, layoutHeight;
    LONG xStep, yStep;  // bytes
    POINT origin;       // physical pixel of layout (0, 0)
    POINT farCorner;    // physical pixel of the last layout pixel
};

// gtest finds this overload by argument type and prints the case name in a failure message instead
// of the raw bytes of the struct.
void PrintTo(const RotationCase& c, std::ostream* out) { *out << c.name; }

class RotationTable : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationTable, LayoutMapsOntoThePhysicalBuffer)
{
    const RotationCase& c = GetParam();
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, c.width, c.height, GfxFormat565, c.code));
    GfxDisplay& d = screen.display;
    EXPECT_EQ(d.layoutWidth, c.layoutWidth);
    EXPECT_EQ(d.layoutHeight, c.layoutHeight);
    EXPECT_EQ(d.layoutXStep, c.xStep);
    EXPECT_EQ(d.layoutYStep, c.yStep);
    EXPECT_EQ(d.axesSwapped, c.code == ScreenRotation90 || c.code == ScreenRotation270);
    // Addresses are compared, not pixel values, so the contents of the buffer have no bearing
    // here.
    EXPECT_EQ(d.layoutOrigin, &PhysicalPixel(d, c.origin.x, c.origin.y));
    // The steps count bytes and can be negative, so the walk uses a byte pointer and signed,
    // pointer-wide products. For Qvga90 it starts at (0, 319), goes 319 * -480 bytes, which is 319
    // rows up, then 239 * 2 bytes right, and must end on (239, 0).
    const BYTE* last = reinterpret_cast<const BYTE*>(d.layoutOrigin) +
                       static_cast<std::ptrdiff_t>(c.layoutWidth - 1) * d.layoutXStep +
                       static_cast<std::ptrdiff_t>(c.layoutHeight - 1) * d.layoutYStep;
    EXPECT_EQ(reinterpret_cast<const WORD*>(last), &PhysicalPixel(d, c.farCorner.x, c.farCorner.y));
    // The corners do not depend on the rotation in force. Each is the pixel where the layout of
    // the rotation in its name has its origin: top right for 270, bottom left for 90, bottom right
    // for 180.
    EXPECT_EQ(d.corner270, &PhysicalPixel(d, c.width - 1, 0));
    EXPECT_EQ(d.corner90, &PhysicalPixel(d, 0, c.height - 1));
    EXPECT_EQ(d.corner180, &PhysicalPixel(d, c.width - 1, c.height - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Display, RotationTable,
    ::testing::Values(RotationCase{"Qvga0", 240, 320, ScreenRotation0, 240, 320, 2, 480, {0, 0}, {239, 319}},
                      RotationCase{"Qvga90", 240, 320, ScreenRotation90, 320, 240, -480, 2, {0, 319}, {239, 0}},
                      RotationCase{"Qvga180", 240, 320, ScreenRotation180, 240, 320, -2, -480, {239, 319}, {0, 0}},
                      RotationCase{"Qvga270", 240, 320, ScreenRotation270, 320, 240, 480, -2, {239, 0}, {0, 319}},
                      RotationCase{"Vga0", 480, 640, ScreenRotation0, 480, 640, 2, 960, {0, 0}, {479, 639}},
                      RotationCase{"Vga90", 480, 640, ScreenRotation90, 640, 480, -960, 2, {0, 639}, {479, 0}},
                      RotationCase{"Vga180", 480, 640, ScreenRotation180, 480, 640, -2, -960, {479, 639}, {0, 0}},
                      RotationCase{"Vga270", 480, 640, ScreenRotation270, 640, 480, 960, -2, {479, 0}, {0, 639}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Display, RotationCodeKeepsTheLayout)
{
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, 240, 320, GfxFormat565, ScreenRotation0));
    GfxDisplay& d = screen.display;
    // The new code changes rotation and axesSwapped, while size, origin and steps stay those of
    // rotation 0. So axesSwapped can be 1 with a layout that is still 240 x 320, and neither may
    // be derived from the other.
    d.SetRotationCode(ScreenRotation90);
    EXPECT_EQ(d.rotation, ScreenRotation90);
    EXPECT_EQ(d.axesSwapped, 1);
    EXPECT_EQ(d.layoutWidth, 240);
    EXPECT_EQ(d.layoutHeight, 320);
    EXPECT_EQ(d.layoutOrigin, d.backBuffer);
    EXPECT_EQ(d.layoutXStep, 2);

    // Drawing still lands where the kept layout says.
    GfxImage image;
    // The fill byte 0x11 lands in both halves of a pixel, hence 0x1111. A 3 x 2 image at (5, 7)
    // covers x 5 to 7 and y 7 to 8, so (7, 8) is its last pixel and (8, 8) lies just past it.
    ASSERT_TRUE(image.CreateBlank(d, 3, 2, 0x11, false, 0));
    EXPECT_EQ(image.DrawPart(d, 5, 7, 0, 0, 0, 0, DrawCopy, 32), 1);
    EXPECT_EQ(PhysicalPixel(d, 5, 7), 0x1111);
    EXPECT_EQ(PhysicalPixel(d, 7, 8), 0x1111);
    EXPECT_EQ(PhysicalPixel(d, 8, 8), 0);
}

void FillPattern(GfxDisplay& d)
{
    // 7 is odd, so the values repeat only after 65536 pixels, and a shifted or swapped row shows
    // up in a comparison.
    for (LONG i = 0; i < d.pixelCount; ++i) d.backBuffer[i] = static_cast<WORD>(i * 7 + 3);
}

TEST(Display, PresentCopiesIntoPackedScreenMemory)
{
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, 24, 16, GfxFormat565, ScreenRotation90));
    FillPattern(screen.display);
    EXPECT_EQ(screen.display.Present(), 1);
    // Present does not rotate: even at rotation 90 the screen gets the back buffer in physical
    // order, byte for byte.
    EXPECT_EQ(std::memcmp(screen.frame.data(), screen.display.backBuffer, screen.frame.size()), 0);
}

TEST(Display, PresentServesAPaddedPitchRowByRow)
{
    MemoryScreen screen;
    // The pitch is 2 * 24 + 20 = 68 bytes, so screen row 1 starts at byte 68 while back buffer row
    // 1 starts at byte 48. One straight copy would put it in the wrong place.
    const LONG width = 24, height = 16, pitch = 2 * width + 20;
    ASSERT_TRUE(SetUpMemoryScreen(screen, width, height, GfxFormat565, ScreenRotation0, pitch));
    // The marker byte makes any write into the 20 padding bytes of a row visible.
    std::memset(screen.frame.data(), 0xAB, screen.frame.size());
    FillPattern(screen.display);
    EXPECT_EQ(screen.display.Present(), 1);
    for (LONG row = 0; row < height; ++row) {
        const BYTE* line = screen.frame.data() + row * pitch;
        EXPECT_EQ(std::memcmp(line, screen.display.backBuffer + row * width, 2 * width), 0) << "row " << row;
        for (LONG pad = 2 * width; pad < pitch; ++pad) ASSERT_EQ(line[pad], 0xAB) << "row " << row;
    }
}

TEST(Display, SuspendedDisplayRefusesFrames)
{
    fixture::Device device;  // suspend and resume switch the all-keys routing
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, 8, 8, GfxFormat565, ScreenRotation0));
    GfxDisplay& d = screen.display;
    FillPattern(d);
    EXPECT_EQ(d.Suspend(), 1);
    EXPECT_TRUE(d.IsSuspended());
    EXPECT_EQ(d.BeginDraw(), 0);
    EXPECT_EQ(d.EndDraw(), 0);
    EXPECT_EQ(d.Present(), 0);
    EXPECT_EQ(d.lastError, GfxErrorSuspended);
    // Byte 2 is the low half of pixel 1, which the pattern sets to 10, so a copy would make it
    // non-zero. Byte 1 would be 0 either way.
    EXPECT_EQ(screen.frame[2], 0) << "a refused present wrote the screen";
    EXPECT_EQ(d.Resume(), 1);
    EXPECT_EQ(d.BeginDraw(), 1);
    EXPECT_EQ(d.Present(), 1);
    EXPECT_EQ(std::memcmp(screen.frame.data(), d.backBuffer, screen.frame.size()), 0);
}

TEST(Display, FreedBuffersDrawNothing)
{
    fixture::Device device;  // the fade reads the device clock
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, 8, 8, GfxFormat565, ScreenRotation90));
    GfxDisplay& d = screen.display;
    d.FreeBuffers();
    EXPECT_EQ(d.backBuffer, nullptr);
    EXPECT_EQ(d.frameBuffer, nullptr);
    EXPECT_EQ(d.corner270, nullptr);
    EXPECT_EQ(d.corner90, nullptr);
    EXPECT_EQ(d.Present(), 0);
    GfxImage image;
    ASSERT_TRUE(image.CreateBlank(d, 4, 4, 0x22, false, 0));
    EXPECT_EQ(image.DrawPart(d, 0, 0, 0, 0, 0, 0, DrawCopy, 32), 0);
    // Clear reports success even with no buffer to clear, unlike Present and DrawPart. The fade
    // after it only has to return.
    EXPECT_EQ(d.Clear(0), 1);
    d.FadeOut(40);
}

TEST(Display, BackBufferSizeOutOfRangeFails)
{
    struct Case {
        LONG width, height;
    };
    // Zero, negative and too large: 70000 * 70000 is 4,900,000,000 pixels, more than a signed
    // 32-bit count can hold. A failed call must leave the pointer null.
    for (Case c : {Case{0, 320}, Case{-240, 320}, Case{70000, 70000}}) {
        GfxDisplay d;
        d.physicalWidth = c.width;
        d.physicalHeight = c.height;
        EXPECT_EQ(d.AllocateBackBuffer(), 0) << c.width << " x " << c.height;
        EXPECT_EQ(d.lastError, GfxErrorBackBuffer);
        EXPECT_EQ(d.backBuffer, nullptr);
    }
}

TEST(Display, ScreenSizeIsThePhysicalSize)
{
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, 240, 320, GfxFormat555, ScreenRotation90));
    // At rotation 90 the layout is 320 x 240, but the size returned here stays 240 x 320.
    SIZE size = screen.display.GetScreenSize();
    EXPECT_EQ(size.cx, 240);
    EXPECT_EQ(size.cy, 320);
    EXPECT_EQ(screen.display.GetMode(), DisplayModeRawBuffer);
    EXPECT_EQ(screen.display.pixelFormatId, 0x21005u);
    EXPECT_EQ(screen.display.formatFlag, 64);
}
}  // namespace
