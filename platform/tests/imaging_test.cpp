// The imaging service over memory streams: each file format decoded with its
// information and pixels, JPEG's reduced scales, GIF frames and delays, the
// decode limits, cut and damaged files, memory streams, and the inputs the
// fuzzers found.
#include "fuzz/decode.h"
#include "platform/imaging.h"
#include "platform/imaging_codecs.h"
#include "platform/tests/picture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using pictures::Bytes;

// Puts the bytes into a movable global block and wraps a stream round it. The caller gets one
// reference and must release it.
IStream* StreamOf(const Bytes& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    // With no bytes the copy is skipped, since the vector's data pointer may then be null, which
    // memcpy does not allow even for a length of zero.
    if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, so the last Release frees it and the handle need not be
    // returned to the caller.
    CreateStreamOnHGlobal(block, TRUE, &stream);
    return stream;
}

// A picture made from the bytes, released with the object.
struct Picture {
    IImagingFactory* factory = nullptr;
    IImage* image = nullptr;
    // Tests look at this before they use image: unless it is S_OK there may be no image behind
    // Info.
    HRESULT made = E_FAIL;
    explicit Picture(const Bytes& bytes)
    {
        CreateImagingFactory(&factory);
        IStream* stream = StreamOf(bytes);
        made = factory->CreateImageFromStream(stream, &image);
        // Our reference goes at once, before any pixels are asked for. The image therefore has to
        // hold on to whatever data a later decode by Pixels needs.
        stream->Release();
    }
    ~Picture()
    {
        // A refused file leaves image null, which many tests here bring about on purpose.
        if (image != nullptr) image->Release();
        factory->Release();
    }
    // Needs a picture that was made, as it calls through image. A failed call is reported but does
    // not stop the test, and the caller then gets zeroes.
    ImageInfo Info()
    {
        ImageInfo info{};
        EXPECT_EQ(image->GetImageInfo(&info), S_OK);
        return info;
    }
    // The pixels at width x height (0: own size); empty when the decode fails.
    std::vector<uint32_t> Pixels(UINT width = 0, UINT height = 0)
    {
        IBitmapImage* bitmap = nullptr;
        if (FAILED(factory->CreateBitmapFromImage(image, width, height, PixelFormat32bppARGB,
                                                  InterpolationHintAveraging, &bitmap)))
            return {};
        BitmapData data{};
        EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), S_OK);
        std::vector<uint32_t> out(static_cast<size_t>(data.Width) * data.Height);
        // Rows are copied one at a time because Stride, the distance between rows in bytes, may be
        // more than Width * 4. The result is packed, so pixel x, y is at y * Width + x.
        for (UINT y = 0; y < data.Height; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * data.Width,
                        static_cast<const uint8_t*>(data.Scan0) + static_cast<size_t>(y) * data.Stride,
                        static_cast<size_t>(data.Width) * 4);
        bitmap->UnlockBits(&data);
        bitmap->Release();
        return out;
    }
};

// Gives the largest difference in any one of the four channels, not their sum. For 0xFF102030 and
// 0xFF122830 the differences are 0, 8, 2 and 0 from the lowest byte up, so the result is 8. The
// channels become int before the subtraction, as an unsigned difference would wrap when b is the
// larger.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst =
            std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

// The width makes three bands of eight columns, whose edges at 8 and 16 Translucent relies on. A
// change here must keep its ramp in step.
constexpr uint32_t W = 24, H = 16;

// A pattern with alpha: opaque at the left, clear at the right, a ramp between.
std::vector<uint32_t> Translucent()
{
    std::vector<uint32_t> p = pictures::Gradient(W, H);
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            // The ramp runs over columns 8 to 15: 7 * 255 / 7 = 255 at column 8, 6 * 255 / 7 = 218
            // at column 9, and 0 at column 15. The tests for x < 8 and x >= 16 come first, so 15 -
            // x, which is unsigned, cannot go below zero.
            const uint32_t a = x < 8 ? 255 : x >= 16 ? 0 : (15 - x) * 255 / 7;
            // The gradient's colour stays under the new alpha, even where that is 0. The format
            // test compares only alpha at such pixels.
            p[y * W + x] = (p[y * W + x] & 0xFFFFFF) | a << 24;
        }
    return p;
}

// One row of the format table: how to make the file and what must come back. The file and its
// pixels are given as functions, so they are built when the test runs and not when the table is
// set up.
struct FormatCase {
    const char* name;
    std::function<Bytes()> make;
    ImageFormat format;
    // Whether the information must carry the PixelFormatAlpha flag.
    bool alpha;
    std::function<std::vector<uint32_t>()> expected;
    int tolerance;  // per channel
};
// GoogleTest finds this overload by the argument's type and prints the short name in its messages
// in place of the object's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint32_t> Opaque() { return pictures::Gradient(W, H); }

// Indices 0 to 4 are black, red, green, blue and white, all opaque. GifFile and GifPixels take
// their indices modulo 5 to stay inside it.
std::vector<uint32_t> Palette() { return {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}; }

// What GifFile must decode to. As 24 % 5 is 4, each row starts one index lower than the row above:
// row 0 with index 0, row 1 with 4, row 2 with 3. Rows that are shifted or swapped with a
// neighbour therefore show up as wrong colours.
std::vector<uint32_t> GifPixels()
{
    std::vector<uint32_t> p(W * H);
    for (uint32_t i = 0; i < W * H; ++i) p[i] = Palette()[i % 5];
    return p;
}

Bytes GifFile()
{
    // One frame at 0, 0 over the whole screen. The last value, -1, names no transparent index,
    // which is why the table expects this file to have no alpha.
    pictures::GifFrameSpec frame{0, 0, W, H, std::vector<uint8_t>(W * H), 7, -1};
    for (uint32_t i = 0; i < W * H; ++i) frame.indices[i] = static_cast<uint8_t>(i % 5);
    return pictures::Gif(W, H, Palette(), {frame});
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, DecodesWithItsInformationAndPixels)
{
    const FormatCase& c = GetParam();
    Picture picture(c.make());
    // A hard stop, since Info and Pixels below both need the image.
    ASSERT_EQ(picture.made, S_OK);
    ImageInfo info = picture.Info();
    EXPECT_EQ(info.RawDataFormat, c.format);
    EXPECT_EQ(info.Width, W);
    EXPECT_EQ(info.Height, H);
    EXPECT_EQ((info.PixelFormat & PixelFormatAlpha) != 0, c.alpha);
    std::vector<uint32_t> pixels = picture.Pixels();
    std::vector<uint32_t> expected = c.expected();
    // The sizes must agree before the loop indexes both vectors with the same i.
    ASSERT_EQ(pixels.size(), expected.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Clear pixels keep no colour worth comparing.
        if ((expected[i] >> 24) == 0) {
            EXPECT_EQ(pixels[i] >> 24, 0u) << i;
            continue;
        }
        // Stops at the first pixel that is too far off; otherwise a broken decoder could print a
        // message for each of the 384 pixels.
        ASSERT_LE(ChannelDistance(pixels[i], expected[i]), c.tolerance)
            << "pixel " << i << ": " << std::hex << pixels[i] << " for " << expected[i];
    }
}

// The tolerance follows from what each format can keep. PNG, GIF and the 24 and 32 bit BMPs store
// every channel whole and must match exactly. Five bits a channel leave steps of about 8, and JPEG
// is lossy even at quality 95, so it gets 16. The lambda at the end turns each name into part of
// the test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Imaging, FormatTable,
    ::testing::Values(
        FormatCase{"PngRgb", [] { return pictures::Png(W, H, Opaque(), false); }, ImageFormat::Png, false, Opaque, 0},
        FormatCase{"PngRgba", [] { return pictures::Png(W, H, Translucent(), true); }, ImageFormat::Png, true,
                   Translucent, 0},
        FormatCase{"Jpeg", [] { return pictures::Jpeg(W, H, Opaque(), 95); }, ImageFormat::Jpeg, false, Opaque, 16},
        FormatCase{"JpegProgressive", [] { return pictures::Jpeg(W, H, Opaque(), 95, true); }, ImageFormat::Jpeg, false,
                   Opaque, 16},
        FormatCase{"Gif", GifFile, ImageFormat::Gif, false, GifPixels, 0},
        FormatCase{"Bmp555", [] { return pictures::Bmp(W, H, Opaque(), pictures::BmpKind::Rgb555); }, ImageFormat::Bmp,
                   false, Opaque, 8},
        FormatCase{"Bmp565", [] { return pictures::Bmp(W, H, Opaque(), pictures::BmpKind::Rgb565); }, ImageFormat::Bmp,
                   false, Opaque, 8},
        FormatCase{"Bmp24", [] { return pictures::Bmp(W, H, Opaque(), pictures::BmpKind::Rgb24); }, ImageFormat::Bmp,
                   false, Opaque, 0},
        FormatCase{"Bmp24TopDown", [] { return pictures::Bmp(W, H, Opaque(), pictures::BmpKind::Rgb24, true); },
                   ImageFormat::Bmp, false, Opaque, 0},
        FormatCase{"Bmp32", [] { return pictures::Bmp(W, H, Opaque(), pictures::BmpKind::Rgb32); }, ImageFormat::Bmp,
                   false, Opaque, 0},
        FormatCase{"Bmp32Alpha", [] { return pictures::Bmp(W, H, Translucent(), pictures::BmpKind::Argb32); },
                   ImageFormat::Bmp, true, Translucent, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A size asked of the JPEG decoder and the size it must really decode at. A wanted size of 0 x 0
// stands for the picture's own.
struct ScaleCase {
    const char* name;
    uint32_t wantWidth, wantHeight;
    uint32_t decodedWidth, decodedHeight;
};
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class JpegScales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(JpegScales, DecodesAtTheSmallestScaleThatCoversTheSize)
{
    const ScaleCase& c = GetParam();
    // The decoder is called directly here. Through the factory the bitmap would come back at the
    // asked size, which would hide the scale the decoder chose. The header is read first, into the
    // same source the decode then works from.
    imaging::Source source;
    source.bytes = pictures::Jpeg(800, 600, pictures::Gradient(800, 600));
    ASSERT_TRUE(imaging::ReadHeader(source));
    imaging::Pixels pixels;
    ASSERT_TRUE(imaging::DecodeJpeg(source, c.wantWidth, c.wantHeight, pixels));
    EXPECT_EQ(pixels.width, c.decodedWidth);
    EXPECT_EQ(pixels.height, c.decodedHeight);
}

// JPEG scales in eighths, here steps of 100 x 75, and both sides must be covered. Seven eighths is
// 700 x 525, so 701 x 526 needs the full size. Half is 400 x 300, so a width of 401 alone moves
// the decode up to five eighths, 500 x 375. One eighth is the smallest step, so 40 x 30 still
// gives 100 x 75.
INSTANTIATE_TEST_SUITE_P(
    Imaging, JpegScales,
    ::testing::Values(ScaleCase{"OwnSize", 0, 0, 800, 600}, ScaleCase{"Full", 800, 600, 800, 600},
                      ScaleCase{"JustOverSevenEighths", 701, 526, 800, 600},
                      ScaleCase{"JustOverHalf", 401, 300, 500, 375}, ScaleCase{"Half", 400, 300, 400, 300},
                      ScaleCase{"ThreeEighths", 201, 150, 300, 225}, ScaleCase{"Quarter", 200, 150, 200, 150},
                      ScaleCase{"Eighth", 100, 75, 100, 75}, ScaleCase{"BelowAnEighth", 40, 30, 100, 75}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Imaging, ThumbnailAndScaledBitmapHaveTheAskedSize)
{
    Picture picture(pictures::Jpeg(800, 600, pictures::Gradient(800, 600)));
    ASSERT_EQ(picture.made, S_OK);
    IImage* thumbnail = nullptr;
    // 120 x 90 is not one of JPEG's own eighths of 800 x 600, so the exact size needs a resize
    // after the decode.
    ASSERT_EQ(picture.image->GetThumbnail(120, 90, &thumbnail), S_OK);
    ImageInfo info{};
    thumbnail->GetImageInfo(&info);
    EXPECT_EQ(info.Width, 120u);
    EXPECT_EQ(info.Height, 90u);
    EXPECT_EQ(info.RawDataFormat, ImageFormat::Jpeg);
    thumbnail->Release();
    // A scaled bitmap keeps the gradient: the far corner stays bright red-green.
    std::vector<uint32_t> pixels = picture.Pixels(80, 60);
    ASSERT_EQ(pixels.size(), 80u * 60u);
    // 1398 is 799 + 599, the coordinates of the last source pixel added up, which makes the last
    // channel 254. Each result pixel stands for 10 x 10 source pixels, so the tolerance has to
    // cover both that averaging and the loss from JPEG.
    EXPECT_LE(ChannelDistance(pixels.back(), pictures::Argb(255, 255, 255, 255 * 1398 / 1400)), 24);
}

TEST(Imaging, AveragingDoesNotBleedClearColours)
{
    // Opaque white beside clear red: the halved picture stays white where it shows.
    std::vector<uint32_t> argb(4 * 2);
    // In both rows, columns 0 and 1 are white and columns 2 and 3 are clear red.
    for (int i = 0; i < 8; ++i) argb[i] = (i % 4) < 2 ? 0xFFFFFFFFu : 0x00FF0000u;
    // At 2 x 1 each result pixel covers a 2 x 2 block that is wholly white or wholly clear, so
    // nothing mixes yet.
    Picture picture(pictures::Png(4, 2, argb, true));
    std::vector<uint32_t> pixels = picture.Pixels(2, 1);
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[1] >> 24, 0u);
    // At 1 x 1 all eight pixels mix. Colours weighted by alpha leave pure white, while a plain
    // mean would pull green and blue down to about 127. Alpha itself is the plain mean, 4 * 255 /
    // 8 = 127.5, rounded up to 128.
    std::vector<uint32_t> mixed = Picture(pictures::Png(4, 2, argb, true)).Pixels(1, 1);
    EXPECT_EQ(mixed[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(mixed[0] >> 24, 128u);
}

// ---- limits ---------------------------------------------------------------

TEST(ImagingLimits, PicturesBeyondTheLimitsFailCleanly)
{
    // One pixel over 4096 along a side is enough for refusal, however small the area. PNG, BMP and
    // GIF files are turned away when the picture is made, not at the decode.
    EXPECT_NE(Picture(pictures::Png(4097, 1, std::vector<uint32_t>(4097, 0xFF000000u), false)).made, S_OK);
    EXPECT_NE(Picture(pictures::Bmp(4097, 1, std::vector<uint32_t>(4097), pictures::BmpKind::Rgb24)).made, S_OK);
    EXPECT_NE(Picture(pictures::Gif(4097, 1, Palette(), {pictures::SolidGifFrame(4097, 1, 1, 0)})).made, S_OK);
    // 4096 x 2049 at 4 bytes a pixel is over 32 MiB.
    EXPECT_NE(Picture(pictures::Png(4096, 2049, std::vector<uint32_t>(4096u * 2049u), false)).made, S_OK);
    IImagingFactory* factory = nullptr;
    CreateImagingFactory(&factory);
    IBitmapImage* bitmap = nullptr;
    EXPECT_NE(factory->CreateNewBitmap(4097, 1, PixelFormat16bppRGB565, &bitmap), S_OK);
    // At two bytes a pixel this bitmap would take only about 16 MiB, yet it is refused: the area
    // limit does not loosen for a smaller pixel format.
    EXPECT_NE(factory->CreateNewBitmap(4096, 2049, PixelFormat16bppRGB565, &bitmap), S_OK);
    // Neither refused call may leave a bitmap behind, so there is nothing to release.
    EXPECT_EQ(bitmap, nullptr);
    factory->Release();
}

TEST(ImagingLimits, ALargeJpegDecodesOnlyWhereItsScaledDecodeFits)
{
    // Unlike the other formats, a JPEG wider than 4096 is still made, because a reduced decode may
    // fit. The limit then applies to each decode.
    Picture picture(pictures::Jpeg(4104, 8, pictures::Gradient(4104, 8), 50));
    ASSERT_EQ(picture.made, S_OK);
    EXPECT_EQ(picture.Info().Width, 4104u);
    EXPECT_TRUE(picture.Pixels().empty());
    // Exactly half each way, so the decoder works at 2052 x 4, which is inside the limit.
    EXPECT_EQ(picture.Pixels(2052, 4).size(), 2052u * 4u);
    // An eighth of the width is 513, the smallest scale that covers 400, and the bitmap is then
    // brought down to the asked size.
    EXPECT_EQ(picture.Pixels(400, 1).size(), 400u);
}

TEST(ImagingLimits, AProgressiveJpegDecodesOnlyWhereItsCoefficientsFit)
{
    // Read in many scans, a file keeps all its coefficients (2 bytes a pixel
    // in grey) at full size while it decodes, whatever the scale.
    EXPECT_EQ(Picture(pictures::FlatGreyJpeg(4000, 4000, 128, true)).Pixels(1000, 1000).size(), 1000u * 1000u);
    // 750 x 725 is exactly an eighth each way, so the pixels themselves would fit easily and only
    // the coefficients can cause the refusal. The header alone is enough to make the picture, so
    // the failure comes at the decode.
    Picture tooLarge(pictures::FlatGreyJpeg(6000, 5800, 128, true));  // 70 MB of coefficients
    ASSERT_EQ(tooLarge.made, S_OK);
    EXPECT_TRUE(tooLarge.Pixels(750, 725).empty());
    // Read in one scan, the same picture decodes at the same scale.
    EXPECT_EQ(Picture(pictures::FlatGreyJpeg(6000, 5800, 128, false)).Pixels(750, 725).size(), 750u * 725u);
}

TEST(ImagingLimits, GifFramesAreBounded)
{
    // Exactly the limit must pass and one frame more must fail, which pins the comparison at its
    // edge. The refusal comes when the picture is made.
    std::vector<pictures::GifFrameSpec> frames(imaging::kMaxGifFrames, pictures::SolidGifFrame(2, 2, 1, 5));
    EXPECT_EQ(Picture(pictures::Gif(2, 2, Palette(), frames)).made, S_OK);
    frames.push_back(pictures::SolidGifFrame(2, 2, 1, 5));
    EXPECT_NE(Picture(pictures::Gif(2, 2, Palette(), frames)).made, S_OK);
}

TEST(ImagingLimits, ProgressiveJpegScansAreBounded)
{
    // Every scan of a progressive file is counted; a file with more than the
    // limit is refused.
    Bytes file = pictures::Jpeg(64, 64, pictures::Gradient(64, 64), 90, true);
    // The file as encoded has to decode, or the failure at the end would prove nothing about the
    // number of scans.
    EXPECT_FALSE(Picture(file).Pixels().empty());
    // Repeat the last scan until the count is over the limit.
    const size_t lastScan = [&] {
        // Ends up at the last FF DA, the marker that starts a scan. Inside compressed data a byte
        // of FF is followed by 00 or a restart marker, so the pair cannot turn up there by chance.
        // The loop stops one byte early because it reads i + 1.
        size_t at = 0;
        for (size_t i = 0; i + 1 < file.size(); ++i)
            if (file[i] == 0xFF && file[i + 1] == 0xDA) at = i;
        return at;
    }();
    // From the last scan's marker up to, but not including, the two bytes FF D9 that end the file.
    Bytes scan(file.begin() + static_cast<std::ptrdiff_t>(lastScan), file.end() - 2);
    Bytes many(file.begin(), file.end() - 2);
    // The file already holds at least one scan, so adding as many copies as the limit allows is
    // sure to go over it.
    for (int i = 0; i < imaging::kMaxJpegScans; ++i) many.insert(many.end(), scan.begin(), scan.end());
    // The end marker is put back, so the long file is complete and does not fail merely for being
    // cut off.
    many.push_back(0xFF);
    many.push_back(0xD9);
    EXPECT_TRUE(Picture(many).Pixels().empty());
}

// ---- GIF frames ---------------------------------------------------------------

TEST(ImagingGif, FramesDelaysAndTransparency)
{
    // Frame 0 is filled with index 1, which is also its transparent index, so it is wholly clear.
    // Frame 1 is solid green. Frame 2 covers just two pixels in the middle row, from column 1, in
    // blue.
    std::vector<pictures::GifFrameSpec> frames = {
        pictures::SolidGifFrame(4, 3, 1, 5, 1),
        pictures::SolidGifFrame(4, 3, 2, 0),
        pictures::GifFrameSpec{1, 1, 2, 1, {3, 3}, -1, -1},
    };
    IImagingFactory* factory = nullptr;
    CreateImagingFactory(&factory);
    IStream* stream = StreamOf(pictures::Gif(4, 3, Palette(), frames));
    IImageDecoder* decoder = nullptr;
    ASSERT_EQ(factory->CreateImageDecoder(stream, DecoderInitFlagBuiltIn1st, &decoder), S_OK);
    // The decoder goes on reading frames below after this reference is gone, so it must keep the
    // data itself.
    stream->Release();
    ImageInfo info{};
    decoder->GetImageInfo(&info);
    EXPECT_EQ(info.RawDataFormat, ImageFormat::Gif);
    EXPECT_NE(info.PixelFormat & PixelFormatAlpha, 0u);
    UINT count = 0;
    decoder->GetFrameCount(FrameDimension::Time, &count);
    EXPECT_EQ(count, 3u);

    UINT size = 0;
    ASSERT_EQ(decoder->GetPropertyItemSize(PropertyTagFrameDelay, &size), S_OK);
    // Eight-byte elements give the PropertyItem, which holds a pointer, the alignment it needs.
    // The + 1 rounds up: a size of 28 gives 4 elements, or 32 bytes.
    std::vector<uint64_t> storage(size / 8 + 1);
    auto* item = reinterpret_cast<PropertyItem*>(storage.data());
    // A buffer even one byte short must be refused.
    EXPECT_NE(decoder->GetPropertyItem(PropertyTagFrameDelay, size - 1, item), S_OK);
    ASSERT_EQ(decoder->GetPropertyItem(PropertyTagFrameDelay, size, item), S_OK);
    // Three frames with a four-byte delay each.
    ASSERT_EQ(item->length, 12u);
    const auto* delays = static_cast<const uint32_t*>(item->value);
    // The first frame's delay comes back as it was given. The second was given 0 and the third -1,
    // and both read as 0.
    EXPECT_EQ(delays[0], 5u);
    EXPECT_EQ(delays[1], 0u);
    EXPECT_EQ(delays[2], 0u);

    // Frames count from 0, so 3 is the first index past the end.
    EXPECT_NE(decoder->SelectActiveFrame(FrameDimension::Time, 3), S_OK);
    IBitmapImage* bitmap = nullptr;
    // One bitmap, in the decoder's own pixel format, takes all three frames in turn. What an
    // earlier frame left in it must not show through a later one.
    factory->CreateNewBitmap(4, 3, info.PixelFormat, &bitmap);
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(bitmap->Data());
    struct Expect {
        UINT frame;
        uint32_t topLeft, middle;
    };
    // Frame 2 follows solid green, yet its top left pixel must be clear: a frame is decoded alone,
    // not drawn over the one before it, and pixels outside its rectangle are cleared.
    for (const Expect& e : {Expect{0, 0x00000000u, 0x00000000u}, Expect{1, 0xFF00FF00u, 0xFF00FF00u},
                            Expect{2, 0x00000000u, 0xFF0000FFu}}) {
        // Each frame takes the same steps in this order: select it, begin with the target bitmap,
        // decode, end.
        ASSERT_EQ(decoder->SelectActiveFrame(FrameDimension::Time, e.frame), S_OK);
        ASSERT_EQ(decoder->BeginDecode(bitmap), S_OK);
        EXPECT_EQ(decoder->Decode(), S_OK);
        EXPECT_EQ(decoder->EndDecode(S_OK), S_OK);
        EXPECT_EQ(pixels[0], e.topLeft) << "frame " << e.frame;
        // Row 1, column 1 of a picture four pixels wide. This is also the first pixel of frame 2's
        // small rectangle.
        EXPECT_EQ(pixels[4 + 1], e.middle) << "frame " << e.frame;
    }
    bitmap->Release();
    decoder->Release();
    factory->Release();
}

// ---- damaged files -------------------------------------------------------------

struct DamageCase {
    const char* name;
    std::function<Bytes()> make;
};
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

// Cut anywhere or with its first bytes spoilt, a file gives no picture; a
// picture made from a file cut inside its data does not decode.
TEST_P(DamagedFiles, FailCleanly)
{
    const Bytes whole = GetParam().make();
    // The undamaged file must decode first, or the failures below would say nothing about the
    // damage.
    ASSERT_FALSE(Picture(whole).Pixels().empty());
    // Nothing at all, part of a signature, a cut at ten bytes, half the file, and all but the last
    // byte.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{10}, whole.size() / 2, whole.size() - 1}) {
        Picture picture(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        // A cut may be noticed when the picture is made or only at the decode. Either is accepted,
        // as long as no pixels come out.
        if (picture.made == S_OK) {
            EXPECT_TRUE(picture.Pixels().empty()) << "cut at " << cut;
        }
    }
    Bytes spoilt = whole;
    // The second byte belongs to the signature of all four formats, and an XOR with a value other
    // than 0 is sure to change it, so the file matches no known format.
    spoilt[1] ^= 0x55;
    EXPECT_NE(Picture(spoilt).made, S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Imaging, DamagedFiles,
    ::testing::Values(DamageCase{"Png", [] { return pictures::Png(W, H, Translucent(), true); }},
                      DamageCase{"Jpeg", [] { return pictures::Jpeg(W, H, Opaque()); }},
                      DamageCase{"JpegProgressive", [] { return pictures::Jpeg(W, H, Opaque(), 90, true); }},
                      DamageCase{"Gif", GifFile},
                      DamageCase{"Bmp24", [] { return pictures::Bmp(W, H, Opaque(), pictures::BmpKind::Rgb24); }},
                      DamageCase{"Bmp565", [] { return pictures::Bmp(W, H, Opaque(), pictures::BmpKind::Rgb565); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Imaging, DamagedPngDataFails)
{
    Bytes file = pictures::Png(W, H, Opaque(), false);
    file[file.size() / 2] ^= 0xFF;  // inside the compressed pixels: a checksum fails
    EXPECT_TRUE(Picture(file).Pixels().empty());
}

TEST(Imaging, BmpHeadersThatLieAreRefused)
{
    const Bytes good = pictures::Bmp(W, H, Opaque(), pictures::BmpKind::Rgb24);
    // Copies the good file and overwrites four bytes at the given offset, lowest byte first as BMP
    // stores them: H + 1 = 17 becomes 11 00 00 00 in hex. Each file thus has one false field. The
    // offsets used are those of the pixel data's position (10), the header's length (14), the
    // width (18), the height (22) and the compression (30).
    auto with = [&](size_t at, uint32_t value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    EXPECT_NE(Picture(with(10, 0xFFFFFFF0u)).made, S_OK);  // pixels beyond the file
    EXPECT_NE(Picture(with(14, 0x7FFFFFFFu)).made, S_OK);  // header longer than the file
    EXPECT_NE(Picture(with(18, 0)).made, S_OK);            // no width
    // A row is 24 * 3 = 72 bytes with no padding, so the extra row asks for 72 bytes the file does
    // not have.
    EXPECT_NE(Picture(with(22, H + 1)).made, S_OK);        // more rows than the file holds
    EXPECT_NE(Picture(with(30, 1)).made, S_OK);            // run-length data of 24 bits
}

// ---- run-length BMP ----------------------------------------------------------------

// Sixteen colours told apart by every channel.
uint32_t RunColour(uint32_t index) { return 0xFF000000u | (index * 0x11) << 16 | (0xFF - index * 0x11) << 8 | index; }

struct RunLengthCase {
    const char* name;
    uint32_t width;
    int32_t height;  // negative: top-down
    uint32_t bits;
    // In Rle8Runs, 4 1 fills the bottom row with 1111, 0 0 goes up a line, and 2 2 2 3 give 2233
    // above it. In 4 bits a byte holds two indices, so 5 0x12 gives 1 2 1 2 1. Listed indices are
    // padded to an even number of bytes: three 8-bit ones take a fourth byte that is skipped.
    Bytes data;
    const char* pixels;  // palette indices in hex, top row first; null: refused
    // Left at 0 where the data suits the bit depth. The last two rows set it to 1 or 2 to pair
    // 8-bit runs with 4-bit pixels and the reverse, which must be refused.
    uint32_t compression = 0;
};
void PrintTo(const RunLengthCase& c, std::ostream* out) { *out << c.name; }

class RunLengthBmp : public ::testing::TestWithParam<RunLengthCase> {};

// Pixels that the data moves over come out as index 0. In Rle8MoveSkipsPixels the 5 lands at the
// bottom left and leaves the position at column 1; the move by 2, 1 leads to column 3 one row up,
// where the 6 goes, and all other pixels stay 0. A missing 0 1 is forgiven only once the last row
// has been ended.
TEST_P(RunLengthBmp, ExpandsOrRefuses)
{
    const RunLengthCase& c = GetParam();
    std::vector<uint32_t> palette;
    // A palette of 256 entries repeats the sixteen colours, so one hex digit is enough to name any
    // expected pixel.
    for (uint32_t i = 0; i < (c.bits == 4 ? 16u : 256u); ++i) palette.push_back(RunColour(i % 16));
    Picture picture(pictures::BmpRunLength(c.width, c.height, c.bits, palette, c.data, c.compression));
    if (c.pixels == nullptr) {
        // Refusal may come at either stage. The order matters: Pixels is asked for only when there
        // is an image.
        EXPECT_TRUE(picture.made != S_OK || picture.Pixels().empty());
        return;
    }
    ASSERT_EQ(picture.made, S_OK);
    EXPECT_EQ(picture.Info().PixelFormat & PixelFormatAlpha, 0u);
    std::vector<uint32_t> pixels = picture.Pixels();
    // The expected string has one character for each pixel, so its length must be width times
    // height.
    ASSERT_EQ(pixels.size(), std::strlen(c.pixels));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // One hex digit becomes an index: C gives 12.
        const uint32_t index = static_cast<uint32_t>(std::stoul(std::string(1, c.pixels[i]), nullptr, 16));
        EXPECT_EQ(pixels[i], RunColour(index)) << "pixel " << i << " of " << c.pixels;
    }
}

// The data as a file has it: bottom row first, pairs of count and indices,
// 0 0 ends a line, 0 1 the picture, 0 2 DX DY moves, 0 N is N indices.
INSTANTIATE_TEST_SUITE_P(
    Imaging, RunLengthBmp,
    ::testing::Values(RunLengthCase{"Rle8Runs",
                                    4,
                                    2,
                                    8,
                                    {4, 1, 0, 0, 2, 2, 2, 3, 0, 1},
                                    "2233"
                                    "1111"},
                      RunLengthCase{"Rle8IndicesPadded", 5, 1, 8, {0, 3, 4, 5, 6, 0, 2, 7, 0, 1}, "45677"},
                      RunLengthCase{"Rle8MoveSkipsPixels",
                                    4,
                                    3,
                                    8,
                                    {1, 5, 0, 2, 2, 1, 1, 6, 0, 1},
                                    "0000"
                                    "0006"
                                    "5000"},
                      RunLengthCase{"Rle8EndedByItsLastLine", 2, 1, 8, {2, 9, 0, 0}, "99"},
                      RunLengthCase{"Rle8TopDown",
                                    2,
                                    -2,
                                    8,
                                    {2, 1, 0, 0, 2, 2, 0, 1},
                                    "11"
                                    "22"},
                      RunLengthCase{"Rle4RunsAlternate", 5, 1, 4, {5, 0x12, 0, 1}, "12121"},
                      RunLengthCase{"Rle4IndicesPadded", 5, 1, 4, {0, 5, 0x34, 0x56, 0x70, 0, 0, 1}, "34567"},
                      RunLengthCase{"Rle4MoveAndLines",
                                    3,
                                    2,
                                    4,
                                    {0, 2, 1, 0, 2, 0xAB, 0, 0, 3, 0xCC, 0, 1},
                                    "CCC"
                                    "0AB"},
                      RunLengthCase{"RunPastTheLine", 4, 1, 8, {5, 1, 0, 1}, nullptr},
                      RunLengthCase{"IndicesPastTheLine", 2, 1, 8, {0, 3, 1, 2, 3, 0, 0, 1}, nullptr},
                      RunLengthCase{"Rle4RunPastTheLine", 3, 1, 4, {4, 0x11, 0, 1}, nullptr},
                      RunLengthCase{"MovePastTheSide", 4, 1, 8, {0, 2, 5, 0, 0, 1}, nullptr},
                      RunLengthCase{"MovePastTheTop", 4, 2, 8, {0, 2, 0, 3, 0, 1}, nullptr},
                      RunLengthCase{"RunAfterTheLastLine", 2, 1, 8, {2, 1, 0, 0, 2, 1, 0, 1}, nullptr},
                      RunLengthCase{"LineAfterTheLastLine", 2, 1, 8, {2, 1, 0, 0, 0, 0, 0, 1}, nullptr},
                      RunLengthCase{"DataEndsEarly", 2, 2, 8, {2, 1, 0, 0}, nullptr},
                      RunLengthCase{"IndicesCutShort", 4, 1, 8, {0, 4, 1, 2}, nullptr},
                      RunLengthCase{"MoveCutShort", 4, 1, 8, {0, 2, 1}, nullptr},
                      RunLengthCase{"Rle8OfFourBits", 4, 1, 4, {4, 1, 0, 1}, nullptr, 1},
                      RunLengthCase{"Rle4OfEightBits", 4, 1, 8, {4, 1, 0, 1}, nullptr, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- streams ---------------------------------------------------------------------

TEST(ImagingStream, ReadsSeeksAndFreesItsBlockOnlyWhenAsked)
{
    IStream* stream = StreamOf({1, 2, 3, 4, 5});
    uint8_t buffer[8] = {};
    ULONG read = 0;
    EXPECT_EQ(stream->Read(buffer, 3, &read), S_OK);
    EXPECT_EQ(read, 3u);
    // Only two bytes are left of the eight asked for. A short read is S_FALSE, not an error, and
    // the count tells how much arrived, with 4 and 5 now at the start of the buffer.
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_FALSE);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(buffer[1], 5);
    ULONGLONG at = 0;
    // One back from the end of five bytes is position 4.
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at, 4u);
    // From position 4 this would lead to -2, before the start, so the seek must fail.
    EXPECT_NE(stream->Seek(-6, STREAM_SEEK_CUR, &at), S_OK);
    // 7 is none of the three seek origins, which are 0 to 2.
    EXPECT_EQ(stream->Seek(0, 7, &at), STG_E_INVALIDFUNCTION);
    stream->Release();

    // The second half passes FALSE, so the block stays ours: it must outlive the stream and be
    // freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    IStream* kept = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &kept), S_OK);
    HGLOBAL same = nullptr;
    GetHGlobalFromStream(kept, &same);
    EXPECT_EQ(same, block);
    kept->Release();
    EXPECT_EQ(GlobalSize(block), 4u);  // still there: the stream did not own it
    // GlobalFree returns null on success, which also shows that the block had not been freed
    // already.
    EXPECT_EQ(GlobalFree(block), nullptr);
}

// ---- fuzzer finds ----------------------------------------------------------------

// Every input a fuzz target crashed on once goes through that target's steps
// again, and through the service as a whole.
TEST(ImagingRegressions, InputsTheFuzzersFoundDecodeWithoutFaults)
{
    // Ties a folder of saved inputs to the format and header reader that its fuzz target uses.
    struct Target {
        const char* folder;
        ImageFormat format;
        bool (*readHeader)(imaging::Source&);
    };
    const Target targets[] = {{"fuzz_png", ImageFormat::Png, imaging::ReadPngHeader},
                              {"fuzz_jpeg", ImageFormat::Jpeg, imaging::ReadJpegHeader},
                              {"fuzz_gif", ImageFormat::Gif, imaging::ReadGifHeader},
                              {"fuzz_bmp", ImageFormat::Bmp, imaging::ReadBmpHeader}};
    const std::filesystem::path root = std::filesystem::path(KELVO_SOURCE_DIR) / "fuzz" / "regressions";
    int files = 0;
    for (const Target& target : targets) {
        // A target without saved inputs may have no folder, and iterating over a missing one would
        // throw.
        if (!std::filesystem::exists(root / target.folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(root / target.folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra brackets round the first iterator keep this from being parsed as the
            // declaration of a function.
            Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            FuzzDecode(bytes.data(), bytes.size(), target.format, target.readHeader);
            // The service gets the bytes alone, without being told the format, so this takes a
            // different way in from the call above.
            Picture picture(bytes);
            // The result is ignored, since a saved input may decode or be refused. What counts is
            // that the process survives. The small odd size takes the scaling code along too.
            if (picture.made == S_OK) picture.Pixels(7, 5);
            ++files;
        }
    }
    // Without this, a wrong path would find no files and the test would pass having tried nothing.
    EXPECT_GT(files, 0);
}

}  // namespace
