// The content browser asked for a file, played by a test window "KelvoC":
// a request while it runs is one WM_PickContent with the mode; without it
// (and without its program) the request stays unanswered. The four watches
// render a row again when another program writes its value.
#include "foundation/messages.h"
#include "settings/choice_lists.h"
#include "settings/other_programs.h"
#include "settings/tests/settings_fixture.h"

#include <gtest/gtest.h>

#include <string>

using settingsfixture::SettingsTest;

namespace {

class Picker : public SettingsTest {
protected:
    bool BrowserOpen()
    {
        return Read<bool>([] { return settingsProgram.browserOpen != 0; });
    }
};

TEST_F(Picker, ARunningBrowserGetsTheModeOnly)
{
    fixture::Program& browser = device.Start("browser");
    fixture::NamedRecorder(device, browser, suite::kBrowserWindow, "KelvoC");
    ShowMenu();
    On([] { OpenContentPicker(u"\\My Documents\\a.jpg", suite::PickWallpaperL); });
    const std::vector<fixture::Seen> seen = device.TakeOf("browser");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, suite::WM_PickContent);
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(suite::PickWallpaperL));
    EXPECT_EQ(seen[0].lParam, "0");
    EXPECT_TRUE(BrowserOpen());
}

TEST_F(Picker, WithoutTheBrowserTheRequestStaysUnanswered)
{
    ShowMenu();
    On([] { OpenContentPicker(u"\\My Documents\\a.jpg", suite::PickWallpaper); });
    EXPECT_TRUE(BrowserOpen());
    EXPECT_EQ(device.Control({"ps"}).find("kelvoc"), std::string::npos);
}

class Watches : public SettingsTest {
protected:
    void Watch()
    {
        ShowMenu();
        EXPECT_EQ(Read<LONG>([] { return RegisterSettingWatches(); }), S_OK);
    }
    // Another program writes the value; the settings thread handles what
    // the watch posts.
    void WriteElsewhere(const char* value, const std::string& text)
    {
        device.Control({"reg", "set", settingsfixture::SuiteKeyPath, value, "sz", text});
        Settle();
    }
};

TEST_F(Watches, AWallpaperWrittenElsewhereIsShownAndItsGifRowsFollow)
{
    Watch();
    WriteElsewhere("Wallpaper", "\\My Documents\\My Pictures\\cat.gif");
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.Wallpaper); }),
              u"\\My Documents\\My Pictures\\cat.gif");
    EXPECT_TRUE(Read<bool>([] { return wallpaperPathImage.HasPixels(); }));
    EXPECT_EQ(Read<int>([] { return RowAt(optionTable.gifRow).parent; }), AlwaysEnabled);
    WriteElsewhere("WallpaperL", "\\a.png");
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.WallpaperL); }), u"\\a.png");
}

TEST_F(Watches, ASoundWrittenElsewhereTurnsItsRowOnAndAPathTooLongShowsNone)
{
    Watch();
    WriteElsewhere("UnlockSound", "\\Windows\\open.wav");
    EXPECT_EQ(Read<int>([] { return RowAt(optionTable.unlockSoundRow).value; }), 1);
    WriteElsewhere("UnlockSound", std::string(140, 'x'));
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.UnlockSound); }), u"");
    EXPECT_EQ(Read<int>([] { return RowAt(optionTable.unlockSoundRow).value; }), 0);
    EXPECT_EQ(Read<LONG>([] { return unlockSoundPathImage.width; }), 0) << "an empty line";
}

TEST_F(Watches, UnregisteredTheRowsNoLongerFollow)
{
    Watch();
    On([] { UnregisterSettingWatches(); });
    WriteElsewhere("LockSound", "\\Windows\\close.wav");
    EXPECT_EQ(Read<int>([] { return RowAt(optionTable.lockSoundRow).value; }), 0);
}

}  // namespace
