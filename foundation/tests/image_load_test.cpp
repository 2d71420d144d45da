// Loading pictures into images on a device: the scaling modes and the fit,
// the ".png" rule for the alpha plane, the formats, damaged files, the
// animated GIF strip and its delays, screen pictures and their limit, the
// snapshot, keeping loads and contact pictures.
#include "foundation/image_load.h"
#include "foundation/tests/gfx_fixture.h"
#include "platform/tests/device_fixture.h"
#include "platform/tests/picture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using fixture::Device;
using pictures::Bytes;

namespace {

// A device with a 480 x 640 565 display in memory; pictures go to \pics.
class Loading : public ::testing::Test {
protected:
    // Tests that change the device through Control call UseDriver again before they load anything.
    void SetUp() override
    {
        ASSERT_TRUE(SetUpMemoryScreen(screen, 480, 640, GfxFormat565, ScreenRotation0));
        std::filesystem::create_directories(device.root() + "/pics");
        device.UseDriver();
    }
    // Writes under the device's root on the host and returns the path as the device sees it. Names
    // are widened character by character, so they must be plain ASCII. A failed save is an EXPECT
    // because the function returns a value.
    std::u16string Put(const std::string& name, const Bytes& bytes)
    {
        EXPECT_TRUE(pictures::SaveFile(device.root() + "/pics/" + name, bytes));
        return u"\\pics\\" + std::u16string(name.begin(), name.end());
    }
    // Does no range check: x and y must lie within the image, and a failed load leaves nothing to
    // read.
    WORD At(const GfxImage& image, LONG x, LONG y) const
    {
        return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
    }
    // Returns int, since a BYTE would be printed as a character in a failure message. The image
    // must have an alpha plane.
    int PlaneAt(const GfxImage& image, LONG x, LONG y) const
    {
        return image.alpha[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
    }

    Device device;
    MemoryScreen screen;
};

// Keeps the top 5, 6 and 5 bits of red, green and blue without rounding and drops the alpha:
// 0x80FF0000 becomes 0xF800.
WORD Native565(uint32_t argb)
{
    return static_cast<WORD>(((argb >> 16) & 0xFF) >> 3 << 11 | ((argb >> 8) & 0xFF) >> 2 << 5 | (argb & 0xFF) >> 3);
}

// The tolerance counts steps of a 5-bit channel. Green has 6 bits, so its steps are half as large
// and twice as many are allowed.
bool Near565(WORD a, WORD b, int tolerance)
{
    return std::abs((a >> 11) - (b >> 11)) <= tolerance &&
           std::abs(((a >> 5) & 0x3F) - ((b >> 5) & 0x3F)) <= 2 * tolerance &&
           std::abs((a & 0x1F) - (b & 0x1F)) <= tolerance;
}

// ---- sizes --------------------------------------------------------------------

struct FitCase {
    const char* name;
    LONG boxWidth, boxHeight, width, height;
    // The value first is what GfxFitSize returns: the width the picture would have at the box's
    // full height, before the box's width is applied.
    LONG fitWidth, fitHeight, first;
};
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, FitsKeepingTheAspect)
{
    const FitCase& c = GetParam();
    // The picture's size goes in through these two and the fitted size comes back in them.
    LONG width = c.width, height = c.height;
    EXPECT_EQ(GfxFitSize(c.boxWidth, c.boxHeight, &width, &height), c.first);
    EXPECT_EQ(width, c.fitWidth);
    EXPECT_EQ(height, c.fitHeight);
}

// 1600 x 1200 at height 640 would be 1600 * 640 / 1200 = 853 wide, more than 480, so the width
// decides and the height is 1200 * 480 / 1600 = 360. A result one pixel short, 479, is widened to
// 480. Small pictures are enlarged: 100 x 50 becomes 480 x 240. A height of 0 returns -1 instead
// of dividing by it.
INSTANTIATE_TEST_SUITE_P(Loading, FitTable,
                         ::testing::Values(FitCase{"OnePixelSnap", 480, 640, 479, 640, 480, 640, 479},
                                           FitCase{"WideIntoPortrait", 480, 640, 1600, 1200, 480, 360, 853},
                                           FitCase{"TallIntoPortrait", 480, 640, 1200, 1600, 480, 640, 480},
                                           FitCase{"Enlarged", 480, 640, 100, 50, 480, 240, 1280},
                                           FitCase{"ZeroHeight", 480, 640, 100, 0, 480, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadingHelpers, NullSizeChangesNothing)
{
    LONG width = 5;
    // With either pointer missing there is nothing to fit: the box's width comes back and the
    // other value stays as it was.
    EXPECT_EQ(GfxFitSize(480, 640, &width, nullptr), 480);
    EXPECT_EQ(width, 5);
}

TEST(LoadingHelpers, PngNames)
{
    EXPECT_EQ(GfxIsPngName(u"a.png"), 1);
    EXPECT_EQ(GfxIsPngName(u"\\gfx\\Button.PnG"), 1);
    EXPECT_EQ(GfxIsPngName(u"a.jpg"), 0);
    // The dot belongs to the ending, so a bare "png" is no match; upper and lower case are alike.
    EXPECT_EQ(GfxIsPngName(u"png"), 0);
    EXPECT_EQ(GfxIsPngName(u"a.pngx"), 0);
}

struct ModeCase {
    const char* name;
    uint32_t pictureWidth, pictureHeight;
    // The scaling mode handed to Load. The box below counts in modes 1 and 2; the rows for the
    // other modes pass 0 x 0.
    int mode;
    LONG boxWidth, boxHeight;
    ScreenRotation rotation;
    LONG width, height;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

// Takes only the parameter interface, because Loading already derives from ::testing::Test and
// TestWithParam would bring in that base a second time.
class ModeTable : public Loading, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTable, ChoosesTheSize)
{
    const ModeCase& c = GetParam();
    // Only the device is turned; the MemoryScreen keeps rotation 0. The expected 640 x 480
    // therefore shows that the fit follows the device's own screen size. UseDriver is called again
    // after the change.
    if (c.rotation == ScreenRotation90) device.Control({"rotate", "90"});
    device.UseDriver();
    const auto pixels = pictures::Gradient(c.pictureWidth, c.pictureHeight);
    std::u16string path = Put("photo.jpg", pictures::Jpeg(c.pictureWidth, c.pictureHeight, pixels, 85));
    GfxImage image;
    ASSERT_EQ(image.Load(screen.display, path.c_str(), c.mode, c.boxWidth, c.boxHeight, false), 1);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.alphaBytes, 0u);
    // The far corner of the gradient is bright whatever the scale.
    EXPECT_TRUE(Near565(At(image, image.width - 1, image.height - 1), Native565(pixels.back()), 3))
        << std::hex << At(image, image.width - 1, image.height - 1);
    // The dark corner tells a correct picture from one that is turned or evenly filled. JPEG is
    // lossy and scaling mixes neighbours, hence three steps of tolerance.
    EXPECT_TRUE(Near565(At(image, 0, 0), Native565(pixels.front()), 3)) << std::hex << At(image, 0, 0);
}

// Mode 0 keeps the size, mode 4 fits into the screen, and mode 3 does so only for pictures that
// are too large: 500 x 300 becomes 480 x 288. With the 480 x 640 box, mode 1 brings the height
// down to 640 and lets the width follow, 853 for 1600 x 1200, but keeps 600 x 500. Mode 2 gives
// the picture's shorter side the box's width: 1200 becomes 128, and 1600 becomes 1600 * 128 / 1200
// = 170.
INSTANTIATE_TEST_SUITE_P(
    Loading, ModeTable,
    ::testing::Values(ModeCase{"OwnSize", 1600, 1200, 0, 0, 0, ScreenRotation0, 1600, 1200},
                      ModeCase{"FitScreen", 1600, 1200, 4, 0, 0, ScreenRotation0, 480, 360},
                      ModeCase{"FitTurnedScreen", 1600, 1200, 4, 0, 0, ScreenRotation90, 640, 480},
                      ModeCase{"FitWhenLargerKeepsSmall", 400, 300, 3, 0, 0, ScreenRotation0, 400, 300},
                      ModeCase{"FitWhenLargerFits", 500, 300, 3, 0, 0, ScreenRotation0, 480, 288},
                      ModeCase{"LongSideWide", 1600, 1200, 1, 480, 640, ScreenRotation0, 853, 640},
                      ModeCase{"LongSideTall", 1200, 1600, 1, 480, 640, ScreenRotation0, 480, 640},
                      ModeCase{"LongSideSmallKept", 600, 500, 1, 480, 640, ScreenRotation0, 600, 500},
                      ModeCase{"ThumbnailTallBox", 1600, 1200, 2, 96, 128, ScreenRotation0, 128, 96},
                      ModeCase{"ThumbnailWideBox", 1600, 1200, 2, 128, 96, ScreenRotation0, 170, 128},
                      ModeCase{"ThumbnailSquareBox", 1200, 1600, 2, 100, 100, ScreenRotation0, 100, 133}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- formats and alpha ------------------------------------------------------------

TEST_F(Loading, PngAlphaGoesIntoThePlaneOnlyUnderAPngName)
{
    std::vector<uint32_t> argb(8 * 4);
    // In each row columns 0 to 3 are opaque white, column 4 is half-clear red, and columns 5 to 7
    // are fully clear but still carry red, so colour left in clear pixels would show.
    for (uint32_t i = 0; i < argb.size(); ++i)
        argb[i] = (i % 8) < 4 ? 0xFFFFFFFFu : (i % 8) == 4 ? 0x80FF0000u : 0x00FF0000u;
    const Bytes png = pictures::Png(8, 4, argb, true);
    GfxImage image;
    ASSERT_EQ(image.Load(screen.display, Put("icon.png", png).c_str(), 0, 0, 0, false), 1);
    ASSERT_TRUE(image.HasAlphaPlane());
    // Alpha of 0 to 255 becomes 0 to 32 by (a + 1) >> 3: 255 gives 32 and 0 gives 0.
    EXPECT_EQ(PlaneAt(image, 0, 0), 32);
    EXPECT_EQ(PlaneAt(image, 4, 0), 16);  // (128 + 1) >> 3
    EXPECT_EQ(PlaneAt(image, 7, 3), 0);
    EXPECT_EQ(At(image, 0, 0), 0xFFFF);
    EXPECT_EQ(At(image, 4, 0), 0xF800);  // the colour unblended; the plane does the rest

    // The same bytes under another name: the name alone decides about the plane. Loading into the
    // same image also shows that the earlier plane is dropped.
    ASSERT_EQ(image.Load(screen.display, Put("icon.jpg", png).c_str(), 0, 0, 0, false), 1);
    EXPECT_EQ(image.alphaBytes, 0u);
    EXPECT_EQ(At(image, 0, 0), 0xFFFF);
    EXPECT_EQ(At(image, 7, 3), 0x0000);  // clear pixels drawn over black
}

TEST_F(Loading, ScaledPngKeepsItsPlane)
{
    std::vector<uint32_t> argb(800 * 10, 0xFF00FF00u);
    // The left half stays opaque green and the right half becomes fully clear.
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 400; x < 800; ++x) argb[y * 800 + x] = 0;
    GfxImage image;
    // Mode 4 scales 800 x 10 to 480 x 6, which moves the edge between the halves from column 400
    // to 240.
    ASSERT_EQ(image.Load(screen.display, Put("bar.png", pictures::Png(800, 10, argb, true)).c_str(), 4, 0, 0, false),
              1);
    EXPECT_EQ(image.width, 480);
    EXPECT_EQ(image.height, 6);
    ASSERT_TRUE(image.HasAlphaPlane());
    // Both probes lie far from column 240, where scaling may mix clear and opaque pixels.
    EXPECT_EQ(PlaneAt(image, 10, 3), 32);
    EXPECT_EQ(PlaneAt(image, 470, 3), 0);
}

struct BmpCase {
    const char* name;
    pictures::BmpKind kind;
    // Steps of a 5-bit channel that a loaded pixel may differ from Native565.
    int tolerance;
};
void PrintTo(const BmpCase& c, std::ostream* out) { *out << c.name; }

class BmpTable : public Loading, public ::testing::WithParamInterface<BmpCase> {};

TEST_P(BmpTable, LoadsInTheDisplayFormat)
{
    const auto pixels = pictures::Gradient(40, 30);
    GfxImage image;
    ASSERT_EQ(image.Load(screen.display, Put("p.bmp", pictures::Bmp(40, 30, pixels, GetParam().kind)).c_str(), 0, 0, 0,
                         false),
              1);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    // First, middle and last rows and columns: a picture stored upside down or with wrongly padded
    // rows would differ at one of them.
    for (LONG y : {0, 15, 29})
        for (LONG x : {0, 20, 39})
            EXPECT_TRUE(
                Near565(At(image, x, y), Native565(pixels[static_cast<size_t>(y) * 40 + x]), GetParam().tolerance))
                << x << "," << y;
}

// The 24 and 32 bit kinds hold full channels, so cutting them to 565 must match exactly. The 16
// bit kinds have already lost low bits in the file, so one step is allowed.
INSTANTIATE_TEST_SUITE_P(Loading, BmpTable,
                         ::testing::Values(BmpCase{"Bits16", pictures::BmpKind::Rgb555, 1},
                                           BmpCase{"Bits16Fields", pictures::BmpKind::Rgb565, 1},
                                           BmpCase{"Bits24", pictures::BmpKind::Rgb24, 0},
                                           BmpCase{"Bits32", pictures::BmpKind::Rgb32, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
    const char* name;
    const char* file;
    // A function and not the bytes themselves, so the picture is encoded when its test runs and
    // not while the cases are being registered.
    std::function<Bytes()> make;
};
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class BrokenFiles : public Loading, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFiles, FailAndLeaveAnEmptyImage)
{
    const Bytes whole = GetParam().make();
    // The cuts fall among the first headers, in the middle of the data, and one byte before the
    // end. The last one matters because nearly all pixels are there, yet the load must still fail
    // and not show a partial picture.
    for (size_t cut : {size_t{12}, whole.size() / 2, whole.size() - 1}) {
        GfxImage image;
        // The image starts with pixels and a plane, so the zeros below come from the failed load.
        ASSERT_TRUE(image.CreateBlank(screen.display, 10, 10, 0xFF, true, 32));
        const std::u16string path = Put(GetParam().file, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        // Covers loading at the picture's own size and loading with scaling.
        for (int mode : {0, 4}) {
            EXPECT_EQ(image.Load(screen.display, path.c_str(), mode, 0, 0, false), 0) << "cut " << cut;
            EXPECT_EQ(image.width, 0);
            EXPECT_EQ(image.height, 0);
            EXPECT_EQ(image.alphaBytes, 0u);
        }
        int frames = -1;
        // The GIF loader has to refuse every one of these damaged files too, whatever their
        // format.
        EXPECT_EQ(image.LoadAnimatedGif(screen.display, path.c_str(), &frames), 0);
        EXPECT_EQ(image.width, 0);
    }
    GfxImage image;
    EXPECT_EQ(image.Load(screen.display, u"\\pics\\missing.png", 0, 0, 0, false), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Loading, BrokenFiles,
    ::testing::Values(
        BrokenCase{"Png", "b.png", [] { return pictures::Png(64, 64, pictures::Gradient(64, 64), true); }},
        BrokenCase{"Jpeg", "b.jpg", [] { return pictures::Jpeg(64, 64, pictures::Gradient(64, 64)); }},
        BrokenCase{
            "Gif", "b.gif",
            [] {
                return pictures::Gif(64, 64, {0xFF000000u, 0xFFFFFFFFu}, {pictures::SolidGifFrame(64, 64, 1, 5)});
            }},
        BrokenCase{"Bmp", "b.bmp",
                   [] { return pictures::Bmp(64, 64, pictures::Gradient(64, 64), pictures::BmpKind::Rgb24); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- animated GIFs -------------------------------------------------------------------

std::vector<uint32_t> GifPalette()
{
    std::vector<uint32_t> palette;
    // From one entry to the next red rises by 16, green falls by 16 and blue rises by 8, at least
    // one step in 565. Neighbouring frames can therefore be told apart without a tolerance.
    for (uint32_t i = 0; i < 16; ++i) palette.push_back(0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | i * 8);
    return palette;
}

TEST_F(Loading, AnimatedGifBecomesAStripWithItsDelays)
{
    std::vector<pictures::GifFrameSpec> frames;
    // Frame i is filled with palette entry i + 1 and has the delay 10 * (i + 1), except the
    // fourth, which stores 0.
    for (int i = 0; i < 10; ++i)
        frames.push_back(pictures::SolidGifFrame(100, 50, static_cast<uint8_t>(i + 1), i == 3 ? 0 : 10 * (i + 1)));
    // The last frame only changes a corner; the rest shows the frame before.
    frames.back() = pictures::GifFrameSpec{0, 0, 10, 10, std::vector<uint8_t>(100, 15), 7, -1};
    GfxImage image;
    int count = 0;
    ASSERT_EQ(image.LoadAnimatedGif(screen.display,
                                    Put("anim.gif", pictures::Gif(100, 50, GifPalette(), frames)).c_str(), &count),
              1);
    EXPECT_EQ(count, 10);
    // The frames lie side by side, ten of 100 pixels each, so frame i starts at x = i * 100 and
    // the height stays that of one frame.
    EXPECT_EQ(image.width, 1000);
    EXPECT_EQ(image.height, 50);
    const auto palette = GifPalette();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(At(image, i * 100 + 50, 25), Native565(palette[static_cast<size_t>(i + 1)])) << i;
    // x = 905 is column 5 of the last frame, inside the changed corner. x = 950 is outside it and
    // must still show entry 9 of the frame before, so frames are composed and not just decoded.
    EXPECT_EQ(At(image, 905, 5), Native565(palette[15]));
    EXPECT_EQ(At(image, 950, 25), Native565(palette[9]));
    // Delays are asked for by frame number from 1, while the frames above were built from index 0.
    EXPECT_EQ(image.GetFrameDelay(1), 10u);
    EXPECT_EQ(image.GetFrameDelay(3), 30u);
    EXPECT_EQ(image.GetFrameDelay(4), GfxDefaultFrameDelay);  // 0 in the file
    EXPECT_EQ(image.GetFrameDelay(10), 7u);
}

TEST_F(Loading, FramesWithoutDelaysGetTheDefault)
{
    // Here -1 builds frames that carry no delay, unlike the stored 0 in the strip test; both end
    // up with the default.
    std::vector<pictures::GifFrameSpec> frames = {pictures::SolidGifFrame(8, 8, 1, -1),
                                                  pictures::SolidGifFrame(8, 8, 2, -1)};
    GfxImage image;
    int count = 0;
    ASSERT_EQ(image.LoadAnimatedGif(screen.display, Put("plain.gif", pictures::Gif(8, 8, GifPalette(), frames)).c_str(),
                                    &count),
              1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(image.GetFrameDelay(1), GfxDefaultFrameDelay);
    EXPECT_EQ(image.GetFrameDelay(2), GfxDefaultFrameDelay);
}

TEST_F(Loading, AStripWiderThanAPictureMayBeFails)
{
    // 42 frames of 100 pixels would make a strip 4200 wide, which is refused although each frame
    // is small. The height is only 4, so the width is what fails.
    std::vector<pictures::GifFrameSpec> frames(42, pictures::SolidGifFrame(100, 4, 1, 5));
    GfxImage image;
    int count = 0;
    EXPECT_EQ(image.LoadAnimatedGif(screen.display,
                                    Put("wide.gif", pictures::Gif(100, 4, GifPalette(), frames)).c_str(), &count),
              0);
    // The number of frames is set even though the load fails, so only the return value tells
    // whether there is a strip.
    EXPECT_EQ(count, 42);
    EXPECT_EQ(image.width, 0);
}

TEST_F(Loading, AJpegThroughTheGifLoaderIsOneFrame)
{
    GfxImage image;
    int count = 0;
    ASSERT_EQ(image.LoadAnimatedGif(
                  screen.display, Put("still.jpg", pictures::Jpeg(30, 20, pictures::Gradient(30, 20))).c_str(), &count),
              1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(image.width, 30);
    // A still picture has no delays, so the list stays empty and is not given the default.
    EXPECT_TRUE(image.frameDelays.empty());
}

// ---- screen pictures -------------------------------------------------------------

struct DecodedCase {
    const char* name;
    ImageFormat format;
    UINT width, height;
    // The size the picture will be shown at; decoded is the size the decoder is asked for, from
    // which it is then scaled down.
    LONG shownWidth, shownHeight;
    LONG decodedWidth, decodedHeight;
};
void PrintTo(const DecodedCase& c, std::ostream* out) { *out << c.name; }

// Needs no device or file: the decoded size follows from the header values in ImageInfo and the
// shown size.
class DecodedSizes : public ::testing::TestWithParam<DecodedCase> {};

TEST_P(DecodedSizes, AreTheSmallestScaleThatCoversTheShownSize)
{
    const DecodedCase& c = GetParam();
    ImageInfo info{};
    info.RawDataFormat = c.format;
    info.Width = c.width;
    info.Height = c.height;
    const SIZE decoded = GfxDecodedSize(info, c.shownWidth, c.shownHeight);
    EXPECT_EQ(decoded.cx, c.decodedWidth);
    EXPECT_EQ(decoded.cy, c.decodedHeight);
}

// A JPEG can be decoded at eighths of its size, and the smallest that still covers the shown size
// is taken. For 2592 x 1944 shown at 853 x 640, two eighths give only 648 x 486, so three are
// used: 972 x 729. For 6800, one eighth is 850, just under 853, so it takes two. One eighth is the
// least, even for 20000 pixels. PNG and GIF keep their full size.
INSTANTIATE_TEST_SUITE_P(
    Loading, DecodedSizes,
    ::testing::Values(DecodedCase{"PhotoAtThreeEighths", ImageFormat::Jpeg, 2592, 1944, 853, 640, 972, 729},
                      DecodedCase{"JustOverAnEighthTakesTwo", ImageFormat::Jpeg, 6800, 5100, 853, 640, 1700, 1275},
                      DecodedCase{"HugeHeaderStillAnEighth", ImageFormat::Jpeg, 20000, 20000, 640, 640, 2500, 2500},
                      DecodedCase{"ShownAtItsOwnSize", ImageFormat::Jpeg, 800, 600, 800, 600, 800, 600},
                      DecodedCase{"NoSizeIsItsOwn", ImageFormat::Jpeg, 800, 600, 0, 0, 800, 600},
                      DecodedCase{"PngOnlyAtItsOwnSize", ImageFormat::Png, 1600, 1200, 853, 640, 1600, 1200},
                      DecodedCase{"GifOnlyAtItsOwnSize", ImageFormat::Gif, 1600, 1200, 100, 75, 1600, 1200}),
    [](const auto& info) { return std::string(info.param.name); });

// One picture loaded twice, first with the screen's limit and then without it, so that a refusal
// can be put down to the limit.
struct ScreenPictureCase {
    const char* name;
    const char* file;
    std::function<Bytes()> make;
    LONG width, height;  // 0 x 0: refused
    LONG plainWidth;     // the width of a plain load of the same picture
};
void PrintTo(const ScreenPictureCase& c, std::ostream* out) { *out << c.name; }

class ScreenPictures : public Loading, public ::testing::WithParamInterface<ScreenPictureCase> {};

// On the 480 x 640 screen a picture may decode to four screens' worth of
// pixels; a plain load of the same picture knows no such limit.
TEST_P(ScreenPictures, LoadWithinFourScreensOrAreRefused)
{
    const ScreenPictureCase& c = GetParam();
    const std::u16string path = Put(c.file, c.make());
    GfxImage image;
    // A refused picture must also clear what the image held before, so it starts out filled.
    ASSERT_TRUE(image.CreateBlank(screen.display, 10, 10, 0xFF, true, 32));
    EXPECT_EQ(GfxLoadScreenPicture(image, screen.display, path.c_str(), 1, 0, 0), c.width != 0 ? 1 : 0);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.alphaBytes, 0u);
    GfxImage plain;
    // The result is not checked here because the width tells it: the file with only a huge header
    // fails in a plain load too and leaves 0.
    plain.Load(screen.display, path.c_str(), 1, 0, 0, false);
    EXPECT_EQ(plain.width, c.plainWidth);
}

Bytes WithTrailingBytes(Bytes bytes, size_t count)
{
    // The zeros come after the end of the picture, so it still decodes and only the file grows.
    bytes.resize(bytes.size() + count, 0);
    return bytes;
}

// Four screens are 4 * 480 * 640 = 1228800 pixels. The 9000 x 9000 JPEG at one eighth is 1125 x
// 1125 = 1265625, just over. The PNG files count at full size: 1100 x 1100 = 1210000 passes and
// 1300 x 1000 = 1300000 does not. The padded file is refused for its length, although its picture
// is only 64 x 48.
INSTANTIATE_TEST_SUITE_P(
    Loading, ScreenPictures,
    ::testing::Values(
        ScreenPictureCase{"PhotoAtTheScreensLongSide", "photo.jpg",
                          [] { return pictures::Jpeg(1600, 1200, pictures::Gradient(1600, 1200)); }, 853, 640, 853},
        ScreenPictureCase{"JpegWhoseEighthIsBeyondTheLimit", "large.jpg",
                          [] { return pictures::FlatGreyJpeg(9000, 9000, 90, false); }, 0, 0, 640},
        ScreenPictureCase{"HugeJpegHeader", "huge.jpg", [] { return pictures::JpegHeaderSaying(20000, 20000); }, 0, 0,
                          0},
        ScreenPictureCase{"PngWithinTheLimit", "within.png",
                          [] { return pictures::Png(1100, 1100, pictures::Gradient(1100, 1100), false); }, 640, 640,
                          640},
        ScreenPictureCase{"PngBeyondTheLimit", "beyond.png",
                          [] { return pictures::Png(1300, 1000, pictures::Gradient(1300, 1000), false); }, 0, 0, 832},
        ScreenPictureCase{
            "FileBeyondTheLimit", "padded.jpg",
            [] { return WithTrailingBytes(pictures::Jpeg(64, 48, pictures::Gradient(64, 48)), 5u << 20); }, 0, 0, 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loading, AScreenAnimationKeepsItsStripWithinTheLimit)
{
    // Two full-screen frames make a strip of 960 x 640 = 614400 pixels, half the limit.
    std::vector<pictures::GifFrameSpec> frames(2, pictures::SolidGifFrame(480, 640, 1, 5));
    GfxImage image;
    int count = 0;
    EXPECT_EQ(GfxLoadScreenAnimation(image, screen.display,
                                     Put("two.gif", pictures::Gif(480, 640, GifPalette(), frames)).c_str(), &count),
              1);
    EXPECT_EQ(image.width, 960);
    // Five frames make 2400 x 640 = 1536000 pixels, more than the 1228800 of four screens.
    frames.resize(5, frames[0]);
    const std::u16string five = Put("five.gif", pictures::Gif(480, 640, GifPalette(), frames));
    EXPECT_EQ(GfxLoadScreenAnimation(image, screen.display, five.c_str(), &count), 0);
    EXPECT_EQ(image.width, 0);
    // The same file loads without the limit, so the refusal above was not due to the file.
    EXPECT_EQ(image.LoadAnimatedGif(screen.display, five.c_str(), &count), 1);
    EXPECT_EQ(image.width, 2400);
}

TEST_F(Loading, TheDefaultThemeLoadsWithItsAlpha)
{
    std::filesystem::copy(std::string(KELVO_SOURCE_DIR) + "/gfx", device.root() + "/gfx",
                          std::filesystem::copy_options::recursive);
    int pictures = 0, withPlane = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device.root() + "/gfx")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".png" && extension != ".jpg") continue;
        // Cutting off the root leaves a path that begins with a slash; with the slashes turned
        // round it is an absolute path on the device.
        const std::string relative = entry.path().string().substr(device.root().size());
        std::u16string path(relative.begin(), relative.end());
        for (char16_t& c : path)
            if (c == u'/') c = u'\\';
        GfxImage image;
        // Stops at the first picture that fails, and the message names its file.
        ASSERT_EQ(image.Load(screen.display, path.c_str(), 0, 0, 0, false), 1) << relative;
        EXPECT_GT(image.width, 0) << relative;
        if (image.HasAlphaPlane()) ++withPlane;
        ++pictures;
    }
    // Lower bounds, so that the test cannot pass on an empty folder or on pictures that all lost
    // their alpha. They need adjusting if the theme shrinks below them.
    EXPECT_GT(pictures, 600);
    EXPECT_GT(withPlane, 100);
}

// ---- snapshot, keeping, streams, contacts --------------------------------------------

TEST_F(Loading, WithoutAPathTheBackBufferIsCopied)
{
    // Written straight into the back buffer. At rotation 0 layout and physical positions are the
    // same, so the copy must show it at (3, 2).
    PhysicalPixel(screen.display, 3, 2) = 0x1234;
    GfxImage image;
    ASSERT_EQ(image.Load(screen.display, nullptr, 0, 0, 0, false), 1);
    EXPECT_EQ(image.width, 480);
    EXPECT_EQ(image.height, 640);
    EXPECT_EQ(At(image, 3, 2), 0x1234);
}

TEST_F(Loading, AKeepingLoadKeepsThePictureUntilReset)
{
    const std::u16string path = Put("keep.jpg", pictures::Jpeg(64, 48, pictures::Gradient(64, 48)));
    GfxImage image;
    // The last argument asks to keep the decoded picture. Mode 4 fits 64 x 48 into the 32 x 32
    // box, so the image is 32 wide.
    ASSERT_EQ(image.Load(screen.display, path.c_str(), 4, 32, 32, true), 1);
    ASSERT_NE(image.keptPicture, nullptr);
    ImageInfo info{};
    image.keptPicture->GetImageInfo(&info);
    // The kept picture has the file's own size, not the fitted one, so it can be scaled again
    // without loss.
    EXPECT_EQ(info.Width, 64u);
    EXPECT_EQ(image.width, 32);
    // A load that does not ask to keep leaves the picture kept earlier in place; it does not
    // replace or release it.
    ASSERT_EQ(image.Load(screen.display, path.c_str(), 0, 0, 0, false), 1);
    EXPECT_NE(image.keptPicture, nullptr);
    // Reset(false) keeps the buffers for reuse but still lets go of the kept picture.
    image.Reset(false);
    EXPECT_EQ(image.keptPicture, nullptr);
}

TEST_F(Loading, FileStreamsGiveTheirSizeAndBlock)
{
    const std::u16string path = Put("data.bin", Bytes(1234, 7));
    IStream* stream = nullptr;
    // An opened stream belongs to the caller and has to be closed with GfxCloseFileStream.
    ASSERT_EQ(GfxOpenFileStream(path.c_str(), &stream), S_OK);
    DWORD size = 0;
    ASSERT_EQ(GfxGetStreamSize(stream, &size), S_OK);
    EXPECT_EQ(size, 1234u);
    EXPECT_EQ(GfxGetStreamSize(nullptr, &size), E_INVALIDARG);
    GfxCloseFileStream(stream);
    // The variable still holds the closed stream here, so the check below proves that a failed
    // open sets it to null.
    EXPECT_NE(GfxOpenFileStream(u"\\pics\\none.bin", &stream), S_OK);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(Loading, StreamsFitIntoTheBox)
{
    const std::u16string path = Put("s.png", pictures::Png(200, 100, pictures::Gradient(200, 100), false));
    IStream* stream = nullptr;
    ASSERT_EQ(GfxOpenFileStream(path.c_str(), &stream), S_OK);
    GfxImage image;
    // Returns an HRESULT, where success is S_OK and thus 0, unlike the 1 returned by Load. 200 x
    // 100 fitted into 50 x 50 becomes 50 x 25.
    EXPECT_EQ(image.LoadStream(screen.display, stream, 50, 50), S_OK);
    EXPECT_EQ(image.width, 50);
    EXPECT_EQ(image.height, 25);
    // LoadStream does not take over the stream, so it is closed here after the load.
    GfxCloseFileStream(stream);
}

TEST_F(Loading, ContactPicturesByPhoneNumber)
{
    // This is a path on the host, because the contact command reads the picture from there.
    const std::string file = device.root() + "/ann.png";
    ASSERT_TRUE(pictures::SaveFile(file, pictures::Png(120, 80, pictures::Gradient(120, 80), false)));
    device.Control({"contact", "add", "Ann", "+44 7700 900123", "--picture", file});
    device.Control({"contact", "add", "Bob", "555 0100"});
    device.UseDriver();

    GfxImage image;
    // A national number with a leading 0 finds the contact stored with +44. The square box of 60
    // turns 120 x 80 into 60 x 40.
    ASSERT_EQ(image.LoadContactPicture(screen.display, ContactBoxSquare, u"07700900123", 60), 1);
    EXPECT_EQ(image.width, 60);
    EXPECT_EQ(image.height, 40);
    // With ContactBoxQuarter the size passed is 0 and the box comes from the screen: 240 is half
    // its width, and the height follows as 80 * 240 / 120 = 160.
    ASSERT_EQ(image.LoadContactPicture(screen.display, ContactBoxQuarter, u"+447700900123", 0), 1);
    EXPECT_EQ(image.width, 240);
    EXPECT_EQ(image.height, 160);

    // Without a picture or without a contact the image stays as it was.
    EXPECT_EQ(image.LoadContactPicture(screen.display, ContactBoxSquare, u"5550100", 60), 0);
    EXPECT_EQ(image.LoadContactPicture(screen.display, ContactBoxSquare, u"0100", 60), 0);
    // These are the last digits of the first contact's number, which does have a picture: so short
    // an ending does not count as a match.
    EXPECT_EQ(image.LoadContactPicture(screen.display, ContactBoxSquare, u"123", 60), 0);
    // Still the width from the last successful load.
    EXPECT_EQ(image.width, 240);
}

TEST_F(Loading, ContactCommandChecksItsPicture)
{
    const std::string notPicture = device.root() + "/notes.txt";
    ASSERT_TRUE(pictures::SaveFile(notPicture, Bytes{'h', 'i'}));
    std::string out;
    // Calls the platform's Control directly because it returns whether the command succeeded,
    // which is what is checked here.
    EXPECT_FALSE(testing_platform::Control({"contact", "add", "Eve", "123", "--picture", notPicture}, out));
    // A number without digits is refused, and so is the command below with no number at all.
    EXPECT_FALSE(testing_platform::Control({"contact", "add", "Eve", "no digits"}, out));
    EXPECT_FALSE(testing_platform::Control({"contact", "add", "Eve"}, out));
    // An empty list shows that the refused commands did not leave a half-made contact behind.
    EXPECT_EQ(device.Control({"contact", "list"}), "");
}

}  // namespace
