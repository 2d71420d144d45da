// KelvoC's window procedure driven as the other programs and the device
// drive it: the service's relays into the status slots, the pick requests
// with the values they read, the focus coming and going (also while the
// phone is locked), a rotation, a second start, and the start-up's messages
// to the service.
#include "browser/tests/browser_fixture.h"
#include "foundation/lock_record.h"

#include <gtest/gtest.h>

namespace {

using browserfixture::Browser;
using namespace suite;

class Messages : public Browser {
protected:
    // A failed start ends the test here: gtest skips the body after a fatal failure in SetUp, so
    // the tests below can count on a running browser.
    void SetUp() override { ASSERT_TRUE(Start()); }
};

TEST_F(Messages, TheStartRegistersWithTheService)
{
    std::vector<std::pair<UINT, WPARAM>> sent;
    // Messages to other windows are left out. Comparing the whole list then checks the order as
    // well, and that nothing further went to this window.
    for (const fixture::Seen& seen : device.Take())
        if (seen.window == "Tarnel2") sent.emplace_back(seen.message, seen.wParam);
    // Both messages carry the browser's own window handle, which exists only after the start, so
    // the expected list is built here and not as a constant.
    const WPARAM self = reinterpret_cast<WPARAM>(Window());
    const std::vector<std::pair<UINT, WPARAM>> want = {{WM_RequestBattery, self}, {WM_RegisterClient, self}};
    EXPECT_EQ(sent, want);
}

struct RelayCase {
    // Becomes the end of the test's name, so it must be unique within its table and hold nothing
    // but letters, digits and underscores.
    const char* name;
    UINT message;
    WPARAM wParam;
    int slot;  // 5: the network type
    BYTE value;
};

class Relays : public Messages, public ::testing::WithParamInterface<RelayCase> {};

TEST_P(Relays, SetTheirSlot)
{
    const RelayCase& c = GetParam();
    FromService(c.message, c.wParam);
    BYTE value = 0;
    // Both variables belong to the browser, so they are read inside it. Slots 0 to 4 index
    // statusIcons; 5 lies outside the icons used here and selects networkType instead.
    kelvoc.Run([&] { value = c.slot < 5 ? statusIcons[c.slot] : networkType; });
    EXPECT_EQ(value, c.value);
}

// The rows pair a bit that sets a slot with one that does not: Bluetooth answers to 1 and not 2,
// Wi-Fi to 2 and not 1. Slot 3 is shared by three messages. StereoWins sends 0x14, which is the
// hands-free bit 0x10 together with 0x04, and expects the stereo glyph. A network type of 3 is
// kept as it is, while 0x40 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Relays,
    ::testing::Values(RelayCase{"BluetoothOn", WM_CHANGE_SN_BLUETOOTH, 1, 1, GlyphBluetooth},
                      RelayCase{"BluetoothOtherBit", WM_CHANGE_SN_BLUETOOTH, 2, 1, 0},
                      RelayCase{"WifiOn", WM_CHANGE_SN_WIFI, 2, 2, GlyphWifi},
                      RelayCase{"WifiOtherBit", WM_CHANGE_SN_WIFI, 1, 2, 0},
                      RelayCase{"BluetoothHeadphone", WM_CHANGE_BT_HEADPHONE, 9, 3, GlyphBluetoothHandsFree},
                      RelayCase{"HandsFreeProfile", WM_CHANGE_BT_MSHEADPHONE, 0x10, 3, GlyphBluetoothHandsFree},
                      RelayCase{"StereoWins", WM_CHANGE_BT_MSHEADPHONE, 0x14, 3, GlyphBluetoothStereo},
                      RelayCase{"NoProfile", WM_CHANGE_BT_MSHEADPHONE, 0x01, 3, 0},
                      RelayCase{"WiredHeadset", WM_CHANGE_HEADPHONE, 1, 3, GlyphHeadset},
                      RelayCase{"DataConnection", WM_CHANGE_CONNECTIONSCOUNT, 2, 4, GlyphData},
                      RelayCase{"NoDataConnection", WM_CHANGE_CONNECTIONSCOUNT, 0, 4, 0},
                      RelayCase{"NetworkType", WM_CHANGE_CELLSYSTEMCONNECTED, 3, 5, 3},
                      RelayCase{"NetworkTypeOutOfRange", WM_CHANGE_CELLSYSTEMCONNECTED, 0x40, 5, 0}),
    [](const ::testing::TestParamInfo<RelayCase>& info) { return info.param.name; });

TEST_F(Messages, SignalBarsAndBattery)
{
    // Strength goes up to five bars at 100, and a value beyond that, such as 251, stays at five.
    // All four go to the same browser one after another, so each must replace the last.
    const std::pair<WPARAM, BYTE> signals[] = {{0, 0}, {55, 3}, {100, 5}, {251, 5}};
    for (const auto& [raw, bars] : signals) {
        FromService(WM_CHANGE_PHONESIGNALSTRENGTH, raw);
        EXPECT_EQ(State().status.signalBars, bars) << raw;
    }
    struct Battery {
        WPARAM percent;
        LPARAM power;
        BYTE wantPercent, wantPower;
    };
    // Just the low byte of the percentage counts: 0x132 ends in 0x32, which is 50. For the power,
    // 0 stays 0, a plain 1 gives 2, and 0x101, the same 1 with bit 0x100 added, gives 1.
    for (const Battery& b : {Battery{15, 0, 15, 0}, Battery{0x132, 0x101, 50, 1}, Battery{100, 1, 100, 2}}) {
        FromService(WM_UpdateBattery, b.percent, b.power);
        // One snapshot serves both checks, so percentage and power come from the same moment.
        const StatusLine status = State().status;
        EXPECT_EQ(status.batteryPercent, b.wantPercent);
        EXPECT_EQ(status.power, b.wantPower);
    }
}

struct PickCase {
    const char* name;
    WPARAM mode;
    const char16_t* valueName;  // null: nothing stored
    DWORD type;
    // Read only when valueName is set; the rows that store nothing leave it empty.
    const char16_t* value;
    const char16_t* gridFolder;
    // Not always a file: with no sound or theme stored it is a search pattern such as
    // \Windows\*.wav. The picture modes leave it empty, even when the stored value names a
    // picture.
    const char16_t* selectedFile;
    BrowseMode browseMode;
    // 1 in the rows that open the sound list, 0 in those that open the thumbnail grid.
    BYTE listInput;
};

class Picks : public Messages, public ::testing::WithParamInterface<PickCase> {};

TEST_P(Picks, OpenTheirStartPath)
{
    const PickCase& c = GetParam();
    std::filesystem::create_directories(device.root() + "/Storage Card/Pictures");
    // One byte is no real JPEG, but this test compares paths and modes and never looks at the
    // drawn picture.
    browserfixture::WriteBytes(Pictures() + "/a.jpg", "x");
    if (c.valueName != nullptr) {
        const std::u16string text = c.value;
        // The size is in bytes and counts the terminator: \Windows\Unlock.wav has 19 characters,
        // so (19 + 1) * 2 = 40 bytes. The same text is stored under REG_BINARY too, so that row
        // differs by its type alone.
        SetSuiteValue(c.valueName, c.type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }
    FromService(WM_PickContent, c.mode);
    const BrowserState state = State();
    EXPECT_EQ(std::u16string(state.place.gridFolder), c.gridFolder);
    EXPECT_EQ(std::u16string(state.place.selectedFile), c.selectedFile);
    EXPECT_EQ(state.place.mode, c.browseMode);
    EXPECT_EQ(state.pen.listInput, c.listInput);
    EXPECT_EQ(state.program.startPending, 0) << "the deferred start ran";
}

// 301 characters, more than a MAX_PATH buffer of 260 holds. It lives at namespace scope because
// its row keeps only the pointer from c_str(), which must stay valid while the tests run.
const std::u16string kLongPath = u"\\" + std::u16string(300, u'x');

// A stored folder loses its trailing backslash, and a stored picture opens the folder it lies in.
// A missing value, one of another type and one too long all count as empty, which leaves the
// picture modes in \My Documents. Mode 5 ends there as well although a usable Wallpaper value is
// stored, so an unknown mode does not borrow another mode's value.
INSTANTIATE_TEST_SUITE_P(
    Table, Picks,
    ::testing::Values(PickCase{"WallpaperPicture", PickWallpaper, u"Wallpaper", REG_SZ,
                               u"\\My Documents\\My Pictures\\a.jpg", u"\\My Documents\\My Pictures", u"",
                               BrowseThumbnailGrid, 0},
                      PickCase{"EmptyWallpaperKeepsTheListFolder", PickWallpaper, nullptr, REG_SZ, u"",
                               u"\\My Documents", u"", BrowseThumbnailGrid, 0},
                      PickCase{"LandscapeFolder", PickWallpaperL, u"WallpaperL", REG_SZ, u"\\Storage Card\\Pictures\\",
                               u"\\Storage Card\\Pictures", u"", BrowseThumbnailGrid, 0},
                      PickCase{"EmptyLockSoundSearchesTheProgramFolder", PickLockSound, nullptr, REG_SZ, u"",
                               u"\\Windows", u"\\Windows\\*.wav", BrowseSoundList, 1},
                      PickCase{"UnlockSound", PickUnlockSound, u"UnlockSound", REG_SZ, u"\\Windows\\Unlock.wav",
                               u"\\Windows", u"\\Windows\\Unlock.wav", BrowseSoundList, 1},
                      PickCase{"EmptyThemeSearchesThePackages", PickTheme, nullptr, REG_SZ, u"", u"\\Windows",
                               u"\\Windows\\*.kelvo", BrowseSoundList, 1},
                      PickCase{"UnknownModeIsEmpty", 5, u"Wallpaper", REG_SZ, u"\\Storage Card\\Pictures",
                               u"\\My Documents", u"", BrowseThumbnailGrid, 0},
                      PickCase{"ValueOfAnotherTypeIsEmpty", PickWallpaperL, u"WallpaperL", REG_BINARY,
                               u"\\Storage Card\\Pictures", u"\\My Documents", u"", BrowseThumbnailGrid, 0},
                      PickCase{"ValueTooLongIsEmpty", PickWallpaper, u"Wallpaper", REG_SZ, kLongPath.c_str(),
                               u"\\My Documents", u"", BrowseThumbnailGrid, 0}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return info.param.name; });

class Focus : public Messages {
protected:
    // A window of another program takes the front, or gives it back.
    void OtherInFront()
    {
        // Made once and kept, so that a test can call this repeatedly and still have a single
        // rival window.
        if (other_ == nullptr) other_ = service.NewWindow("other");
        HWND other = other_;
        service.Run([&] { SetForegroundWindow(other); });
        Settle();
    }
    void BrowserInFront()
    {
        HWND self = Window();
        service.Run([&] { SetForegroundWindow(self); });
        // The deferred start comes 80 ms after the focus, so 100 ms on the test's clock takes the
        // browser past it.
        Advance(100);
    }
    bool Suspended()
    {
        bool suspended = false;
        kelvoc.Run([&] { suspended = mainDisplay.IsSuspended(); });
        return suspended;
    }
    HWND Foreground()
    {
        // This call comes from the test's own thread and not from inside a program's Run, so the
        // driver is selected first, as before the lock calls below.
        device.UseDriver();
        return GetForegroundWindow();
    }
    HWND other_ = nullptr;
};

TEST_F(Focus, LosingItStopsEverythingAndGettingItBackStartsAgain)
{
    // The state before the change is checked first; otherwise a browser that had never started
    // drawing would pass the checks after the loss.
    ASSERT_EQ(Foreground(), Window());
    EXPECT_FALSE(Suspended());
    EXPECT_EQ(State().program.screenTimerRunning, 1);
    OtherInFront();
    EXPECT_TRUE(Suspended());
    EXPECT_EQ(State().program.screenTimerRunning, 0);
    BrowserInFront();
    EXPECT_FALSE(Suspended());
    EXPECT_EQ(State().program.screenTimerRunning, 1);
}

TEST_F(Focus, WhileLockedTheBrowserTakesNothing)
{
    // The focus has to be gone before the lock is recorded, so that the checks below show a
    // browser that stays suspended, not one that is being suspended.
    OtherInFront();
    device.UseDriver();
    ASSERT_TRUE(RecordLock());
    // The focus handed back by another program, as a posted message.
    FromService(WM_SETFOCUS, 0);
    // Longer than the 80 ms of the deferred start, so a start wrongly set off by the message would
    // have run by the time of the checks.
    Advance(200);
    EXPECT_TRUE(Suspended()) << "no drawing over the lock screen";
    EXPECT_EQ(State().program.screenTimerRunning, 0);
    EXPECT_NE(Foreground(), Window());
    FromService(WM_PickContent, PickWallpaper);
    Advance(200);
    EXPECT_NE(Foreground(), Window());
    EXPECT_TRUE(Suspended());
    device.UseDriver();
    ASSERT_TRUE(ClearLockRecord());
    // The same request as under the lock, now with the record cleared. It shows that the lock was
    // what held the browser back, and not a pick that does nothing.
    FromService(WM_PickContent, PickWallpaper);
    EXPECT_EQ(Foreground(), Window()) << "unlocked, a pick shows the browser";
}

TEST_F(Messages, TheOperatorsLogoOnlyForAPlainName)
{
    // A logo of its own size, 30 x 10, where a plain name finds it; and one
    // a folder further down, where a name with a path in it would reach.
    const pictures::Bytes logo = pictures::Png(30, 10, std::vector<uint32_t>(300, 0xFF0000FF), false);
    std::filesystem::create_directories(ProgramFolder() + "/gfx/operator/sub");
    ASSERT_TRUE(pictures::SaveFile(ProgramFolder() + "/gfx/operator/Good.png", logo));
    ASSERT_TRUE(pictures::SaveFile(ProgramFolder() + "/gfx/operator/sub/Good.png", logo));
    struct Case {
        const char* name;
        bool logo;
    };
    // The name with a path comes between two good ones on purpose of order: the first logo is
    // already loaded then, so the row also fails if the old picture merely stays.
    for (const Case& c : {Case{"Good", true}, Case{"sub/Good", false}, Case{"  Good  ", true}}) {
        // The message carries no name, so the device's state has to be set before it is sent. The
        // row with spaces around the name expects them to be ignored.
        device.Control({"state", "operator", c.name});
        FromService(WM_CHANGE_SN_PHONEOPERATORNAME);
        SIZE size{};
        kelvoc.Run([&] { size = operatorImage.GetSize(); });
        EXPECT_EQ(size.cx == 30 && size.cy == 10, c.logo) << c.name << ": " << size.cx << "x" << size.cy;
    }
}

TEST_F(Messages, ARotationTurnsTheLayoutAndTheTaps)
{
    device.Control({"rotate", "90"});
    Settle();
    const BrowserState state = State();
    EXPECT_EQ(state.layout.laidOutRotation, ScreenRotation90);
    // Five columns of 128 fill the 640 pixels of the turned screen exactly.
    EXPECT_EQ(state.grid.metrics.columns, 5);
    EXPECT_EQ(state.grid.metrics.cellSize, 128);
    // The bar covers y 400 to 480, so the tap at (320, 440) further down hits its middle.
    EXPECT_EQ(state.layout.bottomBarTop, 480 - 80);
    // From here on this local hides the fixture's device, so calls to the fixture's one have to
    // come earlier in the test.
    ScreenRotation device = ScreenRotation0;
    int width = 0;
    kelvoc.Run([&] {
        device = deviceRotation;
        width = screenWidth;
    });
    EXPECT_EQ(device, ScreenRotation90) << "taps land where the new layout has them";
    EXPECT_EQ(width, 640);
    // The menu button of the landscape bar opens the menu.
    Tap(320, 440);
    Advance(500);
    EXPECT_EQ(State().popup.kind, PopupGridMenu);
}

}  // namespace
