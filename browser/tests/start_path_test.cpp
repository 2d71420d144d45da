// The start path: file types by name, the parent folder, and what
// ResetFolderParam makes of a path, a pattern or a command line with quotes,
// on a phone whose folders and files exist or not.
#include "browser/start_path.h"
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using browserfixture::Browser;

// Tables of paths go through the plain functions for file types, parent folders and quotes. The
// ResetFolder cases then join the steps: a command line is copied into pickPath by CopyStartPath,
// ResetFolderParam reads it from the global browser state, and the resulting place is copied out
// and compared. That copy has to come first, because ResetFolderParam takes no argument. Folders
// and files are created beforehand, since whether a path exists decides between its own folder and
// the root.
TEST(FileTypes, ByNameInAnyLetterCase)
{
    struct Case {
        const char16_t* path;
        // The flags are not exclusive: a .wav file is both sound and wave, while an .mp3 is sound
        // only.
        bool picture, sound, wave, theme;
    };
    // Only the last extension counts, so x.JPG.txt is no picture. The dot is required but a stem
    // is not: .jpg is a picture and jpg is not.
    const Case cases[] = {
        {u"a.jpg", true, false, false, false},      {u"A.JPG", true, false, false, false},
        {u"a.jpeg", true, false, false, false},     {u"a.Png", true, false, false, false},
        {u"a.gif", true, false, false, false},      {u"a.BMP", true, false, false, false},
        {u"x.JPG.txt", false, false, false, false}, {u"A.WAV", false, true, true, false},
        {u"a.Wav", false, true, true, false},       {u"a.wa", false, false, false, false},
        {u"a.mp3", false, true, false, false},      {u"a.MP2", false, true, false, false},
        {u"t.kelvo", false, false, false, true},    {u"jpg", false, false, false, false},
        {u".jpg", true, false, false, false},       {u"", false, false, false, false},
    };
    // Every path is put to all four functions, so a type that claims too much fails as well as one
    // that misses a name.
    for (const Case& c : cases) {
        EXPECT_EQ(IsPictureFile(c.path), c.picture) << Utf8FromWide(c.path);
        EXPECT_EQ(IsSoundFile(c.path), c.sound) << Utf8FromWide(c.path);
        EXPECT_EQ(IsWaveFile(c.path), c.wave) << Utf8FromWide(c.path);
        EXPECT_EQ(IsThemePackageFile(c.path), c.theme) << Utf8FromWide(c.path);
    }
}

TEST(StartPath, ParentFolder)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"\\My Documents\\My Pictures\\a.jpg", u"\\My Documents\\My Pictures"},
        {u"\\Windows\\Alarm1.wav", u"\\Windows"},
        {u"\\a.jpg", u"\\"},
        {u"\\a", u"\\"},
        {u"\\", u"\\"},
        {u"\\a\\b", u"\\a"},
    };
    for (const auto& [path, parent] : cases) {
        WCHAR out[MAX_PATH];
        ParentFolder(path, out, MAX_PATH);
        EXPECT_EQ(std::u16string(out), parent) << Utf8FromWide(path);
    }
}

TEST(StartPath, TheCommandLineLosesOnePairOfQuotes)
{
    // Quotes go only as a pair, one from each end, so doubled quotes keep the inner pair. A single
    // quote character has no partner and stays, and an empty line stays empty.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"\"\\My Documents\\My Pictures\"", u"\\My Documents\\My Pictures"},
        {u"\\Windows", u"\\Windows"},
        {u"\"\"x\"\"", u"\"x\""},
        {u"\"", u"\""},
        {u"", u""},
    };
    for (const auto& [line, path] : cases) {
        WCHAR out[MAX_PATH];
        CopyStartPath(line, out);
        EXPECT_EQ(std::u16string(out), path) << Utf8FromWide(line);
    }
}

// One command line and the place it must lead to. Paths are compared exactly, letter case
// included.
struct FolderCase {
    // This becomes the end of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    const char16_t* commandLine;
    const char16_t* gridFolder;
    // The same value is also expected in returnFolder.
    const char16_t* listFolder;
    // Empty when the path selects no file; a picture path opens its folder without selecting the
    // picture.
    const char16_t* selectedFile;
    BrowseMode mode;
    BYTE themeMode;
};

// The browser is not started here. The test fills the state by hand and calls the functions
// directly.
class ResetFolder : public Browser, public ::testing::WithParamInterface<FolderCase> {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::string root = device.root();
        for (const char* folder :
             {"/Storage Card/Pictures", "/Storage Card/AZ", "/Program Files/X", "/Storage Card/Hidden"})
            fs::create_directories(root + folder);
        // The folder has to exist before it can be given the hidden attribute, so this follows the
        // creation loop.
        device.Control({"attrib", "\\Storage Card\\Hidden", "+h"});
        // One byte is enough content: these cases depend on a file's name and presence, not on a
        // picture or sound that can be decoded.
        for (const char* file : {"/My Documents/My Pictures/a.jpg", "/My Documents/My Pictures/b.JPEG",
                                 "/Windows/Alarm1.wav", "/Windows/t.kelvo"})
            browserfixture::WriteBytes(root + file, "x");
    }
};

TEST_P(ResetFolder, Interprets)
{
    const FolderCase& c = GetParam();
    BrowsePlace place;
    kelvoc.Run([&] {
        // A fresh state keeps values from earlier steps out of the comparison.
        browser = BrowserState();
        // My Pictures starts out in listFolder. For the empty command line it must end up in
        // gridFolder, with listFolder moved on to its parent, \My Documents.
        StringCchCopy(browser.place.listFolder, MAX_PATH, browserfixture::kMyPictures);
        CopyStartPath(c.commandLine, browser.place.pickPath);
        ResetFolderParam();
        // The place is copied inside Run, where the browser's own global is reachable, and
        // compared outside.
        place = browser.place;
    });
    EXPECT_EQ(std::u16string(place.gridFolder), c.gridFolder);
    EXPECT_EQ(std::u16string(place.listFolder), c.listFolder);
    EXPECT_EQ(std::u16string(place.returnFolder), c.listFolder);
    EXPECT_EQ(std::u16string(place.selectedFile), c.selectedFile);
    EXPECT_EQ(place.mode, c.mode);
    EXPECT_EQ(place.themeMode, c.themeMode);
}

constexpr const char16_t* kPictures = u"\\My Documents\\My Pictures";
constexpr const char16_t* kDocuments = u"\\My Documents";

// A sound or theme path keeps its full text in selectedFile and opens its folder:
// \Windows\Alarm1.wav gives grid folder \Windows and list folder \. A pattern such as *.wav is
// kept the same way. A missing picture, a missing folder or a hidden one falls back to the root,
// not to the nearest parent. At most one stray last character is dropped: "AZ " loses its blank
// but keeps the Z that belongs to the name.
INSTANTIATE_TEST_SUITE_P(
    Table, ResetFolder,
    ::testing::Values(
        FolderCase{"EmptyKeepsMyPictures", u"", kPictures, kDocuments, u"", BrowseThumbnailGrid, 0},
        FolderCase{"PictureOpensItsFolder", u"\\My Documents\\My Pictures\\a.jpg", kPictures, kDocuments, u"",
                   BrowseThumbnailGrid, 0},
        FolderCase{"JpegInCapitals", u"\\My Documents\\My Pictures\\b.JPEG", kPictures, kDocuments, u"",
                   BrowseThumbnailGrid, 0},
        FolderCase{"MissingPictureOpensTheRoot", u"\\My Documents\\My Pictures\\none.jpg", u"\\", u"\\", u"",
                   BrowseThumbnailGrid, 0},
        FolderCase{"SoundSelectsItself", u"\\Windows\\Alarm1.wav", u"\\Windows", u"\\", u"\\Windows\\Alarm1.wav",
                   BrowseSoundList, 0},
        FolderCase{"SoundInCapitals", u"\\Windows\\ALARM1.WAV", u"\\Windows", u"\\", u"\\Windows\\ALARM1.WAV",
                   BrowseSoundList, 0},
        FolderCase{"SoundPatternOfAFolder", u"\\Program Files\\X\\*.wav", u"\\Program Files\\X", u"\\Program Files",
                   u"\\Program Files\\X\\*.wav", BrowseSoundList, 0},
        FolderCase{"ThemePackage", u"\\Windows\\t.kelvo", u"\\Windows", u"\\", u"\\Windows\\t.kelvo", BrowseSoundList,
                   1},
        FolderCase{"WaIsNoSound", u"\\Windows\\x.wa", u"\\", u"\\", u"", BrowseThumbnailGrid, 0},
        FolderCase{"TrailingSeparator", u"\\Storage Card\\Pictures\\", u"\\Storage Card\\Pictures", u"\\Storage Card",
                   u"", BrowseThumbnailGrid, 0},
        FolderCase{"MissingFolderOpensTheRoot", u"\\No Such Folder", u"\\", u"\\", u"", BrowseThumbnailGrid, 0},
        FolderCase{"HiddenFolderOpensTheRoot", u"\\Storage Card\\Hidden", u"\\", u"\\", u"", BrowseThumbnailGrid, 0},
        FolderCase{"TrailingZGoes", u"\\My Documents\\My PicturesZ", kPictures, kDocuments, u"", BrowseThumbnailGrid,
                   0},
        FolderCase{"TrailingBlankGoes", u"\\My Documents\\My Pictures ", kPictures, kDocuments, u"",
                   BrowseThumbnailGrid, 0},
        FolderCase{"OnlyTheBlankGoes", u"\\Storage Card\\AZ ", u"\\Storage Card\\AZ", u"\\Storage Card", u"",
                   BrowseThumbnailGrid, 0},
        FolderCase{"QuotesGo", u"\"\\My Documents\\My Pictures\"", kPictures, kDocuments, u"", BrowseThumbnailGrid, 0},
        FolderCase{"TopFolderListsTheRoot", u"\\Windows", u"\\Windows", u"\\", u"", BrowseThumbnailGrid, 0}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

}  // namespace
