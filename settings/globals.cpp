// The program's global objects: the display and the pictures are built
// first and the log last, so that at exit the log's "quit" is written
// before any picture is freed.
#include "settings/globals.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "settings/choice_lists.h"
#include "settings/credit_ticker.h"
#include "settings/graphics.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/list_drawing.h"
#include "settings/locked_phone.h"
#include "settings/option_table.h"
#include "settings/other_programs.h"
#include "settings/pin_setup.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/taskbar.h"
#include "settings/theme_jobs.h"
#include "settings/theme_page.h"
#include "settings/theme_workers.h"
#include "settings/title_bar.h"
#include "settings/touch.h"

int statusBarHeight = 16;
int headingHeight = 20;
int rightMargin = 10;
int unit = 1;
int labelFontHeight = 14;

SettingsProgram settingsProgram;

// Opened once the program runs on the device: creating it needs the device.
LogFile mainLog;

void InitSettingsGlobals()
{
    mainLog = LogFile(u"kelvo Settings.log", LogColumns::TimeOnly);
    scaleShift = ScaleShiftForDpi(GetScreenDpi());
    ScaleSettingsConstants();
}

void ScaleSettingsConstants()
{
    statusBarHeight = ScaleValue(16);
    headingHeight = ScaleValue(20);
    rightMargin = ScaleValue(10);
    unit = ScaleValue(1);
    labelFontHeight = ScaleValue(14);
}

void EndSettingsGlobals() { mainLog = LogFile(); }

void ResetSettingsState()
{
    settingsProgram = SettingsProgram();
    stored = StoredSettings();
    optionTable = OptionTable();
    choiceLists = ChoiceLists();
    settingsTexts = SettingsTexts();
    layout = SettingsLayout();
    list = ListState();
    touch = TouchState();
    listScroll = ListScroll();
    wheels = TimeWheels();
    titleBar = TitleBarState();
    creditTicker = CreditTicker();
    indicator = ScrollIndicator();
    themeJobs = ThemeJobs();
    themePage = ThemePageState();
    jobStops = JobStops();
    taskbar = MovedShellBar();
    lockWait = LockWait();
    watches = SettingWatches();
    pinSetup = PinSetup();
    ResetSettingsPictures();
}
