// What the browser does with bad input: pictures that are empty, cut off,
// corrupt or claim an enormous size, and folders named like pictures, get
// the "file corrupted." thumbnail while the pass goes on; odd names list and
// sort; a name too long for a path is left out; suite values of the wrong
// type or size keep their defaults, and the suite key is never created.
#include "browser/picture_grid.h"
#include "browser/settings.h"
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

namespace {

using browserfixture::Browser;
using browserfixture::WriteBytes;
using browserfixture::WriteJpeg;

// A PNG chunk with its length and CRC.
std::string Chunk(const std::string& type, const std::string& data)
{
    // The length counts the data alone, while the CRC runs over type and data. An empty IEND
    // therefore has length 0 and still a CRC over its four letters.
    std::string out;
    const uint32_t length = static_cast<uint32_t>(data.size());
    // Highest byte first, whatever the host's byte order: a length of 13 becomes 00 00 00 0D.
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>(length >> shift & 0xFF);
    out += type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
    // Continues from the type's CRC, which gives the same value as one pass over both joined.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>(crc >> shift & 0xFF);
    return out;
}

// Four bytes, highest first: 100000 is 0x000186A0 and becomes 00 01 86 A0.
std::string Big32(uint32_t value)
{
    std::string out;
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>(value >> shift & 0xFF);
    return out;
}

// A PNG whose header claims width x height and that has no picture data.
std::string PngClaiming(uint32_t width, uint32_t height)
{
    // The header's last five bytes hold zeros, so their count is passed along; without it the
    // string would end at the first zero and the header would come out short.
    return std::string("\x89PNG\r\n\x1A\n", 8) +
           Chunk("IHDR", Big32(width) + Big32(height) + std::string("\x08\x02\0\0\0", 5)) + Chunk("IEND", "");
}

class BadInput : public Browser {
protected:
    // The placeholder's grey in a cell's top-left corner.
    bool ShowsCorrupt(const shot::Image& screen, int index)
    {
        // Cells are 120 pixels apart, four to a row, and the probe sits 3 pixels inside. Index 5
        // is column 1 of row 1: x = 2 + 120 + 3 = 125, y = 100 + 120 + 3 = 223.
        const int x = 2 + 120 * (index % 4) + 3, y = 100 + 120 * (index / 4) + 3;
        const uint32_t rgb = screen.At(x, y);
        // All three channels must be dark, but red must also exceed 0x20, so a cell that is simply
        // black does not pass for the placeholder.
        return (rgb >> 16 & 0xFF) < 0x40 && (rgb >> 8 & 0xFF) < 0x40 && (rgb & 0xFF) < 0x40 &&
               (rgb >> 16 & 0xFF) > 0x20;
    }
};

// The names sort as a0 to a7, so a cell's index is the number in its file name. Good pictures
// stand at both ends: the first shows that the probe can say no, the last that loading went on
// after six bad ones.
TEST_F(BadInput, BrokenPicturesGetThePlaceholderAndThePassGoesOn)
{
    WriteJpeg(Pictures() + "/a0.jpg", 400, 300, 0x0000FF);
    const std::string good = browserfixture::ReadBytes(Pictures() + "/a0.jpg");
    WriteBytes(Pictures() + "/a1 empty.jpg", "");
    WriteBytes(Pictures() + "/a2 cut.jpg", good.substr(0, good.size() / 3));
    // The first 20 bytes are those of a real JPEG, so the file begins properly and turns to junk
    // afterwards.
    WriteBytes(Pictures() + "/a3 corrupt.jpg", std::string(good.substr(0, 20)) + std::string(4000, '\x5A'));
    WriteBytes(Pictures() + "/a4 huge.png", PngClaiming(100000, 100000));
    std::string jpegHuge = good;
    // The SOF0 marker's height and width: 65535 x 65535.
    const size_t sof = jpegHuge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Two bytes of marker, two of length and one of precision come before the height, hence the 5.
    // The four bytes replaced are height and width together, and the file keeps its size.
    jpegHuge.replace(sof + 5, 4, "\xFF\xFF\xFF\xFF");
    WriteBytes(Pictures() + "/a5 huge.jpg", jpegHuge);
    std::filesystem::create_directories(Pictures() + "/a6 folder.jpg");
    WriteJpeg(Pictures() + "/a7.jpg", 400, 300, 0x00FF00);
    ASSERT_TRUE(Start());
    Advance(200);
    const shot::Image screen = Screen("broken");
    ASSERT_EQ(State().grid.pictures.size(), 8u);
    EXPECT_FALSE(ShowsCorrupt(screen, 0));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(ShowsCorrupt(screen, i)) << i;
    // The middle of cell 7, column 3 of row 1: x = 2 + 360 + 58 = 420, y = 278. That picture is
    // green, so its green channel is the one tested.
    const uint32_t last = screen.At(2 + 120 * 3 + 58, 220 + 58);
    EXPECT_GT(last >> 8 & 0xFF, 200u) << "the last one is drawn: " << std::hex << last;
}

TEST_F(BadInput, OddNamesListAndSort)
{
    const std::string root = device.root();
    // 251 letters and the 4 of ".jpg" make the 255 checked below. With the root's single backslash
    // in front, the path still fits where a deeper folder would not leave room.
    const std::string longName = std::string(251, 'z') + ".jpg";
    // The names with percent signs would come out changed if a path were ever used as a format
    // string.
    for (const std::string& name : {std::string("b c.jpg"), std::string("100%.jpg"), std::string("%s%n.jpg"),
                                    std::string("\xC3\x84rger.jpg"), std::string("\xE6\x97\xA5.jpg"), longName})
        WriteJpeg(root + "/" + name, 16, 16, 0x808080);
    ASSERT_EQ(longName.size(), 255u);
    ASSERT_TRUE(Start(u"\\"));
    const BrowserState state = State();
    std::vector<std::u16string> listed;
    for (const PictureEntry& entry : state.grid.pictures) listed.push_back(entry.path);
    const std::u16string longPath = u"\\" + std::u16string(251, u'z') + u".jpg";
    // The order expected here follows rising character codes: percent sign, digit, b, z, then the
    // two names outside ASCII.
    const std::vector<std::u16string> want = {u"\\%s%n.jpg", u"\\100%.jpg",       u"\\b c.jpg",
                                              longPath,      u"\\\u00C4rger.jpg", u"\\\u65E5.jpg"};
    EXPECT_EQ(listed, want);
}

// Mode 0300 lets the folder be entered and written but not listed. The state is copied while that
// still holds, and the mode is put back before the checks, so a failed check does not leave the
// folder closed.
TEST_F(BadInput, AFolderThatCannotBeReadShowsItsTitleAndNoPicture)
{
    WriteJpeg(Pictures() + "/a.jpg", 16, 16, 0x808080);
    ::chmod(Pictures().c_str(), 0300);
    ASSERT_TRUE(Start());
    const BrowserState state = State();
    ::chmod(Pictures().c_str(), 0755);
    EXPECT_TRUE(state.grid.pictures.empty());
    EXPECT_EQ(std::u16string(state.place.gridFolder), u"\\My Documents\\My Pictures");
    // The dark letters of the title and of "no picture here." on the light ground.
    const shot::Image screen = Screen("unreadable");
    // Counts pixels with a low blue channel between rows 40 and 139, a band that takes in both
    // texts.
    int dark = 0;
    for (int y = 40; y < 140; ++y)
        for (int x = 0; x < 480; ++x) dark += (screen.At(x, y) & 0xFF) < 80;
    EXPECT_GT(dark, 400);
}

TEST_F(BadInput, ANameThatDoesNotFitAPathIsLeftOut)
{
    // 26 characters of folder, the separator and 240 of name: 267.
    WriteJpeg(Pictures() + "/" + std::string(236, 'n') + ".jpg", 16, 16, 0x808080);
    // The second file shows that leaving out the long name, whose 267 characters exceed MAX_PATH
    // (260), does not end the listing.
    WriteJpeg(Pictures() + "/short.jpg", 16, 16, 0x808080);
    ASSERT_TRUE(Start());
    const BrowserState state = State();
    ASSERT_EQ(state.grid.pictures.size(), 1u);
    EXPECT_EQ(std::u16string(state.grid.pictures[0].path), u"\\My Documents\\My Pictures\\short.jpg");
}

// First come three values of the wrong type, then two of the right type that are too long or out
// of range. Each stored value differs from the default, so taking it over by mistake would show.
TEST_F(BadInput, SuiteValuesOfTheWrongTypeOrSizeKeepTheirDefaults)
{
    const DWORD mode = 0;
    SetSuiteValue(u"DisplayMode", REG_DWORD, &mode, sizeof mode);
    SetSuiteText(u"DebugOn", u"1");
    // "HH" with its terminator as UTF-16 bytes: the content would do as a format, and the type
    // alone is wrong.
    const BYTE format[] = {'H', 0, 'H', 0, 0, 0};
    SetSuiteValue(u"TimeFormat", REG_BINARY, format, sizeof format);
    BrowserSettings settings;
    // Starts at 1, the opposite of what is expected, so the check below also fails if the work
    // never ran.
    BYTE logging = 1;
    kelvoc.Run([&] {
        browser = BrowserState();
        logEnabled = 0;
        EXPECT_EQ(ReadBrowserSettings(), ERROR_SUCCESS);
        settings = browser.settings;
        logging = logEnabled;
    });
    EXPECT_EQ(settings.DisplayMode, 1);
    EXPECT_EQ(logging, 0);
    EXPECT_EQ(std::u16string(settings.TimeFormat), u"");
    EXPECT_EQ(std::u16string(settings.ascendingGlyph), u"\u25B2") << "the key exists";

    SetSuiteText(u"TimeFormat", u"HH':'mm':'ss' 'tt' and more");
    SetSuiteByte(u"DisplayMode", 7);
    kelvoc.Run([&] {
        // The stored format has 28 characters and the buffer room for 20. The text put in
        // beforehand shows that a refused read empties the buffer instead of leaving it alone.
        WCHAR text[20] = u"left";
        EXPECT_FALSE(ReadSuiteText(u"TimeFormat", text, std::size(text)));
        EXPECT_EQ(std::u16string(text), u"") << "too long counts as empty";
        ReadBrowserSettings();
        EXPECT_EQ(RequestedDisplayMode(), DisplayModeDirectDraw) << "out of range counts as the default";
    });
}

// No suite value is written and Start is not called, so the key is absent when the settings are
// read. Reading reports an error, yet the folder to list still has its default.
TEST_F(BadInput, TheSuiteKeyIsNeverCreated)
{
    kelvoc.Run([] {
        browser = BrowserState();
        EXPECT_NE(ReadBrowserSettings(), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(browser.settings.ascendingGlyph), u"") << "no glyphs before the first run";
        EXPECT_EQ(std::u16string(browser.place.listFolder), u"\\My Documents\\My Pictures");
    });
    device.UseDriver();
    HKEY key = nullptr;
    // Opened after the settings were read: had the reading created the key, this would succeed.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key), ERROR_SUCCESS)
        << "the service's first run makes it";
}

}  // namespace
