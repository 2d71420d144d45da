// Checks the committed default theme against what the four programs read:
// every picture they load or test for exists at both densities, divides
// into the cells they cut it into, is large enough for the source offsets
// they use, doubles exactly from 96 to 192 dpi, and carries an alpha
// channel where they draw through one (or none where they must not); the
// tones of the program folder are plain PCM; lang.ini holds every text key
// in the form the lookup reads.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The build has to define KELVO_SOURCE_DIR, since nothing here does. The paths opened below all
// start from it, so the tests read the source tree itself and not an installed copy.
const std::filesystem::path kSource = KELVO_SOURCE_DIR;

// Sizes in the tables below are written in 96 dpi pixels and multiplied by scale before they are
// compared with a picture from folder.
struct Density {
    const char* folder;
    int scale;
};

// The order matters. ThemePicture takes the first entry as the base for the doubling check, so the
// entry with scale 1 must lead, and the wallpaper test pairs its screen sizes with these entries
// by index.
constexpr Density kDensities[] = {{"dpi96", 1}, {"dpi192", 2}};

std::filesystem::path DensityRoot(const Density& density) { return kSource / "gfx" / density.folder; }

// The pixels are stored row by row from the top, four bytes each, with the alpha value last. A
// picture read by its header only has an empty rgba and must not be given to HasInk.
struct Picture {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<uint8_t> rgba;  // filled by LoadPixels only
};

// Without withPixels only the header is parsed, which is enough for size and channel checks; with
// it the whole picture is decoded too, so damaged pixel data also gives nullopt. A missing file
// gives nullopt either way.
std::optional<Picture> ReadPngHeader(const std::filesystem::path& path, bool withPixels)
{
    // The simplified libpng interface requires a zeroed structure with its version set before
    // reading begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // This must be taken before image.format is overwritten below. After that the format is RGBA
    // for any file, and an opaque picture would look as if it had an alpha channel.
    picture.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (!withPixels) {
        // Beginning a read allocates state inside libpng that finishing the read releases. This
        // path never finishes, so it has to free the state itself.
        png_image_free(&image);
        return picture;
    }
    // The format is set first because PNG_IMAGE_SIZE is computed from it: a 10 by 16 picture needs
    // 10 * 16 * 4 = 640 bytes. A file without alpha is delivered with alpha 255 throughout, so all
    // of it counts as ink.
    image.format = PNG_FORMAT_RGBA;
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows from the top down, the layout HasInk indexes. No
    // background colour is needed because the alpha channel is kept.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return std::nullopt;
    return picture;
}

// Only the header is parsed, for the size. The alpha flag and the pixels of the result keep their
// defaults, so it is of use for size checks alone.
std::optional<Picture> ReadJpegHeader(const std::filesystem::path& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    jpeg_decompress_struct decompress;
    jpeg_error_mgr errors;
    // The error handler must be in place before the decompressor is created, because creation can
    // already report an error through it.
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_stdio_src(&decompress, file);
    const bool ok = jpeg_read_header(&decompress, TRUE) == JPEG_HEADER_OK;
    Picture picture;
    picture.width = static_cast<int>(decompress.image_width);
    picture.height = static_cast<int>(decompress.image_height);
    // The size has been copied out by now. The library does not close a file handed to
    // jpeg_stdio_src, so it is closed here, before the result is judged, whichever way that goes.
    jpeg_destroy_decompress(&decompress);
    std::fclose(file);
    if (!ok) return std::nullopt;
    return picture;
}

// Is any pixel of the rectangle not fully transparent?
bool HasInk(const Picture& picture, int x, int y, int w, int h)
{
    // The rectangle is clipped at the right and bottom edges, so one that lies wholly beyond the
    // picture gives false and a strip that is too short fails its check instead of being read out
    // of range. x and y must not be negative. Any alpha above 0 counts, even 1.
    for (int row = y; row < y + h && row < picture.height; ++row)
        for (int column = x; column < x + w && column < picture.width; ++column)
            if (picture.rgba[(static_cast<size_t>(row) * picture.width + column) * 4 + 3] != 0) return true;
    return false;
}

// This is about the channel in the file, not the pixel values: an Opaque picture must have no
// alpha channel at all, even one filled with 255.
enum class Plane { Alpha, Opaque };

// One picture as the programs use it. Sizes are in 96 dpi pixels; the
// picture at 192 dpi must be exactly twice as large.
struct PictureRule {
    const char* path;  // below the density folder
    int columns;       // equal cells side by side that the programs cut
    int rows;          // equal cells stacked
    // Both minimums grow with the density. Where the programs need no particular size, the table
    // repeats the cell count, which asks for at least one pixel per cell.
    int minWidth;
    int minHeight;
    Plane plane;  // Opaque: drawn as one-pixel strips or scaled full screen
};

// Each row becomes a test of its own, named after its path, so a path may stand here only once: a
// second row would produce a duplicate test name. The 206 + 17 is the right end of the last glyph
// in kStatusGlyphs, 223 pixels at 96 dpi and 446 at 192.
constexpr PictureRule kPictures[] = {
    // Lock screen: start-up graphics, slider and status bar.
    {"topbar.png", 1, 1, 1, 16, Plane::Opaque},
    {"ppressed.png", 1, 1, 1, 1, Plane::Alpha},
    {"system.png", 1, 1, 206 + 17, 16, Plane::Alpha},
    {"notice.png", 9, 1, 9, 1, Plane::Alpha},
    {"RedCircle.png", 2, 1, 2, 1, Plane::Alpha},
    {"triangle.png", 1, 1, 1, 1, Plane::Alpha},
    {"arrows.png", 2, 1, 2, 1, Plane::Alpha},
    {"sliden.png", 1, 1, 1, 1, Plane::Alpha},
    {"conicon.png", 7, 1, 7, 1, Plane::Alpha},
    {"flight.png", 1, 1, 1, 1, Plane::Alpha},
    // PIN pad and emergency dialer.
    {"pwbox.png", 1, 1, 1, 1, Plane::Alpha},
    {"pwkey.png", 1, 1, 1, 1, Plane::Alpha},
    {"pwasterik.png", 1, 1, 1, 1, Plane::Alpha},
    {"pwback.png", 1, 1, 1, 1, Plane::Alpha},
    {"ecasterik.png", 1, 1, 1, 1, Plane::Alpha},
    {"buttons.png", 4, 1, 4, 1, Plane::Alpha},
    {"buttonB.png", 2, 1, 2, 1, Plane::Alpha},
    {"buttonR.png", 2, 1, 2, 1, Plane::Alpha},
    // Call screens and power-off screen.
    {"buttonL.png", 2, 1, 2, 1, Plane::Alpha},
    {"buttonD.png", 2, 1, 2, 1, Plane::Alpha},
    {"buttonG.png", 2, 1, 2, 1, Plane::Alpha},
    {"zqearrows.png", 2, 1, 2, 1, Plane::Alpha},
    {"arrowR.png", 1, 1, 1, 1, Plane::Alpha},
    {"nopic.png", 1, 1, 1, 1, Plane::Alpha},
    {"unknown.png", 1, 1, 1, 1, Plane::Alpha},
    {"fnopic.png", 1, 1, 1, 1, Plane::Alpha},
    {"funknown.png", 1, 1, 1, 1, Plane::Alpha},
    // Charging overlay, music control, volume overlay, popup views.
    {"battery1.png", 1, 1, 1, 1, Plane::Alpha},
    {"battery2.png", 1, 1, 1, 1, Plane::Alpha},
    {"battery3.png", 1, 1, 1, 1, Plane::Alpha},
    {"batteryg.png", 2, 1, 2, 1, Plane::Alpha},
    {"batteryc.png", 1, 1, 1, 1, Plane::Alpha},
    {"pplay.png", 1, 1, 1, 1, Plane::Alpha},
    {"ppause.png", 1, 1, 1, 1, Plane::Alpha},
    {"pforward.png", 1, 1, 1, 1, Plane::Alpha},
    {"pbackward.png", 1, 1, 1, 1, Plane::Alpha},
    {"pbarbutton.png", 1, 1, 1, 1, Plane::Alpha},
    {"pbaron.png", 1, 1, 100, 1, Plane::Alpha},
    {"pbaroff.png", 1, 1, 100, 1, Plane::Alpha},
    {"vcbar.png", 1, 4, 1, 4, Plane::Alpha},
    {"vcibar.png", 1, 4, 1, 4, Plane::Alpha},
    {"vcbutton.png", 2, 1, 2, 1, Plane::Alpha},
    {"vcbg.png", 1, 1, 1, 1, Plane::Opaque},
    {"ptbox.png", 1, 1, 1, 3, Plane::Alpha},
    {"ptbutton.png", 2, 1, 2, 1, Plane::Alpha},
    // Settings program.
    {"stbg.png", 1, 1, 1, 1, Plane::Opaque},
    {"sttopbar.png", 1, 1, 1, 1, Plane::Opaque},
    {"starrow.png", 1, 1, 1, 1, Plane::Alpha},
    {"stonoff.png", 2, 1, 2, 1, Plane::Alpha},
    {"stlrL.png", 2, 1, 2, 1, Plane::Alpha},
    {"stlrs.png", 2, 1, 2, 1, Plane::Alpha},
    {"stbutton.png", 3, 1, 3, 1, Plane::Alpha},
    {"stsystem.png", 1, 1, 206 + 17, 16, Plane::Alpha},
    {"stconicon.png", 7, 1, 7, 1, Plane::Alpha},
    {"stcharge.png", 2, 1, 2, 1, Plane::Alpha},
    {"stflight.png", 1, 1, 1, 1, Plane::Alpha},
    {"sback.png", 1, 1, 1, 1, Plane::Alpha},
    {"exit.png", 1, 1, 1, 1, Plane::Alpha},
    {"stbox.png", 1, 1, 3, 2, Plane::Alpha},
    {"stfirstbox.png", 1, 1, 3, 2, Plane::Alpha},
    {"stlastbox.png", 1, 1, 3, 2, Plane::Alpha},
    {"buttonLG.png", 2, 1, 2, 1, Plane::Alpha},
    {"srroll.png", 1, 1, 1, 1, Plane::Alpha},
    {"srcover.png", 1, 1, 1, 1, Plane::Alpha},
    {"tbaron.png", 1, 1, 1, 1, Plane::Alpha},
    {"tbaroff.png", 1, 1, 1, 1, Plane::Alpha},
    {"ptbuttonL.png", 2, 1, 2, 1, Plane::Alpha},
    // Content browser (besides stbutton.png, stsystem.png and the others above).
    {"stbuttonL.png", 2, 1, 2, 1, Plane::Alpha},
    {"subbutton.png", 1, 1, 1, 1, Plane::Alpha},
    {"iconfolder.png", 1, 1, 1, 1, Plane::Alpha},
    {"zoominout.png", 2, 1, 2, 1, Plane::Alpha},
    {"sarrows.png", 2, 1, 2, 1, Plane::Alpha},
    {"smenu.png", 1, 1, 1, 1, Plane::Alpha},
    {"pbg.png", 1, 1, 1, 1, Plane::Opaque},
    {"null.png", 1, 1, 1, 1, Plane::Alpha},
    // Weather icons that are cut from a strip.
    {"weather/weather.png", 31, 1, 31, 1, Plane::Alpha},
};

// GoogleTest finds this overload through the argument's namespace and prints the path for a
// failing parameter instead of the raw bytes of the structure.
void PrintTo(const PictureRule& rule, std::ostream* out) { *out << rule.path; }

// Test names may hold only letters, digits and underscores, so the rest is replaced:
// "weather/weather.png" becomes "weather_weather_png". Two paths that differ only in replaced
// characters would collide.
std::string RuleName(const testing::TestParamInfo<PictureRule>& info)
{
    std::string name = info.param.path;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class ThemePicture : public testing::TestWithParam<PictureRule> {};

// Headers are enough here, because size and channel are all that is compared; whether the cells
// hold ink is left to the tests that load pixels.
TEST_P(ThemePicture, ExistsAtBothDensitiesInTheShapeTheProgramsCut)
{
    const PictureRule& rule = GetParam();
    // Kept outside the loop so that the picture of the first density is still there when the
    // second is checked.
    std::optional<Picture> base;
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.folder);
        const std::optional<Picture> picture = ReadPngHeader(DensityRoot(density) / rule.path, false);
        // The check is fatal because the lines below dereference the picture. It ends the test for
        // this picture, so a file missing at 96 dpi leaves its 192 dpi partner unreported.
        ASSERT_TRUE(picture.has_value()) << "missing or unreadable " << rule.path;
        // A strip of 9 cells may be 90 pixels wide but not 91, where a cut into equal cells would
        // leave one pixel over.
        EXPECT_EQ(picture->width % rule.columns, 0) << "width " << picture->width << " in " << rule.columns << " cells";
        EXPECT_EQ(picture->height % rule.rows, 0) << "height " << picture->height << " in " << rule.rows << " rows";
        EXPECT_GE(picture->width, rule.minWidth * density.scale);
        EXPECT_GE(picture->height, rule.minHeight * density.scale);
        // It fails in both directions: an Alpha picture without the channel, and an Opaque one
        // that has it.
        EXPECT_EQ(picture->alpha, rule.plane == Plane::Alpha);
        if (!base) {
            base = picture;
        } else {
            // The base has scale 1, so its size times this density's scale is the exact size
            // wanted: 31 wide at 96 dpi must be 62 at 192, and 63 fails.
            EXPECT_EQ(picture->width, base->width * density.scale) << "not doubled";
            EXPECT_EQ(picture->height, base->height * density.scale) << "not doubled";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ThemePicture, testing::ValuesIn(kPictures), RuleName);

// Decodes the pixels as well, so the result can go to HasInk. Callers have to test it before use,
// since a missing or damaged file gives nullopt.
std::optional<Picture> Load(const Density& density, const std::string& path)
{
    return ReadPngHeader(DensityRoot(density) / path, true);
}

// The knob's width is taken from the strip as (width modulo 256) / 2, so
// the strip must stay below 256 pixels; the other knob strips share it.
TEST(ThemeKnobs, FitTheWidthTheSliderReadsAtBothDensities)
{
    // The limit holds for the real width at each density. As pictures double exactly, a 96 dpi
    // strip may be at most 127 wide: 128 would become 256 at 192 dpi.
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.folder);
        const auto arrows = Load(density, "arrows.png");
        const auto ignoreAnswer = Load(density, "zqearrows.png");
        const auto powerOff = Load(density, "arrowR.png");
        ASSERT_TRUE(arrows && ignoreAnswer && powerOff);
        EXPECT_LT(arrows->width, 256);
        EXPECT_EQ(ignoreAnswer->width, arrows->width);
        EXPECT_EQ(powerOff->width, arrows->width / 2) << "one knob, as wide as the slider's knob";
        EXPECT_EQ(ignoreAnswer->height, arrows->height);
        EXPECT_EQ(powerOff->height, arrows->height);
        // Only the two strips with two knobs side by side are cut in half; the power-off picture
        // holds a single knob and is compared by size above. A strip 192 wide gives a knob of 96,
        // so the halves start at 0 and 96. At 256 the modulo would give a knob of 0.
        for (const auto* strip : {&*arrows, &*ignoreAnswer}) {
            const int knob = (strip->width % 256) / 2;
            EXPECT_TRUE(HasInk(*strip, 0, 0, knob, strip->height));
            EXPECT_TRUE(HasInk(*strip, knob, 0, knob, strip->height));
        }
    }
}

// A source cell of a status strip, in 96 dpi pixels; the height is 16 for all of them.
struct Glyph {
    int x, width;
};

// The status strips are cut at fixed source offsets (scaled with the
// density); every glyph must have ink in its cell.
constexpr Glyph kStatusGlyphs[] = {{0, 21},   {23, 18},  {45, 18},  {66, 18},  {89, 13},
                                   {110, 21}, {152, 17}, {170, 18}, {188, 17}, {206, 17}};

TEST(ThemeStatusStrips, HaveEveryGlyphAtItsSourceOffset)
{
    // The size is not checked here. A strip that is too narrow shows up as a glyph without ink,
    // because HasInk clips at the edge.
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.folder);
        const int s = density.scale;
        for (const char* name : {"system.png", "stsystem.png"}) {
            SCOPED_TRACE(name);
            const auto strip = Load(density, name);
            ASSERT_TRUE(strip);
            for (const Glyph& glyph : kStatusGlyphs) {
                // At 192 dpi the last glyph, 206 with width 17, is looked for in columns 412 to
                // 445 and rows 0 to 31. One visible pixel is enough, so this proves that something
                // is drawn there, not that it is the right glyph.
                EXPECT_TRUE(HasInk(*strip, glyph.x * s, 0, glyph.width * s, 16 * s)) << "glyph at " << glyph.x;
            }
        }
        // The shared table leaves out columns 132 to 151 because the two strips use them
        // differently: system.png has two glyphs there and stsystem.png two rows of battery fill.
        // Both files were loaded by the fatal check in the loop above, so they are used here
        // without another one.
        const auto lock = Load(density, "system.png");
        EXPECT_TRUE(HasInk(*lock, 132 * s, 0, 8 * s, 16 * s)) << "lock glyph";
        EXPECT_TRUE(HasInk(*lock, 140 * s, 0, 11 * s, 16 * s)) << "alarm glyph";
        // The light bars' battery fill: normal row, then low row, 16 wide.
        const auto light = Load(density, "stsystem.png");
        // The two rows are checked apart, since a fill drawn in only one of them would pass a
        // check over the full height. At 192 dpi the normal row is rows 0 to 15 and the low row 16
        // to 31.
        EXPECT_TRUE(HasInk(*light, 132 * s, 0, 16 * s, 8 * s)) << "normal fill row";
        EXPECT_TRUE(HasInk(*light, 132 * s, 8 * s, 16 * s, 8 * s)) << "low fill row";
    }
}

// The five pictures are drawn together, so their sizes are checked against each other and not
// against fixed numbers; a theme may change the size as long as the parts still fit.
TEST(ThemeChargingBattery, PartsLineUpTheFillHoldsTwoBodiesAndTheSignFitsBeside)
{
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.folder);
        const auto left = Load(density, "battery1.png");
        const auto body = Load(density, "battery2.png");
        const auto right = Load(density, "battery3.png");
        const auto fill = Load(density, "batteryg.png");
        const auto sign = Load(density, "batteryc.png");
        ASSERT_TRUE(left && body && right && fill && sign);
        // With a body 60 wide the fill must be 120: columns 0 to 59 for the normal state and 60 to
        // 119 for the low one.
        EXPECT_EQ(fill->width, 2 * body->width) << "normal fill, then low fill, each a body wide";
        EXPECT_EQ(left->height, body->height);
        EXPECT_EQ(right->height, body->height);
        // The fill may be lower than the body but not higher, or it would stick out of the
        // outline.
        EXPECT_LE(fill->height, body->height);
        // The battery is centred on the narrowest screen, the sign left of it.
        const int batteryX = (240 * density.scale - left->width - body->width - right->width) / 2;
        // For example, parts of 10, 60 and 10 on a screen 240 wide put the battery at (240 - 80) /
        // 2 = 80, which leaves room for a sign of up to 80 pixels.
        EXPECT_GE(batteryX - sign->width, 0) << "battery at " << batteryX << ", sign " << sign->width << " wide";
    }
}

// ---- clock styles --------------------------------------------------------

struct ClockStyle {
    // Serves as folder name and as test name, so it may hold only letters, digits and underscores.
    const char* folder;
    // For an analog style the file list does not look at the two flags below, yet leadingGlyph is
    // still compared with the folder's content at the end of the test.
    bool analog;
    bool background;    // a digit clock over "bg.png" (AM and PM pictures)
    bool leadingGlyph;  // "b.png" stands in for a leading zero
};

constexpr ClockStyle kClockStyles[] = {
    {"clock", false, false, false}, {"clockH", false, false, true}, {"clockD", false, true, true},
    {"clockA", true, false, false}, {"clockS", true, false, false},
};

// The order of the list matters to the test: the first name sets the size the others are measured
// against, so it must be a character ("0") or the analog "cc", never "bg" or one of the AM and PM
// pictures.
std::vector<std::string> ClockFiles(const ClockStyle& style)
{
    std::vector<std::string> files;
    if (style.analog) {
        files = {"cc", "ca", "cp"};
        // Each hand has 15 pictures, 0 to 14, covering a quarter of the dial; turned by quarter
        // turns they give the 60 positions. With the three pictures above that makes 48 files.
        for (const char* hand : {"cs", "cm", "ch"})
            for (int step = 0; step < 15; ++step) files.push_back(hand + std::to_string(step));
        return files;
    }
    for (char digit = '0'; digit <= '9'; ++digit) files.emplace_back(1, digit);
    for (const char* glyph : {"C", "S", "D", "M"}) files.push_back(glyph);
    // The case of the letters tells the two kinds of AM and PM pictures apart: a style with a
    // panel has "a" and "p", which may have a height of their own, the others "A" and "P", which
    // must be as high as the digits.
    if (style.background) {
        files.insert(files.end(), {"bg", "a", "p"});
    } else {
        files.insert(files.end(), {"A", "P"});
    }
    if (style.leadingGlyph) files.push_back("b");
    return files;
}

void PrintTo(const ClockStyle& style, std::ostream* out) { *out << style.folder; }

class ThemeClock : public testing::TestWithParam<ClockStyle> {};

// Walks the style's file list once per density, collecting the reference size and the panel on the
// way, and compares the panel only after the loop.
TEST_P(ThemeClock, HasEveryPictureTheClockLoads)
{
    const ClockStyle& style = GetParam();
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.folder);
        std::optional<Picture> first;
        std::optional<Picture> background;
        for (const std::string& name : ClockFiles(style)) {
            SCOPED_TRACE(name);
            const auto picture = Load(density, std::string(style.folder) + "/" + name + ".png");
            ASSERT_TRUE(picture) << "missing " << style.folder << "/" << name << ".png";
            EXPECT_TRUE(picture->alpha);
            // The panel is set aside before the size checks, because it is meant to be larger than
            // the digits.
            if (name == "bg") {
                background = picture;
                continue;
            }
            // The AM and PM pictures of the panel and analog styles only have to exist with an
            // alpha channel; their size is free.
            if (name == "a" || name == "p" || name == "ca" || name == "cp") continue;
            if (!first) first = picture;
            if (style.analog) {
                // Hands are turned by quarter turns about the picture's centre, which
                // must be the face's centre.
                EXPECT_EQ(picture->width, picture->height);
                // Together with the square check this makes the hands as large as "cc" in both
                // directions. A hand picture of another size would turn about a different centre.
                EXPECT_EQ(picture->width, first->width);
            } else {
                // Widths may differ between characters; only the height is shared.
                EXPECT_EQ(picture->height, first->height) << "all characters share one height";
            }
        }
        // Empty for styles without a panel. Where it is set, first is set too, because the digits
        // come before "bg" in the list.
        if (background) {
            EXPECT_GE(background->height, first->height) << "the digits stand inside the panel";
        }
        // The loop above already proves that a wanted b.png exists. This finds the opposite case,
        // a stray b.png in a style such as "clock" that must not have one.
        const bool leading = std::filesystem::exists(DensityRoot(density) / style.folder / "b.png");
        EXPECT_EQ(leading, style.leadingGlyph) << "b.png switches the leading-zero picture on";
    }
}

// The folder names are plain letters, so they can be test names without the replacement that
// RuleName does.
INSTANTIATE_TEST_SUITE_P(Styles, ThemeClock, testing::ValuesIn(kClockStyles),
                         [](const testing::TestParamInfo<ClockStyle>& info) { return info.param.folder; });

// ---- weather icons -------------------------------------------------------

TEST(ThemeWeather, HasTheNumberedAndTheForecastCodeIcons)
{
    for (const Density& density : kDensities) {
        SCOPED_TRACE(density.folder);
        std::vector<std::string> names;
        // Three series of names are gathered: 0 to 47 as plain numbers, the codes 01 to 44 padded
        // to two digits, and the codes 1 to 9 unpadded, 101 names in all.
        for (int number = 0; number < 48; ++number) names.push_back(std::to_string(number));
        for (int code = 1; code <= 44; ++code) {
            char name[24];
            std::snprintf(name, sizeof name, "HH_WEATHER_%02d", code);
            names.push_back(name);
        }
        // Only 1 to 9 need a second spelling; from 10 on, the padded and the unpadded names are
        // the same.
        for (int code = 1; code <= 9; ++code) names.push_back("HH_WEATHER_" + std::to_string(code));
        const auto strip = Load(density, "weather/weather.png");
        ASSERT_TRUE(strip);
        for (const std::string& name : names) {
            const auto icon = Load(density, "weather/" + name + ".png");
            ASSERT_TRUE(icon) << "missing weather/" << name << ".png";
            // Single icons must be as high as those cut from the strip; their width is not
            // compared.
            EXPECT_EQ(icon->height, strip->height) << name;
            EXPECT_TRUE(HasInk(*icon, 0, 0, icon->width, icon->height)) << name;
        }
        // The cell width is a whole number only if the strip divides by 31, which the weather.png
        // row of kPictures checks. Each cell is tested alone, so one blank icon is reported by its
        // code.
        for (int code = 0; code < 31; ++code) {
            const int cell = strip->width / 31;
            EXPECT_TRUE(HasInk(*strip, code * cell, 0, cell, strip->height)) << "strip icon " << code;
        }
    }
}

// ---- wallpapers and tones ------------------------------------------------

TEST(ThemeWallpapers, CoverTheScreensOfTheirDensityInBothOrientations)
{
    // Portrait screens: 240 x 320 at 96 dpi; 480 x 640 and 480 x 800 at 192.
    const int shortSide[] = {240, 480};
    // Both arrays run parallel to kDensities. The 800 at 192 dpi is the longer of the two screens,
    // so a picture that covers it covers the 640 one too.
    const int longSide[] = {320, 800};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kDensities[i].folder);
        const auto portrait = ReadJpegHeader(DensityRoot(kDensities[i]) / "wallpaper.jpg");
        const auto landscape = ReadJpegHeader(DensityRoot(kDensities[i]) / "wallpaperL.jpg");
        ASSERT_TRUE(portrait && landscape);
        // These are lower limits, so a larger wallpaper passes. For the landscape picture the
        // sides change places: at 192 dpi it needs at least 800 by 480.
        EXPECT_GE(portrait->width, shortSide[i]);
        EXPECT_GE(portrait->height, longSide[i]);
        EXPECT_GE(landscape->width, longSide[i]);
        EXPECT_GE(landscape->height, shortSide[i]);
    }
}

// A missing file gives an empty vector and not an error, so callers must check the size before
// they index.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number by starting at its last, most significant byte: 2C 01 gives 0x012C,
// which is 300. The caller must make sure that at + count lies within the bytes, and count may be
// at most 4.
uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

// The checks use fixed offsets, so they accept only the plain 44-byte header with the data chunk
// directly after the format chunk. A valid wave with another chunk in between fails.
TEST(ThemeTones, AreShortPcmWavesInTheProgramFolder)
{
    for (const Density& density : kDensities) {
        for (const char* name : {"Lock.wav", "Unlock.wav"}) {
            SCOPED_TRACE(std::string(density.folder) + " " + name);
            const std::vector<uint8_t> wave = ReadBytes(DensityRoot(density) / "_program" / name);
            // Fatal, because the reads below reach up to byte 43.
            ASSERT_GE(wave.size(), 44u);
            EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
            EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
            // The RIFF size leaves out its own first 8 bytes, and the data size below leaves out
            // the whole header. A file of 44144 bytes must therefore state 44136 here and 44100
            // there, which also rules out trailing chunks.
            EXPECT_EQ(Le(wave, 4, 4), wave.size() - 8);
            EXPECT_EQ(Le(wave, 20, 2), 1u) << "PCM";
            EXPECT_EQ(Le(wave, 34, 2), 16u) << "16-bit samples";
            EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
            EXPECT_EQ(Le(wave, 40, 4), wave.size() - 44);
            // Data size divided by the bytes per second at offset 28: 44100 bytes at 44100 a
            // second last 1.0 second. The division is in floating point, so a rate of zero does
            // not trap but gives a value that fails one of the limits.
            const double seconds = static_cast<double>(Le(wave, 40, 4)) / Le(wave, 28, 4);
            EXPECT_GT(seconds, 0.1);
            EXPECT_LT(seconds, 2.0);
        }
    }
}

// ---- lang.ini -------------------------------------------------------------

// A key every program reads, with the smallest buffer (in characters, with
// the terminator) that any of them reads it into.
struct LangKey {
    // The equals sign belongs to the key. The lookup searches for plain text, and without the sign
    // "s_Day" would also be found in "s_Days=".
    const char* key;
    // The terminator takes one place, so a size of 10 leaves room for 9 characters.
    int size;
};

// Each key may stand here once only, because DefinesEachKeyOnce compares the number of rows with
// the number of distinct keys in the file. A key added to lang.ini needs a row here and the other
// way round.
constexpr LangKey kLangKeys[] = {
    // The lock screen.
    {"s_In=", 10},
    {"s_Day=", 10},
    {"s_Days=", 10},
    {"s_Hour=", 10},
    {"s_Hours=", 10},
    {"s_Minute=", 10},
    {"s_Minutes=", 10},
    {"s_Unknown=", 20},
    {"s_NoService=", 20},
    {"s_FlightMode=", 20},
    {"s_Tomorrow=", 10},
    {"s_Yesterday=", 10},
    {"s_Cancel=", 10},
    {"s_EnterPw=", 30},
    {"s_WrongPw=", 30},
    {"s_PinWait=", 40},
    {"s_Emergency=", 30},
    {"s_Busy=", 20},
    {"s_Invalid=", 20},
    {"s_Calling=", 20},
    {"s_Connected=", 20},
    {"s_ZqUText=", 30},
    {"s_ZqVText=", 30},
    {"s_ZqPOText=", 30},
    {"s_MissedCall=", 30},
    {"s_LastCall=", 30},
    {"s_SendSMS=", 30},
    {"s_BusySMSBody=", 260},
    {"s_Send=", 10},
    {"s_ZqAText=", 30},
    {"s_ZqEAnswer=", 30},
    {"s_ZqEEnd=", 30},
    {"s_Ignore=", 10},
    {"s_HoldCall=", 20},
    {"s_EndCall=", 20},
    {"s_Answer=", 20},
    {"s_Vibrate=", 30},
    {"s_Silent=", 30},
    {"s_System=", 30},
    {"s_Ringtone=", 30},
    {"s_Volume=", 30},
    {"s_Owner=", 30},
    {"s_DisplayFailed=", 80},
    // The service.
    {"s_LockScreenFailed=", 260},
    // The settings program: page titles and row labels.
    {"m_General=", 50},
    {"m_Power=", 50},
    {"m_Information=", 50},
    {"m_Appointment=", 50},
    {"m_Phone=", 50},
    {"m_Wallpaper=", 50},
    {"m_Appearance=", 50},
    {"m_Feedback=", 50},
    {"m_Theme=", 50},
    {"m_Others=", 50},
    {"m_Advanced=", 50},
    {"m_About=", 50},
    {"s_Autostart=", 50},
    {"s_Blankstart=", 50},
    {"s_PasswordLock=", 50},
    {"s_RequirePassword=", 50},
    {"s_LockNotification=", 50},
    {"s_AutoDismissNotification=", 50},
    {"s_ShowSMSPreview=", 50},
    {"s_ShowMMSPreview=", 50},
    {"s_ShowEmailPreview=", 50},
    {"s_OnBattery=", 50},
    {"s_Idlestart=", 50},
    {"s_OffLCD=", 50},
    {"s_BlankScreen=", 50},
    {"s_BlankOnTalk=", 50},
    {"s_OnExternal=", 50},
    {"s_DateFormat=", 50},
    {"s_TimeFormat=", 50},
    {"s_ClockPath=", 50},
    {"s_Time2Format=", 50},
    {"s_Clock2Path=", 50},
    {"s_ShowAlarm=", 50},
    {"s_ShowTask=", 50},
    {"s_ShowMMS=", 50},
    {"s_ShowWeather=", 50},
    {"s_ShowOwnerInfo=", 50},
    {"s_DigitalBattery=", 50},
    {"s_ShowAppointment=", 50},
    {"s_AppointmentDays=", 50},
    {"s_ShowAllDay=", 50},
    {"s_AppointmentLine=", 50},
    {"s_AlignAppointment=", 50},
    {"s_AppointmentDateFormat=", 50},
    {"s_AppointmentTimeFormat=", 50},
    {"s_CallerID=", 50},
    {"s_Slide2Answer=", 50},
    {"s_Slide2End=", 50},
    {"s_ZqAAnsKey=", 50},
    {"s_ZqAEndKey=", 50},
    {"s_PowerButtonEndCall=", 50},
    {"s_AlwaysHideIncoming=", 50},
    {"s_SendBusySMS=", 50},
    {"s_CanonicalFormat=", 50},
    {"s_VolumeControl=", 50},
    {"s_TransparentVC=", 50},
    {"s_FileDirectoryPortrait=", 50},
    {"s_FileDirectoryLandscape=", 50},
    {"s_ShowBattery=", 50},
    {"s_GifSpeed=", 50},
    {"s_GifEndless=", 50},
    {"s_WallpaperChangeTime=", 50},
    {"s_WallpaperRandom=", 50},
    {"s_NoSoftKey=", 50},
    {"s_TopmostCurtain=", 50},
    {"s_TopCurtain=", 50},
    {"s_BottomCurtain=", 50},
    {"s_CurtainAlpha=", 50},
    {"s_TextShadow=", 50},
    {"s_TunaraControl=", 50},
    {"s_HPstartTunara=", 50},
    {"s_HPcloseTunara=", 50},
    {"s_NoTunara=", 50},
    {"s_LockSound=", 50},
    {"s_UnlockSound=", 50},
    {"s_SliderInertia=", 50},
    {"s_VibrationLED=", 50},
    {"s_HapticFeedback=", 50},
    {"s_VibrateOnConnect=", 50},
    {"s_DpadOn=", 50},
    {"s_UnlockOnRotate=", 50},
    {"s_ActionOnAC=", 50},
    {"s_StylusOutUnlock=", 50},
    {"s_StylusInLock=", 50},
    {"s_Unlock2Home=", 50},
    {"s_IgnoreScreenRotation=", 50},
    {"s_NoPowerSuspend=", 50},
    {"s_DisplayMode=", 50},
    {"s_KoreanSMSpatch=", 50},
    {"s_NoKeyBoardHook=", 50},
    {"s_NoManilaLock=", 50},
    {"s_ExceptionEXEFG=", 50},
    {"s_WakeUpDelayMS=", 50},
    {"s_BlankOnTalkDelayMS=", 50},
    {"s_DelayBootUpMS=", 50},
    // The settings program: choice lists, value texts and screen texts.
    {"s_Option=", 10},
    {"s_DefaultDateFormat1=", 50},
    {"s_DefaultDateFormat2=", 50},
    {"s_DefaultDateFormat3=", 50},
    {"s_DefaultTimeFormat1=", 20},
    {"s_DefaultTimeFormat2=", 20},
    {"s_DefaultTimeFormat3=", 20},
    {"s_DefaultAptDateFormat1=", 50},
    {"s_DefaultAptDateFormat2=", 50},
    {"s_DefaultAptDateFormat3=", 50},
    {"s_DefaultAptTimeFormat1=", 20},
    {"s_DefaultAptTimeFormat2=", 20},
    {"s_DefaultAptTimeFormat3=", 20},
    {"s_DefaultClockPath1=", 50},
    {"s_DefaultClockPath2=", 50},
    {"s_DefaultClockPath3=", 50},
    {"s_DefaultClockPath4=", 50},
    {"s_DefaultClockPath5=", 50},
    {"s_DefaultClockPath6=", 50},
    {"s_Immediately=", 50},
    {"s_After1minute=", 50},
    {"s_After5minutes=", 50},
    {"s_After15minutes=", 50},
    {"s_After1hour=", 50},
    {"s_After4hours=", 50},
    {"s_After12hours=", 50},
    {"s_Left=", 10},
    {"s_Center=", 10},
    {"s_Right=", 10},
    {"s_On=", 50},
    {"s_Off=", 50},
    {"s_FullScreen=", 50},
    {"s_Thumbnail=", 50},
    {"s_Framed=", 50},
    {"s_Unlock=", 10},
    {"s_Lock=", 10},
    {"s_Normal=", 50},
    {"s_Glow=", 50},
    {"s_Charging=", 50},
    {"s_TunaraBT=", 50},
    {"s_OnlyLocked=", 50},
    {"s_Always=", 50},
    {"s_OK=", 10},
    {"s_No=", 10},
    {"s_Yes=", 10},
    {"s_Save=", 10},
    {"s_Default=", 50},
    {"s_EnterNewPw=", 50},
    {"s_ReenterPw=", 50},
    {"s_EnterOldPw=", 50},
    {"s_EnterWrongPw=", 50},
    // The sleep-timer row label and picker title; its 10-character reading
    // would cut its own built-in text, so it is read at the label size.
    {"s_SleepTunara=", 50},
    {"s_Start=", 10},
    {"s_Min=", 10},
    {"s_Mins=", 10},
    {"s_Settings=", 50},
    {"s_Donate=", 50},
    {"s_SaveTheme=", 20},
    {"s_LoadTheme=", 20},
    {"s_SavingTheme=", 50},
    {"s_LoadingTheme=", 50},
    {"s_InvalidTheme=", 50},
    {"s_CheckingTheme=", 50},
    {"s_RefusedTheme=", 50},
    // The content browser.
    {"s_KelvoWallpaperFolder=", 30},
    {"s_KelvoWallpaper=", 30},
    {"s_Portrait=", 20},
    {"s_Landscape=", 20},
    {"s_Delete=", 30},
    {"s_SortByTime=", 30},
    {"s_SortByName=", 30},
    {"s_Refresh=", 30},
    {"s_KelvoSound=", 30},
    {"s_Play=", 10},
    {"s_Stop=", 10},
    {"s_LoadThisTheme=", 30},
    {"s_NoPicture=", 30},
    {"s_FileCorrupt=", 30},
};

// Keys whose English text is empty on purpose: the empty appointment date
// picture (the system's short date) and the empty clock folder (no clock).
const std::vector<std::string> kEmptyTexts = {"s_DefaultAptDateFormat1=", "s_DefaultClockPath6="};

// Each test gets the file freshly read and in three forms: the bytes, the UTF-16 units joined from
// them, and the lines split from those. If a check in SetUp fails, the test body does not run.
class LangIni : public testing::Test {
protected:
    void SetUp() override
    {
        bytes_ = ReadBytes(kSource / "lang" / "lang.ini");
        ASSERT_GE(bytes_.size(), 2u);
        ASSERT_EQ(bytes_.size() % 2, 0u) << "UTF-16 is two bytes a character";
        // The low byte comes first regardless of the byte order mark, which is checked by a test
        // of its own. The mark itself becomes U+FEFF and stays at the front of the text and of the
        // first line.
        for (size_t i = 0; i + 1 < bytes_.size(); i += 2)
            text_.push_back(static_cast<char16_t>(bytes_[i] | (bytes_[i + 1] << 8)));
        // Lines as the lookup reads them: split at CR LF.
        std::u16string line;
        // Only the pair CR LF ends a line. A lone CR or LF stays inside its line, where the format
        // test and the value check can find it.
        for (size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == u'\r' && i + 1 < text_.size() && text_[i + 1] == u'\n') {
                lines_.push_back(line);
                line.clear();
                // Steps over the LF of the pair, which would otherwise start the next line.
                ++i;
            } else {
                line.push_back(text_[i]);
            }
        }
        // Keeps a last line that has no line end. When the file ends with CR LF, nothing is left
        // here and no empty line is added.
        if (!line.empty()) lines_.push_back(line);
    }

    // The first line containing the key wins; the value runs to the line end.
    std::optional<std::u16string> Lookup(const std::u16string& key, size_t* lineIndex) const
    {
        for (size_t i = 0; i < lines_.size(); ++i) {
            // The key may match anywhere in the line, even inside another key's value, so the
            // caller uses the line index to check where the match stands. The index is written
            // only when a line is found.
            const size_t at = lines_[i].find(key);
            if (at == std::u16string::npos) continue;
            *lineIndex = i;
            return lines_[i].substr(at + key.size());
        }
        return std::nullopt;
    }

    std::vector<uint8_t> bytes_;
    std::u16string text_;
    // Without their line ends; empty lines are kept.
    std::vector<std::u16string> lines_;
};

// Widens character by character, which is correct only for ASCII, as the keys are.
std::u16string Wide(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

TEST_F(LangIni, IsUtf16LittleEndianWithByteOrderMarkAndCrLfLines)
{
    EXPECT_EQ(bytes_[0], 0xFF);
    EXPECT_EQ(bytes_[1], 0xFE);
    for (size_t i = 0; i < text_.size(); ++i) {
        // The two checks complement each other: each LF needs a CR before it and each CR an LF
        // after it, so neither can stand alone.
        if (text_[i] == u'\n') {
            EXPECT_TRUE(i > 0 && text_[i - 1] == u'\r') << "bare LF at character " << i;
        }
        if (text_[i] == u'\r') {
            EXPECT_TRUE(i + 1 < text_.size() && text_[i + 1] == u'\n') << "bare CR at character " << i;
        }
    }
    // Fatal, because size() - 2 is unsigned and would wrap round for a shorter text.
    ASSERT_GE(text_.size(), 2u);
    EXPECT_EQ(text_.substr(text_.size() - 2), u"\r\n") << "the last line ends too";
    // The line ends are not counted here, but the byte order mark is counted in the first line.
    for (const std::u16string& line : lines_) EXPECT_LT(line.size(), 260u) << "the reader takes 259 characters a piece";
}

TEST_F(LangIni, HoldsEveryKeyOnItsOwnLineWithATextThatFitsItsBuffer)
{
    for (const LangKey& entry : kLangKeys) {
        SCOPED_TRACE(entry.key);
        size_t lineIndex = 0;
        const std::optional<std::u16string> value = Lookup(Wide(entry.key), &lineIndex);
        // Ends the test at the first missing key, so keys after it in the table are not reported
        // until it is there.
        ASSERT_TRUE(value.has_value()) << "missing";
        // The line found first must be the key's own entry, not another key
        // that merely contains it.
        const std::u16string& line = lines_[lineIndex];
        // Skips the byte order mark when the key is on the first line. The line cannot be empty
        // here, since the key was found in it.
        const size_t start = line.front() == u'\uFEFF' ? 1 : 0;
        EXPECT_EQ(line.compare(start, std::char_traits<char>::length(entry.key), Wide(entry.key)), 0)
            << "first matched inside another line";
        // Strictly less, to leave the terminator its place: with a size of 10, a text of 9
        // characters passes and one of 10 fails.
        EXPECT_LT(value->size(), static_cast<size_t>(entry.size)) << "would be cut";
        const bool mayBeEmpty =
            std::find(kEmptyTexts.begin(), kEmptyTexts.end(), std::string(entry.key)) != kEmptyTexts.end();
        // Works both ways: a text outside kEmptyTexts must not be empty, and one listed there must
        // be.
        EXPECT_EQ(value->empty(), mayBeEmpty);
        EXPECT_EQ(value->find_first_of(u"\r\n"), std::u16string::npos);
    }
}

TEST_F(LangIni, DefinesEachKeyOnce)
{
    std::map<std::u16string, int> seen;
    for (const std::u16string& line : lines_) {
        const size_t equals = line.find(u'=');
        // Lines that do not start with "s_" or "m_" and hold an equals sign are passed over. The
        // length test comes first and keeps the two index reads in range. A first line that starts
        // with the byte order mark is passed over as well, so a key placed there would be missing
        // from the count.
        if (line.size() < 3 || (line[0] != u's' && line[0] != u'm') || line[1] != u'_' ||
            equals == std::u16string::npos)
            continue;
        // Cuts at the first equals sign and keeps it, so the entry has the same form as in
        // kLangKeys and a further sign in the value does no harm.
        ++seen[line.substr(0, equals + 1)];
    }
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << std::string(key.begin(), key.end());
    // The number alone would not notice an unknown key that takes the place of a missing one. The
    // test before this one proves that the listed keys are present, and together they show that
    // there are no others.
    EXPECT_EQ(seen.size(), std::size(kLangKeys)) << "keys the programs do not read";
}

}  // namespace
