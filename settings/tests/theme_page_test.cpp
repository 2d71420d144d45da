// The theme screen at both densities: its buttons and their presses, the
// job panel with its bar at 0, 50 and 100 % and its fade, which presses
// count while a job runs, the load that only this program's own Load Theme
// may start, and the workers' start events as sequences of requests.
#include "platform/sync.h"
#include "settings/tests/page_fixture.h"
#include "settings/theme_jobs.h"
#include "settings/theme_page.h"
#include "settings/theme_workers.h"

#include <gtest/gtest.h>

#include <filesystem>

using settingsfixture::PageTest;
using settingsfixture::Theme;

namespace {

namespace fs = std::filesystem;

// Puts the theme screen into chosen states and checks what it draws and how it answers presses,
// then tests the save worker and the keep-awake timer. The page tests write themeJobs directly
// instead of running a worker, so the job panel can be held at a chosen progress. Presses and
// pixel samples take their positions from themePage or BarSlotHitRect, which keeps the tests the
// same at both densities. The worker test starts the real save thread and waits for its progress
// to reach 100. The keep-awake tests write time-outs to the registry, arm the timer and look for
// the resulting period in the log.
class ThemePageTest : public PageTest, public ::testing::WithParamInterface<const char*> {
protected:
    ThemePageTest() : PageTest(Theme{GetParam()}) {}

    // The page is built before the screen state names it. A failed ASSERT_TRUE leaves only the
    // lambda: the state then stays as ShowMenu set it and the test body runs on.
    void OpenTheme()
    {
        ShowMenu();
        On([] {
            ASSERT_TRUE(BuildThemePage());
            settingsProgram.screenState = ScreenTheme;
        });
    }
    // A copy taken at the time of the call. A later press or rebuild does not show in it, so tests
    // call Page() again after either.
    ThemePageState Page()
    {
        return Read<ThemePageState>([] { return themePage; });
    }
    // The busy codes are those the jobs set: 1 for a save, 2 for a load, 3 for a refusal on show;
    // 0 is no job.
    void SetJob(BYTE busy, double progress, BYTE fade)
    {
        On([=] {
            themeJobs.busy = busy;
            themeJobs.progress = progress;
            themeJobs.panelFade = fade;
        });
    }
    // A whole tap: down, 150 ms on the device's clock, then up at the same point. The fling
    // decision comes before PenUp, both in one On call, so no other step of the test falls between
    // them.
    void Press(int x, int y)
    {
        On([x, y] { PenDown(x, y); });
        device.Advance(150);
        On([x, y] {
            DecideFlingOnRelease();
            PenUp(x, y);
        });
    }
    SettingsScreen Screen()
    {
        return Read<SettingsScreen>([] { return settingsProgram.screenState; });
    }
};

TEST_P(ThemePageTest, DrawsBothButtonsWithTheirLabels)
{
    OpenTheme();
    Frame();
    const ThemePageState page = Page();
    ASSERT_GT(page.buttonWidth, 0);
    const shot::Image shot = Shot();
    for (const int top : {page.saveTop, page.loadTop}) {
        // The label's dark ink somewhere across the button's middle row.
        int darkest = 255;
        for (int x = page.buttonLeft; x < page.buttonLeft + page.buttonWidth; ++x)
            darkest = std::min(darkest, settingsfixture::Brightness(shot.At(x, top + page.buttonHeight / 2)));
        EXPECT_LT(darkest, 40) << top;
    }
    // Strictly less, so at least one row of pixels lies between the two buttons.
    EXPECT_LT(page.saveTop + page.buttonHeight, page.loadTop);
}

TEST_P(ThemePageTest, FillsTheBarWithTheProgress)
{
    OpenTheme();
    const ThemePageState page = Page();
    ASSERT_GT(page.barWidth, 0);
    shot::Image shots[3];
    const int progresses[3] = {0, 50, 100};
    for (int i = 0; i < 3; ++i) {
        // The fade is set anew for each shot, so that the three start from the same panel and
        // differ in progress alone.
        SetJob(1, progresses[i], 32);
        Frame();
        shots[i] = Shot();
    }
    // The bar's quarter and three-quarter points, along its middle row.
    const int y = page.barTop + page.barHeight / 2;
    // With a bar 200 wide the samples lie at 50 and 150, on either side of the 100 where half
    // progress ends. At 50 % the first must look as at 100 % and the second as at 0 %.
    const int quarter = page.barLeft + page.barWidth / 4, threeQuarters = page.barLeft + 3 * page.barWidth / 4;
    // Empty and full must differ at both points, or the two equalities below would hold for a bar
    // that never changes.
    EXPECT_NE(shots[0].At(quarter, y), shots[2].At(quarter, y));
    EXPECT_EQ(shots[1].At(quarter, y), shots[2].At(quarter, y));
    EXPECT_EQ(shots[1].At(threeQuarters, y), shots[0].At(threeQuarters, y));
    EXPECT_NE(shots[0].At(threeQuarters, y), shots[2].At(threeQuarters, y));
}

TEST_P(ThemePageTest, ThePanelFadesOutInFourFrames)
{
    OpenTheme();
    SetJob(0, 100, 32);
    std::vector<int> fades;
    // The fade is read after each frame, so the list starts at 24, not 32, and falls by 8. The
    // fifth frame shows that it stays at 0 instead of going below.
    for (int i = 0; i < 5; ++i) {
        Frame();
        fades.push_back(Read<int>([] { return themeJobs.panelFade; }));
    }
    EXPECT_EQ(fades, (std::vector<int>{24, 16, 8, 0, 0}));
}

TEST_P(ThemePageTest, WhileAJobRunsOnlyCancelCounts)
{
    OpenTheme();
    SetJob(1, 10, 32);
    const ThemePageState page = Page();
    Press(page.buttonLeft + page.buttonWidth / 2, page.loadTop + page.buttonHeight / 2);
    Press(page.buttonLeft + page.buttonWidth / 2, page.saveTop + page.buttonHeight / 2);
    EXPECT_EQ(Read<int>([] { return settingsProgram.browserOpen; }), 0);
    EXPECT_EQ(Read<int>([] { return themeJobs.busy; }), 1);
    const RECT back = Read<RECT>([] { return BarSlotHitRect(SlotBack); });
    Press((back.left + back.right) / 2, (back.top + back.bottom) / 2);
    EXPECT_EQ(Screen(), ScreenTheme);
    // Cancel raises the flag that SaveStopped reads between files; the job itself has to notice it
    // and end.
    Press(page.panelButtonLeft + page.panelButtonWidth / 2, page.panelButtonTop + page.panelButtonHeight / 2);
    EXPECT_EQ(Read<int>([] { return themeJobs.saveCancelled; }), 1);
}

TEST_P(ThemePageTest, APressDraggedOffSavesNothing)
{
    OpenTheme();
    const ThemePageState page = Page();
    const int x = page.buttonLeft + page.buttonWidth / 2, y = page.saveTop + page.buttonHeight / 2;
    On([x, y] { PenDown(x, y); });
    EXPECT_EQ(Page().savePressed, 1);
    On([x, y] {
        DecideFlingOnRelease();
        // Released well below the button's middle. The distance goes through ScaleValue because
        // the test runs at two densities.
        PenUp(x, y + 3 * ScaleValue(15));
    });
    EXPECT_EQ(Page().savePressed, 0);
    EXPECT_EQ(Read<int>([] { return themeJobs.busy; }), 0);
}

TEST_P(ThemePageTest, CancelClearsARefusedTheme)
{
    OpenTheme();
    // Builds by hand what ShowRefusal leaves behind: a message in the error text and, in the next
    // line, busy 3.
    On([] { SetJobTexts(u"Loading theme...", u"bad.kelvo", u"Invalid theme, refused file gfx/../x"); });
    SetJob(3, 20, 32);
    Frame();
    const ThemePageState page = Page();
    Press(page.panelButtonLeft + page.panelButtonWidth / 2, page.panelButtonTop + page.panelButtonHeight / 2);
    EXPECT_EQ(Read<int>([] { return themeJobs.busy; }), 0);
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(themeJobs.error); }), u"");
}

TEST_P(ThemePageTest, OnlyItsOwnAskStartsALoad)
{
    OpenTheme();
    // The copy is no theme package, which does not matter here: no worker runs to unpack it.
    fs::copy_file(fs::path(KELVO_SOURCE_DIR) / "lang" / "lang.ini",
                  fs::path(device.root()) / "Program Files" / "Kelvo" / "picked.kelvo");
    SetText(u"LoadTheme", u"\\Program Files\\Kelvo\\picked.kelvo");
    // A pick nobody here asked for.
    On([] { BeginThemeLoad(); });
    // LoadTheme names an existing file, yet nothing starts, because loadAsked was not set by a
    // press.
    EXPECT_EQ(Read<int>([] { return themeJobs.busy; }), 0);
    // Load Theme asks KelvoC and empties LoadTheme; KelvoC writes it back.
    const ThemePageState page = Page();
    Press(page.buttonLeft + page.buttonWidth / 2, page.loadTop + page.buttonHeight / 2);
    EXPECT_EQ(Read<int>([] { return themeJobs.loadAsked; }), 1);
    // Two zero bytes are a lone UTF-16 terminator, the stored form of an empty text.
    EXPECT_EQ(Stored(u"LoadTheme"), (std::vector<BYTE>{0, 0}));
    SetText(u"LoadTheme", u"\\Program Files\\Kelvo\\picked.kelvo");
    On([] {
        BeginThemeLoad();
        // No worker here: the start stays with its event.
        themeJobs.busy = 0;
    });
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(themeJobs.name); }), u"picked.kelvo");
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(themeJobs.loadPath); }),
              u"\\Program Files\\Kelvo\\picked.kelvo");
    // Taken once: a second pick starts nothing.
    On([] { BeginThemeLoad(); });
    // busy was put back to 0 by hand above, so a 1 here could only come from this second call.
    EXPECT_EQ(Read<int>([] { return themeJobs.busy; }), 0);
}

TEST_P(ThemePageTest, WithoutItsPicturesDrawsWhatItHas)
{
    const fs::path gfx = fs::path(device.root()) / "Program Files" / "Kelvo" / "gfx";
    // ptbutton.png stands in for ptbuttonL.png.
    const int wideButton = [&] {
        // The first build has all its pictures and gives the width to compare with once
        // ptbuttonL.png is gone.
        OpenTheme();
        return Page().panelButtonWidth;
    }();
    fs::remove(gfx / "ptbuttonL.png");
    On([] { ASSERT_TRUE(BuildThemePage()); });
    EXPECT_GT(Page().panelButtonWidth, 0);
    EXPECT_LE(Page().panelButtonWidth, wideButton);
    for (const char* name : {"stbg.png", "buttonG.png", "ptbox.png", "ptbutton.png", "tbaron.png", "tbaroff.png"})
        fs::remove(gfx / name);
    On([] { ASSERT_TRUE(BuildThemePage()); });
    SetJob(1, 50, 32);
    Frame();
    Frame();
    // A width of 0 marks a button without its picture. The two frames before check only that
    // drawing gets through with a job's panel up.
    EXPECT_EQ(Page().buttonWidth, 0);
}

INSTANTIATE_TEST_SUITE_P(Densities, ThemePageTest, ::testing::Values("vga", "qvga"));

// The workers' start events: a request made before the worker first waits,
// or just after a job has ended, runs a job each time.
class ThemeWorkerTest : public settingsfixture::SettingsTest {
protected:
    ThemeWorkerTest() { Load(); }
    fs::path Package() const { return fs::path(device.root()) / "Program Files" / "Kelvo" / "theme.kelvo"; }
    // Until the job's end has reached the window thread.
    void AwaitSave()
    {
        // Gives up without a word after 200 steps of 10 ms, 2 s on the device's clock; the
        // caller's check for the package then fails. SaveThemeJob itself stops at 98, so 100 means
        // that the step after it has run too.
        for (int i = 0; i < 200 && Read<int>([] { return themeJobs.progress == 100 ? 1 : 0; }) == 0; ++i)
            device.Advance(10);
    }
};

TEST_F(ThemeWorkerTest, EveryRequestRunsAJob)
{
    const std::vector<const char*> steps = {"before the first wait", "just after a job's end"};
    On([] {
        // Start and request share one call, so the request can come before the worker first waits.
        // Were it lost, no package would appear.
        ASSERT_TRUE(StartSaveThemeThread());
        RequestThemeSave();
    });
    // Each pass checks the job requested before it and then requests another. The two labels thus
    // cover the first two jobs, and the check after the loop covers the third.
    for (const char* step : steps) {
        AwaitSave();
        EXPECT_TRUE(fs::exists(Package())) << step;
        fs::remove(Package());
        On([] {
            // Zeroed before the request, or the next AwaitSave would return at once on the old
            // job's 100.
            themeJobs.progress = 0;
            RequestThemeSave();
        });
    }
    AwaitSave();
    EXPECT_TRUE(fs::exists(Package()));
    On([] { StopThemeThreads(); });
    EXPECT_EQ(Read<HANDLE>([] { return themeJobs.saveThread; }), nullptr);
}

// The keep-awake period: a second less than the shortest power or
// backlight time-out, 0 and missing counting as 999 s, and never 0 ms.
struct KeepAwakeCase {
    const char* label;
    DWORD batterySuspend, batteryBacklight;  // 0: not written
    const char* logged;
};

class KeepAwake : public settingsfixture::SettingsTest, public ::testing::WithParamInterface<KeepAwakeCase> {
protected:
    void SetDword(HKEY root, LPCWSTR key, LPCWSTR name, DWORD value)
    {
        // A 0 in the table leaves the value missing in the registry instead of storing a zero.
        if (value == 0) return;
        device.UseDriver();
        HKEY opened = nullptr;
        // RegCreateKeyEx opens the key if it exists and creates it if not. A failure here leaves
        // SetDword only, not the test.
        ASSERT_EQ(RegCreateKeyEx(root, key, 0, nullptr, 0, 0, nullptr, &opened, nullptr), ERROR_SUCCESS);
        RegSetValueEx(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(opened);
    }
};

TEST_P(KeepAwake, ArmsItsTimerForThePeriod)
{
    const KeepAwakeCase& c = GetParam();
    SetDword(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Power\\Timeouts", u"BattSuspendTimeout",
             c.batterySuspend);
    SetDword(HKEY_CURRENT_USER, u"ControlPanel\\BackLight", u"BatteryTimeout", c.batteryBacklight);
    const std::string file = OpenLog(u"theme.log");
    On([] {
        // The log is already open at this point, as the period is checked by its line there.
        // Stopping in the same call keeps the timer from outliving the check.
        ArmKeepAwakeTimer();
        StopKeepAwakeTimer();
    });
    const std::string text = CloseLog(file);
    EXPECT_NE(text.find(c.logged), std::string::npos) << text;
}

// With nothing set, 999 s less one gives 998000 ms. Of 120 and 30 the shorter counts, giving
// 29000. A time-out of 1 s would leave 0, and 500 is used instead. The line end in each text keeps
// a longer number from matching.
INSTANTIATE_TEST_SUITE_P(TimeOuts, KeepAwake,
                         ::testing::Values(KeepAwakeCase{"NoneSet", 0, 0, "SuspendTimout 998000\r\n"},
                                           KeepAwakeCase{"Shortest", 120, 30, "SuspendTimout 29000\r\n"},
                                           KeepAwakeCase{"OneSecond", 60, 1, "SuspendTimout 500\r\n"}),
                         [](const ::testing::TestParamInfo<KeepAwakeCase>& info) { return info.param.label; });

}  // namespace
