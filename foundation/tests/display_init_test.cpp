// Display set-up on the device: the device-model rows, screen memory put into
// the panel's order, both back ends with their fallbacks and formats, the
// results of a set-up that finds no back end, pictures filled, blended and
// presented through either back end (checked on screenshots), the fade, a
// lost surface, suspend, resume and shutdown with the all-keys switch.
#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"
#include "foundation/screen_density.h"
#include "foundation/tests/gfx_fixture.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/tests/device_fixture.h"
#include "platform/tests/screenshot_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {
// ---- device models ----------------------------------------------------------------

struct QuirkCase {
    const char* name;
    const WCHAR* oem;
    // The display mode from the settings and the mode expected once the model table has been
    // applied.
    BYTE modeIn, modeOut;
};

// GoogleTest finds this by argument lookup and prints the name in messages instead of the raw
// bytes of the struct. It has to stay in the namespace of its type.
void PrintTo(const QuirkCase& c, std::ostream* out) { *out << c.name; }

class DeviceModels : public ::testing::TestWithParam<QuirkCase> {};

TEST_P(DeviceModels, FirstRowBeginningTheOemTextWins)
{
    const QuirkCase& c = GetParam();
    EXPECT_EQ(ApplyDeviceModeQuirks(c.oem, c.modeIn), c.modeOut);
}

// The order of the table's rows matters: the i770 text gives mode 2 while other texts beginning
// with the same maker give 1, so the longer row must be tried before the shorter one. A text
// shorter than a row, such as SAMSUN, does not match it and keeps the setting.
INSTANTIATE_TEST_SUITE_P(
    Display, DeviceModels,
    ::testing::Values(
        QuirkCase{"NoRowKeepsTheSetting", u"Kelvo Phone", 2, 2}, QuirkCase{"EmptyTextKeepsTheSetting", u"", 1, 1},
        QuirkCase{"RowIgnoresCaseAndWhatFollows", u"samsung sch-i770 rev 2", 1, 2},
        QuirkCase{"LongerSamsungRowComesFirst", u"SAMSUNG SCH-i770", 1, 2},
        QuirkCase{"LastRowTakesTheRestOfTheMaker", u"SAMSUNG SGH-i900", 2, 1},
        QuirkCase{"LastRowLowerCase", u"samsungx", 3, 1}, QuirkCase{"ShorterThanTheRow", u"SAMSUN", 2, 2},
        QuirkCase{"ThirdRowWhateverTheSetting", u"xda orbit", 2, 1}, QuirkCase{"ThirdRowOverGdi", u"XDA", 3, 1},
        QuirkCase{"FirstRow", u"ELF0100", 2, 1}, QuirkCase{"ThreeLetterRowInALongerName", u"DIAMOND", 2, 1},
        QuirkCase{"TwoLetterRow", u"X1i", 2, 1}, QuirkCase{"KaiserRow", u"Kaiser", 2, 1},
        QuirkCase{"BlackRow", u"BlackJack", 2, 1}, QuirkCase{"TreoForcesDirectDraw", u"Palm Treo 800w", 1, 2},
        QuirkCase{"OtherTreoKeeps", u"Palm Treo 750", 1, 1}, QuirkCase{"AsusForcesDirectDraw", u"ASUS cannes", 1, 2},
        QuirkCase{"PmRow", u"PM300X", 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- screen memory order ----------------------------------------------------------------

struct OrderCase {
    const char* name;
    ScreenMemoryView view;  // first as an offset from a panel at 4096
    bool usable;
    ScreenMemory memory;  // first as an offset likewise
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class MemoryOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(MemoryOrder, FromTheUsersViewToThePanelsRows)
{
    const OrderCase& c = GetParam();
    // An address used for arithmetic only; nothing is read or written through it. The table stores
    // offsets in its pointer fields, and they are added to this base so that views which start at
    // the far end of the panel stay positive.
    BYTE* const panel = reinterpret_cast<BYTE*>(uintptr_t{1} << 20);
    ScreenMemoryView view = c.view;
    view.first = panel + reinterpret_cast<uintptr_t>(c.view.first);
    ScreenMemory memory{};
    ASSERT_EQ(NaturalMemoryOrder(view, memory), c.usable);
    // For a view that cannot be used only the return value counts; the contents of memory are not
    // checked.
    if (!c.usable) return;
    EXPECT_EQ(memory.first - panel, reinterpret_cast<std::ptrdiff_t>(c.memory.first));
    EXPECT_EQ(memory.pitch, c.memory.pitch);
    EXPECT_EQ(memory.width, c.memory.width);
    EXPECT_EQ(memory.height, c.memory.height);
}

// Wraps a byte offset in a pointer so that the table can fill the first field of both structs. For
// a view from the last pixel it is 319 * 480 + 239 * 2 = 153598; with steps of -2 and -480 the
// result must be offset 0 and pitch 480. For the quarter turn, the x step of -480 and the y step
// of 2 show that the sides are swapped, so 320 x 240 becomes 240 x 320.
BYTE* At(std::ptrdiff_t offset) { return reinterpret_cast<BYTE*>(offset); }

// A 240 x 320 panel whose rows are 480 bytes (520 when padded).
INSTANTIATE_TEST_SUITE_P(
    Display, MemoryOrder,
    ::testing::Values(
        OrderCase{"Forward", {At(0), 2, 480, 240, 320}, true, {At(0), 480, 240, 320}},
        OrderCase{"PaddedRows", {At(0), 2, 520, 240, 320}, true, {At(0), 520, 240, 320}},
        OrderCase{"FromTheLastPixel", {At(319 * 480 + 239 * 2), -2, -480, 240, 320}, true, {At(0), 480, 240, 320}},
        OrderCase{
            "FromTheLastPixelPadded", {At(319 * 520 + 239 * 2), -2, -520, 240, 320}, true, {At(0), 520, 240, 320}},
        OrderCase{"QuarterTurnFromBottomLeft", {At(319 * 480), -480, 2, 320, 240}, true, {At(0), 480, 240, 320}},
        OrderCase{"ThreeQuartersFromTopRight", {At(239 * 2), 480, -2, 320, 240}, true, {At(0), 480, 240, 320}},
        OrderCase{"ColumnsForward", {At(0), 480, 2, 320, 240}, true, {At(0), 480, 240, 320}},
        OrderCase{"NoPixelStep", {At(0), 4, 960, 240, 320}, false, {}},
        OrderCase{"RowsOverlap", {At(0), 2, 400, 240, 320}, false, {}},
        OrderCase{"NoSize", {At(0), 2, 480, 0, 320}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Display, SurfacePixelFormats)
{
    struct Case {
        DWORD bits, red, green, blue;
        const GfxPixelFormat* format;
    };
    // Only the two exact mask sets count. Red and blue exchanged, or four bits for each channel,
    // give null, and so do the 565 masks with a bit count of 32, so both the masks and the depth
    // have to be checked.
    for (Case c : {Case{16, 0xF800, 0x07E0, 0x001F, &GfxFormat565}, Case{16, 0x7C00, 0x03E0, 0x001F, &GfxFormat555},
                   Case{16, 0x001F, 0x07E0, 0xF800, nullptr}, Case{16, 0x0F00, 0x00F0, 0x000F, nullptr},
                   Case{32, 0xF800, 0x07E0, 0x001F, nullptr}, Case{24, 0xFF0000, 0x00FF00, 0x0000FF, nullptr}}) {
        DDPIXELFORMAT format{};
        // DirectDraw structures carry their own size, and the flag says that the RGB masks are
        // valid.
        format.dwSize = sizeof format;
        format.dwFlags = DDPF_RGB;
        format.dwRGBBitCount = c.bits;
        format.dwRBitMask = c.red;
        format.dwGBitMask = c.green;
        format.dwBBitMask = c.blue;
        // Compares addresses: the function must return one of the shared format objects, not an
        // equal copy.
        EXPECT_EQ(SurfacePixelFormat(format), c.format) << c.bits << " bits, red " << std::hex << c.red;
    }
}

// ---- set-up on the device ---------------------------------------------------------------

struct SetUpCase {
    const char* name;
    const char* profile;
    // The mode passed to Init and the mode it must report back after model rows, defaults and
    // fallbacks.
    BYTE modeIn, modeOut;
    const GfxPixelFormat* format;
    // Byte steps for one pixel right and one pixel down in the user's view, as the back end
    // reports them. They change with the rotation and with a reversed surface.
    LONG backEndXStride, backEndYStride;
    const char* degrees = "0";  // the device turned before the set-up
};

// Turns the text of the rotate command into the display's value. Text other than the three turns
// counts as upright.
ScreenRotation RotationOf(const std::string& degrees)
{
    if (degrees == "90") return ScreenRotation90;
    if (degrees == "180") return ScreenRotation180;
    if (degrees == "270") return ScreenRotation270;
    return ScreenRotation0;
}

void PrintTo(const SetUpCase& c, std::ostream* out) { *out << c.name; }

class DisplaySetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(DisplaySetUp, FindsTheBackEndAndTheScreenMemory)
{
    const SetUpCase& c = GetParam();
    fixture::Device device(fixture::OnProfile(c.profile));
    // The turn comes before the program starts, so Init has to find the rotation by itself and is
    // not told of a change.
    device.Control({"rotate", c.degrees});
    fixture::Program& kelvo = device.Start("kelvo");
    GfxDisplay display;
    BYTE mode = c.modeIn;
    int result = 0;
    // Init runs through the program that owns the window. The result starts at 0, so a call that
    // never ran cannot pass as success, and mode is handed in as a variable because Init writes
    // the mode it settled on into it.
    kelvo.Run([&] { result = display.Init(kelvo.window(), mode); });
    ASSERT_EQ(result, 1);
    EXPECT_EQ(mode, c.modeOut);
    EXPECT_EQ(display.GetMode(), c.modeOut);
    EXPECT_EQ(display.window, kelvo.window());

    device.UseDriver();
    FramebufferHeader* screen = display::Framebuffer();
    // Whatever corner and direction the back end starts from, the display must end up with the
    // panel's first pixel and a positive pitch. The expected values come from the frame buffer's
    // own header.
    EXPECT_EQ(display.frameBuffer, FramebufferPixels(screen));
    EXPECT_EQ(display.frameBufferPitch, static_cast<LONG>(screen->pitch));
    EXPECT_EQ(display.physicalWidth, static_cast<LONG>(screen->width));
    EXPECT_EQ(display.physicalHeight, static_cast<LONG>(screen->height));
    // At a quarter turn on qvga these are -480 and 2: one pixel right for the user is one panel
    // row up, and one pixel down is one panel column right.
    EXPECT_EQ(display.backEndXStride, c.backEndXStride);
    EXPECT_EQ(display.backEndYStride, c.backEndYStride);
    EXPECT_EQ(display.bitsPerPixel, 16);
    // The back buffer is always packed in panel order, so its strides depend on the panel width
    // alone and not on the turn, the padding or the back end.
    EXPECT_EQ(display.xStride, 2);
    EXPECT_EQ(display.yStride, 2 * display.physicalWidth);
    EXPECT_EQ(display.pixelCount, display.physicalWidth * display.physicalHeight);
    EXPECT_EQ(display.pixelFormatId, c.format->pixelFormatId);
    EXPECT_EQ(display.redShift, c.format->redShift);
    EXPECT_EQ(display.blendMask, c.format->blendMask);
    // The back buffer holds the panel; the layout is the screen as turned.
    const ScreenRotation rotation = RotationOf(c.degrees);
    EXPECT_EQ(display.rotation, rotation);
    EXPECT_EQ(display.layoutWidth, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(display.layoutHeight, GetSystemMetrics(SM_CYSCREEN));
    // The layout's corner lies elsewhere in the back buffer for each rotation. Comparing addresses
    // shows that the display and the rotation formulas agree on it.
    const POINT origin = LayoutToPhysical(0, 0, rotation, display.physicalWidth, display.physicalHeight);
    EXPECT_EQ(display.layoutOrigin, &PhysicalPixel(display, origin.x, origin.y));
    // The DirectDraw object may exist only when that back end was the one chosen, so a fallback to
    // raw memory must have let go of it.
    EXPECT_EQ(display.directDraw != nullptr, c.modeOut == DisplayModeDirectDraw);
    EXPECT_NE(device.Control({"status"}).find("all keys on (kelvo.exe)"), std::string::npos);

    // Shutdown has to clear every pointer checked below and hand the keys back to the system; the
    // status text shows the latter from outside the program.
    kelvo.Run([&] { EXPECT_EQ(display.Shutdown(), 1); });
    EXPECT_EQ(display.backBuffer, nullptr);
    EXPECT_EQ(display.directDraw, nullptr);
    EXPECT_EQ(display.primarySurface, nullptr);
    EXPECT_EQ(display.directDrawLibrary, nullptr);
    EXPECT_NE(device.Control({"status"}).find("all keys off"), std::string::npos);
}

// Some rows combine two effects. A reversed vga surface turned by 90 degrees gives 960 and -2, the
// upright turn's -960 and 2 negated, and reversed with a half turn cancels out to 2 and 480. When
// a model row forces DirectDraw on a device without it, the set-up returns to mode 1.
INSTANTIATE_TEST_SUITE_P(
    Display, DisplaySetUp,
    ::testing::Values(
        SetUpCase{"RawFrameBuffer", "qvga", 1, 1, &GfxFormat565, 2, 480},
        SetUpCase{"DirectDraw", "qvga", 2, 2, &GfxFormat565, 2, 480},
        SetUpCase{"GdiRunsAsDirectDraw", "vga", 3, 2, &GfxFormat565, 2, 960},
        SetUpCase{"NoModeRunsAsTheDefault", "qvga", 0, 2, &GfxFormat565, 2, 480},
        SetUpCase{"UnknownModeRunsAsTheDefault", "vga", 7, 2, &GfxFormat565, 2, 960},
        SetUpCase{"UnknownModeFallsBackToRaw", "qvga,no-ddraw", 7, 1, &GfxFormat565, 2, 480},
        SetUpCase{"NoDirectDrawFallsBackToRaw", "qvga,no-ddraw", 2, 1, &GfxFormat565, 2, 480},
        SetUpCase{"NoEscapeFallsBackToDirectDraw", "vga,no-rawfb", 1, 2, &GfxFormat565, 2, 960},
        SetUpCase{"Raw555", "qvga,555", 1, 1, &GfxFormat555, 2, 480},
        SetUpCase{"DirectDrawSurfaceIn555", "wvga,555", 2, 2, &GfxFormat555, 2, 960},
        SetUpCase{"DirectDrawFromTheLastPixel", "vga,pitch=reversed", 2, 2, &GfxFormat565, -2, -960},
        SetUpCase{"ModelForcesDirectDraw", "qvga,oem=SAMSUNG SCH-i770 rev B", 1, 2, &GfxFormat565, 2, 480},
        SetUpCase{"ModelForcesRaw", "qvga,oem=samsung SGH", 2, 1, &GfxFormat565, 2, 480},
        SetUpCase{"ForcedDirectDrawMissing", "qvga,no-ddraw,oem=Palm Treo 800w", 1, 1, &GfxFormat565, 2, 480},
        SetUpCase{"RawQuarterTurn", "qvga", 1, 1, &GfxFormat565, -480, 2, "90"},
        SetUpCase{"RawHalfTurn", "wvga", 1, 1, &GfxFormat565, -2, -960, "180"},
        SetUpCase{"RawThreeQuarters", "vga,555", 1, 1, &GfxFormat555, 960, -2, "270"},
        SetUpCase{"DirectDrawQuarterTurn", "vga", 2, 2, &GfxFormat565, -960, 2, "90"},
        SetUpCase{"DirectDrawThreeQuarters", "qvga", 2, 2, &GfxFormat565, 480, -2, "270"},
        SetUpCase{"DirectDrawFromTheLastPixelTurned", "vga,pitch=reversed", 2, 2, &GfxFormat565, 960, -2, "90"},
        SetUpCase{"DirectDrawFromTheLastPixelHalfTurn", "qvga,pitch=reversed", 2, 2, &GfxFormat565, 2, 480, "180"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplaySetUpFails, NoBackEndIsNeverASuccess)
{
    struct Case {
        const char* profile;
        BYTE modeIn, modeOut;
    };
    // With both back ends gone the reported mode is still the one that was tried first: raw stays
    // 1, while 3 and 7 become DirectDraw's 2.
    for (Case c : {Case{"qvga,no-ddraw,no-rawfb", 1, 1}, Case{"qvga,no-ddraw,no-rawfb", 3, 2},
                   Case{"qvga,no-ddraw,no-rawfb", 7, 2}}) {
        fixture::Device device(fixture::OnProfile(c.profile));
        fixture::Program& kelvo = device.Start("kelvo");
        GfxDisplay display;
        BYTE mode = c.modeIn;
        // Starts at 1, the success value, so that an Init which never ran fails the test.
        int result = 1;
        kelvo.Run([&] {
            SetLastError(ERROR_SUCCESS);  // nothing of the set-up may read as 1 or 0
            result = display.Init(kelvo.window(), mode);
        });
        EXPECT_NE(result, 1) << c.profile << " mode " << int{c.modeIn};
        EXPECT_NE(result, 0) << c.profile << " mode " << int{c.modeIn};
        EXPECT_EQ(display.lastError, GfxErrorNoBackEnd);
        EXPECT_EQ(mode, c.modeOut);
        // A failed set-up must leave nothing behind: no back buffer and no loaded library.
        EXPECT_EQ(display.backBuffer, nullptr);
        EXPECT_EQ(display.directDrawLibrary, nullptr) << "a failed DirectDraw stays loaded";
    }
}

// ---- pictures on the screen ----------------------------------------------------------------

// The colour a screenshot shows for a native pixel.
uint32_t Shown(WORD pixel, const GfxPixelFormat& format)
{
    // Widens each channel to eight bits by repeating its top bits at the bottom, so full stays
    // full and zero stays zero: 31 becomes 248 | 7 = 255, and 15 becomes 120 | 3 = 123.
    const Channels c = Split(pixel, format);
    const int greenBits = GreenBits(format);
    const uint32_t r = static_cast<uint32_t>(c.red << 3 | c.red >> 2);
    // Green has six bits in 565 and five in 555, so the shifts differ: 63 becomes 252 | 3 = 255 in
    // the first, and 31 becomes 255 in the second.
    const uint32_t g = greenBits == 6 ? static_cast<uint32_t>(c.green << 2 | c.green >> 4)
                                      : static_cast<uint32_t>(c.green << 3 | c.green >> 2);
    const uint32_t b = static_cast<uint32_t>(c.blue << 3 | c.blue >> 2);
    return r << 16 | g << 8 | b;
}

class ScreenPicture : public ::testing::TestWithParam<SetUpCase> {
protected:
    // Sets the display up on the program's thread; false when it failed.
    bool Open(const SetUpCase& c)
    {
        // A new device for each test, turned before the program starts, so that the display sees
        // the rotation during its set-up.
        device = std::make_unique<fixture::Device>(fixture::OnProfile(c.profile));
        device->Control({"rotate", c.degrees});
        kelvo = &device->Start("kelvo");
        BYTE mode = c.modeIn;
        int result = 0;
        kelvo->Run([&] { result = display.Init(kelvo->window(), mode); });
        // Ending in another mode counts as failure too. Otherwise a silent fallback would let a
        // DirectDraw case pass on the raw back end.
        return result == 1 && mode == c.modeOut;
    }
    void TearDown() override
    {
        // Shuts down through the program while the device still exists. The pointer is null when
        // Open was not reached, and then there is nothing to release.
        if (kelvo) kelvo->Run([&] { display.Shutdown(); });
    }
    // Fills, a blended fill, an image with its alpha plane and a line in the
    // display's layout, presented once.
    int DrawPicture()
    {
        // Positions are worked out from the layout size, so one picture fits every screen size and
        // rotation, and ExpectPicture can derive its probes from the same formulas.
        const LONG w = display.layoutWidth, h = display.layoutHeight;
        const ScreenRotation turned = display.rotation;
        int presented = 0;
        kelvo->Run([&] {
            GfxBrush brush;
            display.Select(&brush);
            // A failed ASSERT leaves only the lambda. The result then stays 0, so the caller's
            // check for 1 fails as well.
            ASSERT_EQ(display.BeginDraw(), 1);
            display.Clear(0);
            brush.SetColor(Red());
            display.FillRect(0, 0, w / 2, h / 2, 32, turned);
            brush.SetColor(Blue());
            // The third and fourth numbers are the right and bottom edges. Blue covers the middle
            // half of the screen, so its upper left quarter lies over red and the rest over black,
            // which tests the blend on two backgrounds.
            display.FillRect(w / 4, h / 4, 3 * w / 4, 3 * h / 4, 16, turned);
            GfxImage image;
            // The plane value 16 halves the green although the draw call passes 32: 32 * 16 / 32 =
            // 16. The image ends ten pixels from the corner, clear of the blue.
            ASSERT_TRUE(image.CreateBlank(display, 20, 20, 0, true, 16));
            for (int i = 0; i < 400; ++i) image.pixels[i] = Green();
            image.DrawPart(display, w - 30, h - 30, 0, 0, 0, 0, DrawBlend, 32);
            // The end point w is one past the last column. The probes at columns 0 and w - 1 check
            // that the line spans the full width.
            display.Line(0, h - 5, w, h - 5, turned, White(), 32);
            presented = display.Present();
            display.EndDraw();
        });
        return presented;
    }
    // Where the screenshot shows each part of the picture.
    void ExpectPicture(const GfxPixelFormat& f)
    {
        const LONG w = display.layoutWidth, h = display.layoutHeight;
        shot::Image shown = Screenshot();
        // A screenshot shows the screen as the user holds it, so its size must be that of the
        // turned layout and not that of the panel.
        ASSERT_EQ(shown.width, w);
        ASSERT_EQ(shown.height, h);
        struct Probe {
            LONG x, y;
            WORD pixel;
        };
        // The probes sit a few pixels inside each shape, so they do not depend on how edges are
        // rounded. On 240 x 320 they include (115, 155) for blue over red, (175, 235) for blue
        // over black and (220, 300) for the image. The black probes near the corners catch shapes
        // that are mirrored or turned the wrong way.
        for (Probe p : {Probe{10, 10, Red()}, Probe{w / 2 - 5, h / 2 - 5, ReferenceBlend(Red(), Blue(), 16, f)},
                        Probe{3 * w / 4 - 5, 3 * h / 4 - 5, ReferenceBlend(0, Blue(), 16, f)},
                        Probe{w - 20, h - 20, ReferenceBlend(0, Green(), 16, f)}, Probe{w / 2, h - 5, White()},
                        Probe{0, h - 5, White()}, Probe{w - 1, h - 5, White()}, Probe{w - 5, 5, 0}, Probe{0, h - 1, 0},
                        Probe{w - 1, h - 1, 0}})
            EXPECT_EQ(shown.At(p.x, p.y), Shown(p.pixel, f)) << "at " << p.x << ", " << p.y;
    }
    // The colours go through the display's own conversion, so the same picture works in 565 and
    // 555. They are valid only after Open.
    WORD Red() const { return display.RgbToNative(255, 0, 0); }
    WORD Blue() const { return display.RgbToNative(0, 0, 255); }
    WORD Green() const { return display.RgbToNative(0, 255, 0); }
    WORD White() const { return display.RgbToNative(255, 255, 255); }
    shot::Image Screenshot()
    {
        // The picture is taken by the device and read back from a file, so it shows what reached
        // the screen and not what the display's buffers hold. Each call overwrites the file of the
        // one before.
        const std::string file = device->root() + "/shot.png";
        device->Control({"screenshot", file});
        return shot::Read(file);
    }

    // The device is declared before the display, so it is destroyed after it.
    std::unique_ptr<fixture::Device> device;
    fixture::Program* kelvo = nullptr;
    GfxDisplay display;
};

// Fills, a blended fill, an image with its alpha plane and a line in the
// layout of the device's rotation: the screenshot shows each where it was drawn.
TEST_P(ScreenPicture, FilledBlendedAndPresented)
{
    const SetUpCase& c = GetParam();
    ASSERT_TRUE(Open(c));
    EXPECT_EQ(display.rotation, RotationOf(c.degrees));
    EXPECT_EQ(DrawPicture(), 1);
    ExpectPicture(*c.format);
}
TEST_P(ScreenPicture, FadeEndsBlack)
{
    const SetUpCase& c = GetParam();
    ASSERT_TRUE(Open(c));
    kelvo->Run([&] {
        display.Clear(0xFF);
        display.Present();
    });
    // Proves that the white frame reached the screen; without it, the black found after the fade
    // could be a screen that was never drawn.
    EXPECT_EQ(Screenshot().At(3, 3), 0xFFFFFFu);
    int faded = 0;
    // A step this large draws one frame and needs no wait on the clock.
    kelvo->Run([&] { faded = display.FadeOut(40); });
    EXPECT_EQ(faded, 1);
    shot::Image shown = Screenshot();
    // Checks pixels near both ends of the screen, so a fade that covers only part of it fails.
    EXPECT_EQ(shown.At(3, 3), 0u);
    EXPECT_EQ(shown.At(shown.width - 1, shown.height - 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Display, ScreenPicture,
    ::testing::Values(SetUpCase{"QvgaRaw", "qvga", 1, 1, &GfxFormat565, 2, 480},
                      SetUpCase{"QvgaDirectDraw", "qvga", 2, 2, &GfxFormat565, 2, 480},
                      SetUpCase{"VgaRaw", "vga", 1, 1, &GfxFormat565, 2, 960},
                      SetUpCase{"VgaDirectDraw", "vga", 2, 2, &GfxFormat565, 2, 960},
                      SetUpCase{"VgaDirectDrawFromTheLastPixel", "vga,pitch=reversed", 2, 2, &GfxFormat565, -2, -960},
                      SetUpCase{"Qvga555Raw", "qvga,555", 1, 1, &GfxFormat555, 2, 480},
                      SetUpCase{"Wvga555DirectDraw", "wvga,555", 2, 2, &GfxFormat555, 2, 960},
                      SetUpCase{"QvgaRawQuarterTurn", "qvga", 1, 1, &GfxFormat565, -480, 2, "90"},
                      SetUpCase{"VgaRawHalfTurn", "vga", 1, 1, &GfxFormat565, -2, -960, "180"},
                      SetUpCase{"Wvga555RawThreeQuarters", "wvga,555", 1, 1, &GfxFormat555, 960, -2, "270"},
                      SetUpCase{"QvgaDirectDrawHalfTurn", "qvga", 2, 2, &GfxFormat565, -2, -480, "180"},
                      SetUpCase{"VgaDirectDrawThreeQuarters", "vga", 2, 2, &GfxFormat565, 960, -2, "270"},
                      SetUpCase{"QvgaDirectDrawFromTheLastPixelTurned", "qvga,pitch=reversed", 2, 2, &GfxFormat565, 480,
                                -2, "90"}),
    [](const auto& info) { return std::string(info.param.name); });

// The device turns while the display runs: the program turns its layout as
// it does on the settings change, and the next frame shows turned.
class TurnedScreen : public ScreenPicture {};

TEST_P(TurnedScreen, NextFrameFollowsTheTurn)
{
    const SetUpCase& c = GetParam();
    // Opens with the device upright and keeps the case's degrees for the turn that follows, so the
    // set-up cannot have seen the rotation under test.
    SetUpCase upright = c;
    upright.degrees = "0";
    ASSERT_TRUE(Open(upright));
    // Remembered because a turn may change only the layout. The panel's memory address and
    // physical size must be the same afterwards, even when width and height are exchanged for the
    // user.
    BYTE* const panel = display.frameBuffer;
    const SIZE physical = display.GetScreenSize();
    device->Control({"rotate", c.degrees});
    // The device turns first and the program then asks for the new rotation. In the reverse order
    // it would read the old one.
    kelvo->Run([&] { display.SetRotation(GfxQueryRotation()); });
    EXPECT_EQ(display.rotation, RotationOf(c.degrees));
    EXPECT_EQ(DrawPicture(), 1);
    ExpectPicture(*c.format);
    EXPECT_EQ(display.frameBuffer, panel);
    EXPECT_EQ(display.GetScreenSize().cx, physical.cx);
    EXPECT_EQ(display.GetScreenSize().cy, physical.cy);
}

INSTANTIATE_TEST_SUITE_P(Display, TurnedScreen,
                         ::testing::Values(SetUpCase{"RawQuarterTurn", "qvga", 1, 1, &GfxFormat565, 2, 480, "90"},
                                           SetUpCase{"RawThreeQuarters", "vga", 1, 1, &GfxFormat565, 2, 960, "270"},
                                           SetUpCase{"DirectDrawQuarterTurn", "vga", 2, 2, &GfxFormat565, 2, 960, "90"},
                                           SetUpCase{"DirectDrawHalfTurn", "qvga,555", 2, 2, &GfxFormat555, 2, 480,
                                                     "180"},
                                           SetUpCase{"DirectDrawFromTheLastPixelThreeQuarters", "vga,pitch=reversed", 2,
                                                     2, &GfxFormat565, -2, -960, "270"}),
                         [](const auto& info) { return std::string(info.param.name); });

// These tests use TEST_F although the base class takes parameters, so they must not call GetParam.
// Each one passes its own case to Open instead.
class DirectDrawScreen : public ScreenPicture {};

TEST_F(DirectDrawScreen, ALostSurfaceIsRestoredByPresent)
{
    ASSERT_TRUE(Open(SetUpCase{"", "qvga", 2, 2, &GfxFormat565, 2, 480}));
    // The surface is lost after the set-up and before the frame. Present has to restore it and
    // then still deliver this frame, since the screenshot must show white and not just a
    // successful return.
    device->Control({"display", "lose-surface"});
    int presented = 0;
    kelvo->Run([&] {
        display.Clear(0xFF);
        presented = display.Present();
    });
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(Screenshot().At(100, 100), 0xFFFFFFu);
}

TEST_F(DirectDrawScreen, ResumeRestoresALostSurface)
{
    ASSERT_TRUE(Open(SetUpCase{"", "qvga", 2, 2, &GfxFormat565, 2, 480}));
    // Suspending gives the keys back, and resuming must claim them again, as the two status checks
    // show.
    kelvo->Run([&] { EXPECT_EQ(display.Suspend(), 1); });
    EXPECT_NE(device->Control({"status"}).find("all keys off"), std::string::npos);
    device->Control({"display", "lose-surface"});
    kelvo->Run([&] {
        // While suspended, Present refuses with its own error and does not try to bring the
        // surface back. That is left to Resume.
        EXPECT_EQ(display.Present(), 0);
        EXPECT_EQ(display.lastError, GfxErrorSuspended);
        EXPECT_EQ(display.Resume(), 1);
        EXPECT_EQ(display.primarySurface->IsLost(), DD_OK);
    });
    EXPECT_NE(device->Control({"status"}).find("all keys on (kelvo.exe)"), std::string::npos);
}

TEST_F(DirectDrawScreen, RotationCallsRestoreALostSurface)
{
    ASSERT_TRUE(Open(SetUpCase{"", "qvga", 2, 2, &GfxFormat565, 2, 480}));
    // The rotation passed is the one already set, so neither call may return early on an unchanged
    // value before it has looked at the surface. The surface is lost again in each round because
    // the first call restores it.
    for (bool codeOnly : {false, true}) {
        device->Control({"display", "lose-surface"});
        kelvo->Run([&] {
            ASSERT_EQ(display.primarySurface->IsLost(), DDERR_SURFACELOST);
            if (codeOnly) display.SetRotationCode(ScreenRotation0);
            else display.SetRotation(ScreenRotation0);
            EXPECT_EQ(display.primarySurface->IsLost(), DD_OK) << (codeOnly ? "SetRotationCode" : "SetRotation");
        });
    }
}

TEST_F(DirectDrawScreen, CaptureRestoresALostSurfaceAndReadsTheScreen)
{
    ASSERT_TRUE(Open(SetUpCase{"", "vga,pitch=reversed", 2, 2, &GfxFormat565, -2, -960}));
    kelvo->Run([&] {
        // Neighbouring pixels differ, and the values wrap at 16 bits. On this reversed surface the
        // pattern would reveal a capture that keeps the surface's own order.
        for (LONG i = 0; i < display.pixelCount; ++i) display.backBuffer[i] = static_cast<WORD>(i * 7);
        display.Present();
    });
    device->Control({"display", "lose-surface"});
    kelvo->Run([&] {
        GfxImage capture;
        ASSERT_EQ(capture.CaptureScreen(display), 1);
        EXPECT_EQ(display.primarySurface->IsLost(), DD_OK);
        // Byte for byte equal to the back buffer, so the capture must undo the reversed order and
        // must read the screen after the restore, not before it.
        EXPECT_EQ(std::memcmp(capture.pixels, display.backBuffer, static_cast<size_t>(display.byteCount)), 0);
    });
}

TEST_F(DirectDrawScreen, SetUpAgainAfterShutdown)
{
    ASSERT_TRUE(Open(SetUpCase{"", "qvga", 2, 2, &GfxFormat565, 2, 480}));
    // A variable because Init writes the mode it settled on back into it.
    BYTE mode = DisplayModeDirectDraw;
    kelvo->Run([&] {
        EXPECT_EQ(display.Shutdown(), 1);
        // Between Shutdown and the next Init, Present must fail and return 0. The same display
        // object is then set up again, which needs Shutdown to have cleared its state; TearDown
        // releases this second set-up.
        EXPECT_EQ(display.Present(), 0);
        EXPECT_EQ(display.Init(kelvo->window(), mode), 1);
        display.Clear(0xFF);
        EXPECT_EQ(display.Present(), 1);
    });
    // The last pixel of the 240 x 320 screen, so the whole frame of the second set-up must have
    // arrived.
    EXPECT_EQ(Screenshot().At(239, 319), 0xFFFFFFu);
}
}  // namespace
