// The pickers as the user taps them: a sound row's menu with Play, Stop and
// Cancel heard through the device, the Lock/Unlock choice, a theme handed to
// the settings program, and the wallpaper from the view and from the zoom
// (the bitmap written whole, a GIF by its own path, a failed write shown).
#include "browser/picture_view.h"
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace {

using browserfixture::Browser;
using browserfixture::ReadBytes;
using browserfixture::WriteBytes;
using browserfixture::WriteJpeg;

// The sound list at 480x640: rows from y 100, 56 high.
constexpr int kFirstRowY = 128;
// The sound menu's rows and its Cancel row at rest.
constexpr int kPlayY = 434, kStopY = 506, kSetY = 362, kCancelRowY = 590;
// The dialogs' buttons.
constexpr int kDialogY = 582, kLeftX = 92, kMiddleX = 240, kOkX = 132;

// Lowest byte first: Le(16, 4) gives 10 00 00 00 in hex. bytes may be at most 4, since a shift by
// 32 or more is undefined for a 32-bit value.
std::string Le(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

// A 16-bit mono 8 kHz WAV of ms milliseconds.
std::string Wave(uint32_t ms)
{
    // The fields must agree with one another: 8000 samples a second of 2 bytes make 16000 bytes a
    // second.
    const std::string format =
        "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2);
    // 8 samples of 2 bytes make 16 bytes a millisecond, so 2000 ms need 32000 bytes.
    const std::string data = "data" + Le(ms * 16, 4) + std::string(ms * 16, '\x10');
    // The RIFF size leaves out its own first 8 bytes: for 2000 ms it is 4 + 24 + 32008 = 32036.
    return "RIFF" + Le(static_cast<uint32_t>(4 + format.size() + data.size()), 4) + "WAVE" + format + data;
}

class Pickers : public Browser {
protected:
    // Lists three sounds as rows 0, 1 and 2. They last two seconds so that one is still playing
    // when a test asks, after waits of 500 ms. c.mp3 holds the same WAV bytes, so only its name
    // sets it apart.
    void Sounds()
    {
        std::filesystem::create_directories(device.root() + "/Sounds");
        WriteBytes(device.root() + "/Sounds/a.wav", Wave(2000));
        WriteBytes(device.root() + "/Sounds/b.wav", Wave(2000));
        WriteBytes(device.root() + "/Sounds/c.mp3", Wave(2000));
        ASSERT_TRUE(Start(u"\\Sounds\\*.wav"));
        Advance(100);
    }
    void TapRow(int row)
    {
        // Aims at the middle of the row, row 1 at y 184; the wait lets the menu come to rest
        // before its rows are tapped.
        Tap(240, kFirstRowY + 56 * row);
        Advance(500);
    }
    // Gives the rest of the device's status line after "sound playing ", which is 14 characters
    // long, or an empty string if there is no such line. Silence reads as "nothing", so the two
    // cases stay apart.
    std::string Playing()
    {
        const std::string status = device.Control({"sound"});
        const size_t at = status.find("sound playing ");
        return at == std::string::npos ? "" : status.substr(at + 14, status.find('\n', at) - at - 14);
    }
    bool Minimised()
    {
        device.UseDriver();
        return IsIconic(Window()) != 0;
    }
};

TEST_F(Pickers, PlayStopAndCancelAreHeard)
{
    Sounds();
    TapRow(0);
    ASSERT_EQ(State().popup.kind, PopupSoundMenu);
    Tap(240, kPlayY);
    EXPECT_NE(Playing().find("\\Sounds\\a.wav"), std::string::npos) << Playing();
    Tap(240, kStopY);
    EXPECT_EQ(Playing(), "nothing");
    Tap(240, kPlayY);
    EXPECT_NE(Playing().find("a.wav"), std::string::npos);
    // The sound is playing again at this point, so the silence afterwards comes from Cancel and
    // not from the earlier Stop.
    Tap(240, kCancelRowY);
    Advance(500);
    EXPECT_EQ(Playing(), "nothing") << "Cancel stops it";
    EXPECT_EQ(State().popup.kind, PopupNone);
}

TEST_F(Pickers, ASecondSoundCutsTheFirstAndAnMpegOneIsNotPlayed)
{
    Sounds();
    TapRow(1);
    Tap(240, kPlayY);
    // This tap falls on the first row while the menu of b.wav is still open. The next Play is
    // again heard as b.wav, and a.wav does not appear in the status: the open menu keeps its
    // sound.
    TapRow(0);
    Tap(240, kPlayY);
    EXPECT_NE(Playing().find("b.wav"), std::string::npos) << Playing();
    EXPECT_EQ(device.Control({"sound"}).find("a.wav"), std::string::npos);
    Tap(240, kCancelRowY);
    Advance(500);
    TapRow(2);
    Tap(240, kPlayY);
    EXPECT_EQ(Playing(), "nothing") << "this phone plays WAV only";
}

struct TargetCase {
    const char* name;
    int x;
    const char16_t* written;
    const char16_t* untouched;
};

// Pickers already derives from the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class SoundTarget : public Pickers, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(SoundTarget, TheChoiceIsWrittenAndTheBrowserCloses)
{
    const TargetCase& c = GetParam();
    Sounds();
    TapRow(1);
    Tap(240, kSetY);
    Advance(300);
    ASSERT_EQ(State().popup.kind, PopupSoundTarget);
    Tap(c.x, kDialogY);
    Advance(1000);
    EXPECT_EQ(SuiteText(c.written), u"\\Sounds\\b.wav");
    // Checks the other value too, so a choice that wrote both would fail.
    EXPECT_EQ(SuiteText(c.untouched), u"absent");
    // The browser closes by minimising: its window still exists and is iconic.
    EXPECT_TRUE(Minimised());
}

INSTANTIATE_TEST_SUITE_P(Table, SoundTarget,
                         ::testing::Values(TargetCase{"Lock", kLeftX, u"LockSound", u"UnlockSound"},
                                           TargetCase{"Unlock", kMiddleX, u"UnlockSound", u"LockSound"}),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST_F(Pickers, AThemeIsWrittenAndHandedToTheSettingsProgram)
{
    // Stands in for the settings program under its window name, and has to be there before the
    // choice is made, or the message would have no receiver.
    fixture::NamedRecorder(device, service, suite::kSettingsWindow, "KelvoSettings");
    std::filesystem::create_directories(device.root() + "/Themes");
    WriteBytes(device.root() + "/Themes/night.kelvo", "PK");
    ASSERT_TRUE(Start(u"\\Themes\\*.kelvo"));
    // Empties the journal, so that the search below sees just the messages sent from here on.
    device.recorder().journal.Take();
    TapRow(0);
    ASSERT_EQ(State().popup.kind, PopupThemeConfirm);
    Tap(kOkX, kDialogY);
    Advance(1000);
    EXPECT_EQ(SuiteText(u"LoadTheme"), u"\\Themes\\night.kelvo");
    bool posted = false;
    for (const fixture::Seen& seen : device.recorder().journal.Take())
        if (seen.window == "KelvoSettings" && seen.message == suite::WM_PickContent && seen.wParam == 0) posted = true;
    EXPECT_TRUE(posted);
}

TEST_F(Pickers, AFailedWriteShowsTheSystemsTextAndTheBrowserStays)
{
    Sounds();
    device.Control({"reg", "deny", "HKCU\\Software\\Holvane\\Kelvo"});
    TapRow(0);
    Tap(240, kSetY);
    Advance(300);
    Tap(kLeftX, kDialogY);
    const std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("Access is denied"), std::string::npos) << boxes;
    device.Control({"dialog", "press", "OK"});
    Advance(500);
    // Access comes back before the value is read, so that "absent" means it was not written rather
    // than that it could not be read.
    device.Control({"reg", "allow", "HKCU\\Software\\Holvane\\Kelvo"});
    EXPECT_EQ(SuiteText(u"LockSound"), u"absent");
    EXPECT_FALSE(Minimised());
}

class Wallpaper : public Pickers {
protected:
    // The picture is the one file the test puts in the folder, so it takes the first cell, whose
    // centre is tapped to open the view.
    void OpenPicture(const std::string& name, int width, int height)
    {
        WriteJpeg(Pictures() + "/" + name, width, height, 0x00FF00);
        ASSERT_TRUE(Start());
        Advance(200);
        Tap(60, 158);
        Advance(500);
    }
    // Needs a picture open in the view or the zoom. The waits between taps let each popup settle
    // before the next tap; x picks the button of the last dialog.
    void Choose(int x)
    {
        Tap(240, 320, 300);
        Advance(300);
        Tap(240, 72);
        Advance(500);
        Tap(240, 434);
        Advance(300);
        ASSERT_EQ(State().popup.kind, PopupWallpaperChoice);
        Tap(x, kDialogY);
        Advance(1000);
    }
    std::string Bitmap() { return ProgramFolder() + "/zqvp.bmp"; }
};

TEST_F(Wallpaper, TheViewStoresThePicturesPath)
{
    OpenPicture("a.jpg", 96, 128);
    Choose(kMiddleX);
    EXPECT_EQ(SuiteText(u"WallpaperL"), u"\\My Documents\\My Pictures\\a.jpg");
    EXPECT_TRUE(Minimised());
}

TEST_F(Wallpaper, TheZoomWritesTheVisibleWindowAsAWholeBitmap)
{
    OpenPicture("a.jpg", 960, 1280);
    // This key leads from the view to the zoom, where the left button writes a bitmap instead of
    // storing the picture's path.
    device.Control({"key", "VK_UP"});
    Settle();
    Choose(kLeftX);
    EXPECT_EQ(SuiteText(u"Wallpaper"), u"\\Windows\\zqvp.bmp");
    const std::string bytes = ReadBytes(Bitmap());
    // 480 x 640 pixels of 3 bytes are 921600, plus 54 bytes of headers. A row of 1440 bytes
    // divides by 4 and needs no padding.
    ASSERT_EQ(bytes.size(), 921654u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // Green as blue, green, red.
    EXPECT_EQ(static_cast<uint8_t>(bytes[54 + 1]), 0xFC);
    // The .new file beside the bitmap must be gone after a successful write.
    EXPECT_FALSE(std::filesystem::exists(Bitmap() + ".new"));
}

TEST_F(Wallpaper, AGifInTheZoomIsStoredByItsOwnPath)
{
    const std::vector<uint8_t> green(96 * 128, 0);
    ASSERT_TRUE(pictures::SaveFile(Pictures() + "/x.GIF",
                                   pictures::Gif(96, 128, {0x00FF00, 0}, {{0, 0, 96, 128, green, -1, -1}})));
    ASSERT_TRUE(Start());
    Advance(200);
    Tap(60, 158);
    Advance(500);
    device.Control({"key", "VK_UP"});
    Settle();
    // Makes sure the zoom is reached, since the view stores a path for other pictures as well and
    // would prove nothing here.
    ASSERT_EQ(State().place.mode, BrowseZoom);
    Choose(kLeftX);
    EXPECT_EQ(SuiteText(u"Wallpaper"), u"\\My Documents\\My Pictures\\x.GIF");
    EXPECT_FALSE(std::filesystem::exists(Bitmap()));
}

TEST_F(Wallpaper, ABitmapThatCannotBeWrittenWholeLeavesTheOldOneAndTheValue)
{
    OpenPicture("a.jpg", 960, 1280);
    WriteBytes(Bitmap(), "old");
    device.Control({"key", "VK_UP"});
    Settle();
    // Files of this process stop growing at 1000 bytes: the write fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // The default action of SIGXFSZ ends the process; ignored, it lets the write fail with an
    // error instead. Lowering just the soft limit allows it to be raised again afterwards.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    Tap(240, 320, 300);
    Advance(300);
    Tap(240, 72);
    Advance(500);
    Tap(240, 434);
    Advance(300);
    Tap(kLeftX, kDialogY);
    // The limit holds for the whole process, so it is lifted right after the tap that writes,
    // before other files are needed. That is why the taps are written out here instead of going
    // through Choose.
    setrlimit(RLIMIT_FSIZE, &before);
    const std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("Image Crop Failed"), std::string::npos) << boxes;
    device.Control({"dialog", "press", "OK"});
    Advance(500);
    // The failed write must not have touched the earlier bitmap, left its partial file behind or
    // set the value.
    EXPECT_EQ(ReadBytes(Bitmap()), "old");
    EXPECT_FALSE(std::filesystem::exists(Bitmap() + ".new"));
    EXPECT_EQ(SuiteText(u"Wallpaper"), u"absent");
    EXPECT_FALSE(Minimised());
}

}  // namespace
