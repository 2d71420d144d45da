// The wallpaper choice: files, folders of JPEG pictures walked in order and
// at random, the fallbacks of empty values, the landscape value, and the
// picture that each choice gives.
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/tests/theme_fixture.h"
#include "platform/tests/picture_files.h"
#include "platform/time.h"

#include <cstdlib>
#include <filesystem>

using lockfixture::ThemedLockScreen;

namespace {

constexpr const char16_t* Walk = u"\\My Documents\\walk";

// Tests write their pictures first, then call Choose, because the choice searches the folder at
// once and settles on its first file. Next and Load work from that choice, so a file removed after
// Choose is still the chosen one.
class Wallpapers : public ThemedLockScreen {
protected:
    // The sizes 240 and 320, and pixel indexes such as 160 * 240 + x, hold for this profile only.
    Wallpapers() : ThemedLockScreen("qvga") {}
    // The device path must begin with a separator, as none is put between it and the root:
    // \pics\a.jpg becomes the root followed by /pics/a.jpg.
    std::string Host(const std::string& devicePath)
    {
        std::string path = devicePath;
        for (char& c : path)
            if (c == '\\') c = '/';
        return device.root() + path;
    }
    void Put(const std::string& devicePath, const pictures::Bytes& bytes)
    {
        // Lets a test name a folder that no earlier step has made; folders that exist already are
        // accepted.
        std::filesystem::create_directories(std::filesystem::path(Host(devicePath)).parent_path());
        pictures::SaveFile(Host(devicePath), bytes);
    }
    void PutJpeg(const std::string& devicePath) { Put(devicePath, pictures::Jpeg(40, 30, pictures::Gradient(40, 30))); }
    // Three pictures to walk and a PNG that never takes part.
    void MakeWalkFolder()
    {
        // The capitals in b.JPG check that the extension is matched without regard to case.
        for (const char* name : {"a.jpg", "b.JPG", "c.jpg"}) PutJpeg(std::string("\\My Documents\\walk\\") + name);
        // By name it falls between a.jpg and b.JPG, so a walk that took PNG pictures would show it
        // at the first step.
        Put("\\My Documents\\walk\\aa.png", pictures::Png(40, 30, pictures::Gradient(40, 30), false));
    }
    // The settings are filled before InitWallpaperChoice, which reads them and may rewrite the two
    // values. Both texts must fit the settings' arrays with their closing zero, since wcscpy
    // copies whatever it is given. Left out, the random flag is 0 and a folder is walked in order.
    void Choose(const std::u16string& portrait, const std::u16string& landscape, BYTE random = 0)
    {
        OnKelvo([&] {
            wcscpy(lockSettings.Wallpaper, portrait.c_str());
            wcscpy(lockSettings.WallpaperL, landscape.c_str());
            lockSettings.WallpaperRandom = random;
            InitWallpaperChoice();
        });
    }
    // Copies the state on the lock screen's thread, so the test compares a snapshot and not a
    // value that thread may be changing.
    WallpaperSide Portrait()
    {
        WallpaperSide side;
        kelvo.Run([&] { side = wallpaper.portrait; });
        return side;
    }
    std::u16string PortraitFile() { return Portrait().file; }
    // Returns the current file whether or not the request moved the walk, so a test that expects a
    // refusal compares with the earlier name.
    std::u16string Next()
    {
        OnKelvo([] { NextWallpaper(); });
        return PortraitFile();
    }
    // The wallpaper's size and its pixel at the centre.
    struct Shown {
        LONG width, height;
        // A 16-bit pixel with five bits of red, six of green and five of blue: 0xFFFF is white and
        // 0 is black.
        WORD centre;
        DWORD frames;
        int frameWidth;
    };
    Shown Load()
    {
        Shown shown{};
        OnKelvo([&] {
            LoadWallpaper();
            shown = {framePictures.wallpaper.width, framePictures.wallpaper.height, 0, wallpaper.gifFrameCount,
                     wallpaper.gifFrameWidth};
            // Without pixels the centre stays 0, the same as black, so the size has to tell a
            // black picture from none. Rows follow each other without padding: at 240 by 320 the
            // index is 160 * 240 + 120 = 38520.
            if (framePictures.wallpaper.HasPixels() && framePictures.wallpaper.width > 0)
                shown.centre = framePictures.wallpaper.pixels[static_cast<size_t>(framePictures.wallpaper.height / 2) *
                                                                  static_cast<size_t>(framePictures.wallpaper.width) +
                                                              static_cast<size_t>(framePictures.wallpaper.width / 2)];
        });
        return shown;
    }
};

struct Choice {
    const char* name;
    std::u16string portrait;
    std::u16string landscape;
    std::u16string portraitValue;  // as the choice rewrote it
    BYTE portraitFolder;
    // Compared only when portraitFolder is set; the file cases leave it empty.
    std::u16string portraitFile;
    std::u16string landscapeValue;
    BYTE landscapeFolder;
};

class WallpaperChoice : public Wallpapers, public ::testing::WithParamInterface<Choice> {};

// No file is ever written under \pics, so those cases show that a picture's extension alone makes
// a value a file. The two folders do exist, because folder mode depends on what a search finds in
// them.
TEST_P(WallpaperChoice, DecidesFileOrFolder)
{
    const Choice& c = GetParam();
    MakeWalkFolder();
    Put("\\My Documents\\pngs\\only.png", pictures::Png(8, 8, pictures::Gradient(8, 8), false));
    Choose(c.portrait, c.landscape);
    std::u16string portrait, landscape;
    WallpaperSide portraitSide, landscapeSide;
    kelvo.Run([&] {
        portrait = lockSettings.Wallpaper;
        landscape = lockSettings.WallpaperL;
        portraitSide = wallpaper.portrait;
        landscapeSide = wallpaper.landscape;
    });
    EXPECT_EQ(portrait, c.portraitValue);
    EXPECT_EQ(portraitSide.folderMode, c.portraitFolder);
    if (c.portraitFolder) {
        EXPECT_EQ(std::u16string(portraitSide.file), c.portraitFile);
    }
    EXPECT_EQ(landscape, c.landscapeValue);
    EXPECT_EQ(landscapeSide.folderMode, c.landscapeFolder);
}

// The last extension decides. In anim.gif.old it is no picture's, so the value gets a backslash
// like a folder, but the search finds nothing and the mode stays 0. The same happens to the folder
// of PNG pictures: it exists, yet only JPEG files count. A closing slash serves as well as a
// backslash and is kept, also in the file name built from it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallpaperChoice,
    ::testing::Values(Choice{"EmptyValuesTakeTheThemesPictures", u"", u"",
                             u"\\Program Files\\Kelvo\\gfx\\wallpaper.jpg", 0, u"",
                             u"\\Program Files\\Kelvo\\gfx\\wallpaperL.jpg", 0},
                      Choice{"AFileNameIsUsedUnchanged", u"\\pics\\photo.JPG", u"\\pics\\wide.bmp",
                             u"\\pics\\photo.JPG", 0, u"", u"\\pics\\wide.bmp", 0},
                      Choice{"AGifInCapitalsIsAFile", u"\\pics\\anim.GIF", u"\\pics\\p.Png", u"\\pics\\anim.GIF", 0,
                             u"", u"\\pics\\p.Png", 0},
                      Choice{"AGifNameWithAFurtherExtensionIsAFolder", u"\\pics\\anim.gif.old", u"",
                             u"\\pics\\anim.gif.old\\", 0, u"", u"\\Program Files\\Kelvo\\gfx\\wallpaperL.jpg", 0},
                      Choice{"AFolderGetsItsBackslash", Walk, Walk, u"\\My Documents\\walk\\", 1,
                             u"\\My Documents\\walk\\a.jpg", u"\\My Documents\\walk\\", 1},
                      Choice{"AFolderEndingInASlashKeepsIt", u"\\My Documents\\walk/", u"", u"\\My Documents\\walk/", 1,
                             u"\\My Documents\\walk/a.jpg", u"\\Program Files\\Kelvo\\gfx\\wallpaperL.jpg", 0},
                      Choice{"AFolderOfPngPicturesOnlyIsNoFolder", u"\\My Documents\\pngs", u"\\My Documents\\pngs\\",
                             u"\\My Documents\\pngs\\", 0, u"", u"\\My Documents\\pngs\\", 0}),
    [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

TEST_F(Wallpapers, AFolderIsWalkedInOrderAndWrapsToTheSecond)
{
    MakeWalkFolder();
    Choose(Walk, u"");
    EXPECT_EQ(PortraitFile(), u"\\My Documents\\walk\\a.jpg");
    EXPECT_EQ(Next(), u"\\My Documents\\walk\\b.JPG");
    EXPECT_EQ(Next(), u"\\My Documents\\walk\\c.jpg");
    // Past the end the search restarts at a.jpg and then still takes its one step, so a.jpg is
    // shown only once, at the start.
    EXPECT_EQ(Next(), u"\\My Documents\\walk\\b.JPG");
    EXPECT_EQ(Next(), u"\\My Documents\\walk\\c.jpg");
}

// The random walk's count: ((tick AND 10) + a random number seeded with the
// tick) modulo 10, plus one for a next picture.
DWORD RandomCount(DWORD tick)
{
    // Seeding before each draw makes the result depend on the tick alone, so the test can repeat
    // the draw made by the lock screen.
    std::srand(tick);
    // The AND keeps two bits of the tick, giving 0, 2, 8 or 10; a tick of 1234 gives 2. The sum's
    // remainder is 0 to 9.
    return ((tick & 10) + static_cast<DWORD>(std::rand())) % 10;
}

TEST_F(Wallpapers, AFolderIsWalkedAtRandom)
{
    // Twelve names are more than the largest step of 10, so the first choice cannot run past the
    // end and a restart always lands on a picture.
    const std::string names = "abcdefghijkl";
    for (char name : names) PutJpeg(std::string("\\My Documents\\walk\\") + name + ".jpg");
    Put("\\My Documents\\walk\\aa.png", pictures::Png(8, 8, pictures::Gradient(8, 8), false));
    device.Advance(1234);
    DWORD tick = 0;
    // Read before the choice with no Advance between them, as the prediction holds only if both
    // see the same tick.
    kelvo.Run([&] { tick = GetTickCount(); });
    Choose(Walk, u"", 1);
    // The first choice steps 0 to 9 times from the first picture.
    size_t index = RandomCount(tick);
    EXPECT_EQ(PortraitFile(), u"\\My Documents\\walk\\" + std::u16string(1, char16_t(names[index])) + u".jpg");
    for (int turn = 0; turn < 4; ++turn) {
        // A new tick means a new seed; without it each turn would draw the same count.
        device.Advance(777);
        kelvo.Run([&] { tick = GetTickCount(); });
        const size_t steps = RandomCount(tick) + 1;
        // Past the end the walk restarts and steps the same count again.
        index = index + steps < names.size() ? index + steps : steps < names.size() ? steps : 0;
        // From index 7 with 6 steps, 13 is past the twelve names, so the walk restarts and lands
        // on index 6, g.jpg.
        EXPECT_EQ(Next(), u"\\My Documents\\walk\\" + std::u16string(1, char16_t(names[index])) + u".jpg")
            << "turn " << turn;
    }
}

TEST_F(Wallpapers, TheNextPictureOnlyOnThePlainLockScreen)
{
    MakeWalkFolder();
    Choose(Walk, u"");
    for (ScreenMode mode : {ModePassword, ModeMessage, ModeIncomingCall, ModeEmergencyDialer}) {
        kelvo.Run([&] { lockState.screenMode = mode; });
        EXPECT_EQ(Next(), u"\\My Documents\\walk\\a.jpg") << static_cast<int>(mode);
    }
    // The right screen mode is not enough: an active music panel also holds the picture.
    kelvo.Run([] {
        lockState.screenMode = ModeLock;
        musicPanel.active = 1;
    });
    EXPECT_EQ(Next(), u"\\My Documents\\walk\\a.jpg");
    kelvo.Run([] { musicPanel.active = 0; });
    // The service's message takes the same step. It arrives at b.JPG, so the refused requests were
    // not saved up.
    FromService(suite::WM_ChangeWallpaper);
    EXPECT_EQ(PortraitFile(), u"\\My Documents\\walk\\b.JPG");
}

TEST_F(Wallpapers, AFolderThatWentAwayLeavesFolderMode)
{
    MakeWalkFolder();
    Choose(Walk, u"");
    std::filesystem::remove_all(device.root() + "/My Documents/walk");
    // The open search still names the pictures it found; past them the
    // folder cannot be searched again.
    Next();
    // Choosing gave a.jpg and these two calls give b.JPG and c.jpg; the third needs a new search,
    // which fails and ends folder mode.
    Next();
    EXPECT_EQ(Portrait().folderMode, 1);
    Next();
    EXPECT_EQ(Portrait().folderMode, 0);
    // The folder's path then loads as a file: it does not exist, so white.
    Shown shown = Load();
    EXPECT_EQ(shown.width, 240);
    EXPECT_EQ(shown.centre, 0xFFFF);
}

TEST_F(Wallpapers, TheThemesPictureCoversTheScreen)
{
    Choose(u"", u"");
    Shown shown = Load();
    EXPECT_EQ(shown.width, 240);
    EXPECT_EQ(shown.height, 320);
    // White would mean a missing file and black an unreadable one, so a centre that is neither
    // comes from the picture itself.
    EXPECT_NE(shown.centre, 0xFFFF);
    EXPECT_NE(shown.centre, 0);
    EXPECT_EQ(shown.frames, 0u);
}

// Every column of the picture shows, not its first pixels stretched as rows.
TEST_F(Wallpapers, APictureIsShownWholeCentredOnBlack)
{
    std::vector<uint32_t> halves(40 * 30);
    for (size_t i = 0; i < halves.size(); ++i) halves[i] = i % 40 < 20 ? 0xFFFF0000 : 0xFF0000FF;
    Put("\\pics\\halves.jpg", pictures::Jpeg(40, 30, halves));
    Choose(u"\\pics\\halves.jpg", u"");
    std::vector<WORD> at;
    OnKelvo([&] {
        LoadWallpaper();
        // Centred at its own size, the picture covers columns 100 to 139 and rows 145 to 174. So
        // 50 is outside, 110 is its column 10 in the red half, and 130 its column 30 in the blue
        // half.
        for (int x : {50, 110, 130}) at.push_back(framePictures.wallpaper.pixels[160 * 240 + x]);
    });
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], 0) << "black around it";
    // Red and blue each run from 0 to 31 here; the limits of 24 and 8 leave room for JPEG's
    // losses.
    EXPECT_GT(at[1] >> 11, 24) << "red on the left";
    EXPECT_LT(at[1] & 0x1F, 8);
    EXPECT_GT(at[2] & 0x1F, 24) << "blue on the right";
    EXPECT_LT(at[2] >> 11, 8);
}

TEST_F(Wallpapers, AMissingFileIsWhiteAndABrokenOneBlack)
{
    Choose(u"\\pics\\gone.jpg", u"");
    Shown shown = Load();
    EXPECT_EQ(shown.width, 240);
    EXPECT_EQ(shown.height, 320);
    EXPECT_EQ(shown.centre, 0xFFFF);

    // The file exists but holds no picture, which must look different from a missing file.
    Put("\\pics\\broken.jpg", pictures::Bytes{0xFF, 0xD8, 'n', 'o', 't'});
    Choose(u"\\pics\\broken.jpg", u"");
    shown = Load();
    EXPECT_EQ(shown.width, 240);
    EXPECT_EQ(shown.height, 320);
    EXPECT_EQ(shown.centre, 0);
}

TEST_F(Wallpapers, APictureMissingFromTheFolderLeavesNoPicture)
{
    MakeWalkFolder();
    Choose(Walk, u"");
    std::filesystem::remove(device.root() + "/My Documents/walk/a.jpg");
    Shown shown = Load();
    // In folder mode a vanished picture gives an empty image, not the white one that stands for a
    // missing single file.
    EXPECT_EQ(shown.width, 0);
    EXPECT_EQ(shown.height, 0);
}

TEST_F(Wallpapers, AFolderWithoutJpegPicturesLoadsBlack)
{
    Put("\\My Documents\\pngs\\only.png", pictures::Png(8, 8, pictures::Gradient(8, 8), false));
    Choose(u"\\My Documents\\pngs", u"");
    Shown shown = Load();
    EXPECT_EQ(shown.width, 240);
    // The value is no folder choice, so its path is loaded as a file. The path exists but is no
    // picture, hence black; a path that does not exist gives white.
    EXPECT_EQ(shown.centre, 0);
}

pictures::Bytes TwoFrameGif()
{
    return pictures::Gif(24, 16, {0xFF0000, 0x00FF00},
                         {pictures::SolidGifFrame(24, 16, 0, 20), pictures::SolidGifFrame(24, 16, 1, 30)});
}

TEST_F(Wallpapers, AGifIsAStripOfFrames)
{
    Put("\\pics\\anim.GIF", TwoFrameGif());
    Choose(u"\\pics\\anim.GIF", u"");
    Shown shown = Load();
    EXPECT_EQ(shown.frames, 2u);
    EXPECT_EQ(shown.frameWidth, 24);
    // Two frames of 24 pixels side by side. A GIF keeps this size and is not fitted to the 240
    // pixels of the screen.
    EXPECT_EQ(shown.width, 48);
}

TEST_F(Wallpapers, LandscapeLayoutsShowWallpaperL)
{
    Put("\\pics\\wide.gif", TwoFrameGif());
    Choose(u"", u"\\pics\\wide.gif");
    EXPECT_EQ(Load().frames, 0u);
    // The window loads the wallpaper again when the device turns.
    device.Control({"rotate", "90"});
    // Neither of the expected counts, so the check cannot pass on a value that was never read.
    DWORD frames = 9;
    kelvo.Run([&] { frames = wallpaper.gifFrameCount; });
    EXPECT_EQ(frames, 2u);
    // Turning back must also clear the frame count, or the still picture would be taken for a
    // strip.
    device.Control({"rotate", "0"});
    kelvo.Run([&] { frames = wallpaper.gifFrameCount; });
    EXPECT_EQ(frames, 0u);
}

TEST_F(Wallpapers, TheWhitePictureCoversTheTurnedScreenToo)
{
    Choose(u"", u"\\pics\\gone.jpg");
    device.Control({"rotate", "90"});
    Shown shown = Load();
    // Like every loaded picture, of the back buffer's size.
    EXPECT_EQ(shown.width, 240);
    // Width and height are not exchanged when the device is turned.
    EXPECT_EQ(shown.height, 320);
    EXPECT_EQ(shown.centre, 0xFFFF);
}

TEST_F(Wallpapers, AChangedValueIsReadWithItsWholeLength)
{
    // 200 characters: more than half the value's buffer.
    const std::u16string folder = u"\\Storage Card\\" + std::u16string(186, u'w');
    PutJpeg("\\Storage Card\\" + std::string(186, 'w') + "\\x.jpg");
    Choose(u"", u"");
    SetText(u"Wallpaper", folder);
    FromService(suite::WM_CHANGE_WALLPAPERPATH);
    EXPECT_EQ(PortraitFile(), folder + u"\\x.jpg");

    // A value too long for the buffer cannot be read: the last one stays.
    SetText(u"Wallpaper", u"\\Storage Card\\" + std::u16string(250, u'v'));
    // This value has 264 characters. The one kept is the earlier folder with the backslash that
    // its own choice added.
    FromService(suite::WM_CHANGE_WALLPAPERPATH);
    std::u16string value;
    kelvo.Run([&] { value = lockSettings.Wallpaper; });
    EXPECT_EQ(value, folder + u"\\");
}

}  // namespace
