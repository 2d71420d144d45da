// The popup views and the busy-SMS prompt: each view from its data as the
// service and the phone leave it, seen on the screen (the panel above the
// slider, grown for its text, with its kind's icon) with the mode and the
// pick it sets; the data that opens nothing; the fade-out that unloads;
// and the prompt's Send, Cancel and time-out over the lock screen and over
// another program.
#include "lockscreen/tests/panel_fixture.h"

#include "lockscreen/tests/registry_values.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/panels/launchers.h"
#include "lockscreen/panels/popup_views.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/timeconv.h"

#include <functional>
#include <string>
#include <vector>

using lockfixture::PanelScreen;

using lockfixture::PutDword;
using lockfixture::PutFiletime;
using lockfixture::PutText;

namespace {

constexpr char16_t RemindersKey[] = u"System\\State\\Shell\\Reminders";
constexpr char16_t SmsKey[] = u"Software\\Holvane\\Kelvo\\SMS";
constexpr char16_t TasksKey[] = u"Software\\Holvane\\Kelvo\\Tasks";

// The reminder is stored in two steps: "Active" holds the name of a subkey, and the time, place
// and text lie under that subkey. Both have to be there; the table of empty cases below covers
// each half missing.
void AReminder(fixture::Device&)
{
    PutText(HKEY_CURRENT_USER, RemindersKey, u"Active", u"Dentist");
    const std::u16string sub = std::u16string(RemindersKey) + u"\\Dentist";
    PutText(HKEY_CURRENT_USER, sub, u"Time", u"3:00pm");
    PutText(HKEY_CURRENT_USER, sub, u"Location", u"Town");
    PutText(HKEY_CURRENT_USER, sub, u"Description", u"Bring the card");
}

// Twelve repeats of a 33-character sentence give a subject of 396 characters, long enough that the
// panel has to grow beyond its box picture. The subject and the sender are both needed, since a
// message without a sender opens nothing.
void ALongMessage(fixture::Device&)
{
    std::u16string text;
    for (int i = 0; i < 12; ++i) text += u"Lunch at one at the usual place? ";
    PutText(HKEY_CURRENT_USER, SmsKey, u"Subject", text);
    PutText(HKEY_CURRENT_USER, SmsKey, u"Sender", u"Anna");
    PutFiletime(SmsKey, u"Time", "2026-01-05T11:00");
}

// Tasks lie in subkeys named by their number, counted from 1, and "TaskCount" has to match them.
// One task is due the morning after the fixture's clock, the other far off in the year 4501, and
// the two differ in importance, so the view meets both kinds in one panel.
void TwoTasks(fixture::Device&)
{
    PutDword(HKEY_CURRENT_USER, TasksKey, u"TaskCount", 2);
    const std::u16string first = std::u16string(TasksKey) + u"\\1", second = std::u16string(TasksKey) + u"\\2";
    PutText(HKEY_CURRENT_USER, first, u"Subject", u"Call back");
    PutFiletime(first, u"DueDate", "2026-01-06T09:00");
    PutDword(HKEY_CURRENT_USER, first, u"Importance", 2);
    PutText(HKEY_CURRENT_USER, second, u"Subject", u"Buy bread");
    PutFiletime(second, u"DueDate", "4501-01-01T00:00");
    PutDword(HKEY_CURRENT_USER, second, u"Importance", 1);
}

// The missed calls come at 01:00 to 07:00 from +15550000 to +15550006. The hour is built as "T0"
// plus one digit, so this loop can't go past nine calls without changing that text.
void SevenMissedCalls(fixture::Device& d)
{
    for (int i = 0; i < 7; ++i)
        d.Control({"calllog", "add", "+1555000" + std::to_string(i), "--missed", "--at",
                   "2026-01-05T0" + std::to_string(i + 1) + ":00:00"});
    // The answered call is the newest in the log, so the seven missed calls are not simply its
    // seven latest entries.
    d.Control({"calllog", "add", "+15559999", "--answered", "--at", "2026-01-05T11:00:00"});
}

// One view at one density. The data step runs from the test itself, the load step inside the
// program through kelvo.Run. The mode doubles as the expected pick, and "grows" says whether the
// panel must be taller than the bare box picture or exactly as tall.
struct ViewCase {
    const char* name;
    const char* profile;
    std::function<void(fixture::Device&)> data;
    std::function<bool()> load;
    ScreenMode mode;
    bool grows;
};
// GoogleTest finds this by argument-dependent lookup and uses it to name the case in its messages;
// without it a failing case would be printed as raw bytes.
void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name << "_" << c.profile; }

class Views : public PanelScreen, public ::testing::WithParamInterface<ViewCase> {
protected:
    // The clock is set before any data is written: at noon the message of 11:00 and the calls of
    // the early morning belong to the same day, and the first task is due tomorrow.
    Views() : PanelScreen(GetParam().profile) { SetTime("2026-01-05T12:00:00"); }
};

TEST_P(Views, ShowTheirPanelAboveTheSliderWithTheirIcon)
{
    const ViewCase& c = GetParam();
    // Has to come before the data step, which makes platform calls straight from the test and not
    // from within the program.
    device.UseDriver();
    c.data(device);
    bool loaded = false;
    int boxHeight = 0;
    // The box picture is loaded through the program's own loader, so its height is the one for
    // this profile and can be compared with the panel's at either density. The alpha is then set
    // straight to 32, the value also given to DrawPopup, so that the picture is not taken partway
    // through a fade.
    kelvo.Run([&] {
        GfxImage box;
        LoadGfxImage(box, u"ptbox.png");
        boxHeight = box.height;
        loaded = c.load();
        popup.alpha = 32;
    });
    ASSERT_TRUE(loaded);
    const LockState state = State();
    EXPECT_EQ(state.screenMode, c.mode);
    // The cast holds just as long as each view has the same number in ScreenMode and in
    // PendingView; reordering one of the enums without the other breaks this check.
    EXPECT_EQ(state.pendingView, static_cast<PendingView>(c.mode));
    const LockScreenLayout l = Read(lockLayout);
    LONG width = 0, height = 0;
    kelvo.Run([&] {
        width = popupPictures.panel.width;
        height = popupPictures.panel.height;
    });
    if (c.grows) EXPECT_GT(height, boxHeight);
    else EXPECT_EQ(height, boxHeight);
    // The panel's lower edge may touch the slider's top but not pass it, however far the text has
    // made the panel grow.
    EXPECT_LE(l.panelY + height, l.sliderY);
    EXPECT_EQ(l.panelX, (width_ - width) / 2);

    const shot::Image shot = Frame([] { DrawPopup(32); }, std::string("view_") + c.name + "_" + c.profile);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // The panel with its text, nothing below it, and the icon on its corner.
    int written = 0;
    // The inset of 10 scaled pixels above and below and 8 at the sides keeps the rim of the box
    // picture out of the count, so only bright pixels in the text area can satisfy it.
    for (int y = l.panelY + S(10); y < l.panelY + h - S(10); ++y)
        for (int x = l.panelX + S(8); x < l.panelX + w - S(8); ++x) written += lockfixture::Bright(shot.At(x, y));
    EXPECT_GT(written, 0);
    // The band runs over the whole width from the panel's lower edge to the slider. For a panel
    // that ends right at the slider it is empty and the count is 0 by itself.
    EXPECT_EQ(Lit(shot, 0, l.panelY + h, width_, l.sliderY), 0);
    // The icon may start above the top of the screen when the panel is tall, hence the clamp to 0.
    // The strip ends at the panel's top edge, so the panel's own pixels can't pass for the icon.
    EXPECT_GT(Lit(shot, l.viewIconX, std::max(0, l.viewIconY), l.viewIconX + l.unreadIconWidth, l.panelY), 0);
    // The text stays inside the panel's text column.
    EXPECT_EQ(Lit(shot, 0, l.panelY + S(10), l.panelX, l.panelY + h), 0);
}

std::vector<ViewCase> ViewCases()
{
    // Four views at two densities make eight cases. Names and profiles are string literals, so the
    // plain pointers kept in the cases stay valid after this function returns.
    std::vector<ViewCase> cases;
    for (const char* profile : {"vga", "qvga"}) {
        cases.push_back({"Reminder", profile, AReminder, [] { return LoadReminderView(); }, ModeReminder, false});
        cases.push_back({"LongMessage", profile, ALongMessage,
                         [] { return LoadMessageView(u"Software\\Holvane\\Kelvo\\SMS"); }, ModeMessage, true});
        cases.push_back({"Tasks", profile, TwoTasks, [] { return LoadTaskView(); }, ModeTasks, false});
        // The missed-call loader is told the number of calls as an argument, so the 7 here has to
        // match the seven calls that the data step logs.
        cases.push_back(
            {"MissedCalls", profile, SevenMissedCalls, [] { return LoadMissedCallView(7); }, ModeMissedCalls, true});
    }
    return cases;
}

// GoogleTest needs a distinct name for each case, and each view occurs twice; the profile tells
// them apart, as in "Tasks_vga" and "Tasks_qvga".
INSTANTIATE_TEST_SUITE_P(Table, Views, ::testing::ValuesIn(ViewCases()),
                         [](const auto& info) { return std::string(info.param.name) + "_" + info.param.profile; });

// ---- what opens nothing ----------------------------------------------------------------------

struct EmptyCase {
    const char* name;
    std::function<void(fixture::Device&)> data;
    std::function<bool()> load;
};
void PrintTo(const EmptyCase& c, std::ostream* out) { *out << c.name; }

// Pairs data that is incomplete or out of range with the loader that has to refuse it.
class NothingToShow : public PanelScreen, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(NothingToShow, LeavesTheModeAndThePickAlone)
{
    device.UseDriver();
    GetParam().data(device);
    // Starts as true, so the false expected below can only have come from the loader.
    bool loaded = true;
    kelvo.Run([&] {
        // A pick that none of the loaders in the table stands for. A loader that cleared the pick
        // or put its own there before checking its data would be caught by the comparison below.
        SetPendingView(PendingVoicemail);
        loaded = GetParam().load();
    });
    EXPECT_FALSE(loaded);
    const LockState state = State();
    EXPECT_EQ(state.screenMode, ModeLock);
    EXPECT_EQ(state.pendingView, PendingVoicemail);
    EXPECT_EQ(Read(popup).alpha, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NothingToShow,
    ::testing::Values(EmptyCase{"ReminderWithoutActive", [](fixture::Device&) {}, [] { return LoadReminderView(); }},
                      EmptyCase{"ReminderWithoutItsKey",
                                [](fixture::Device&) { PutText(HKEY_CURRENT_USER, RemindersKey, u"Active", u"Gone"); },
                                [] { return LoadReminderView(); }},
                      EmptyCase{"MessageWithoutSender",
                                [](fixture::Device&) { PutText(HKEY_CURRENT_USER, SmsKey, u"Subject", u"Hi"); },
                                [] { return LoadMessageView(SmsKey); }},
                      EmptyCase{"MessageWithAnOverlongSender",
                                [](fixture::Device&) {
                                    // The subject is valid here, so it is the sender alone that
                                    // makes the loader refuse.
                                    PutText(HKEY_CURRENT_USER, SmsKey, u"Subject", u"Hi");
                                    // 300 characters are refused, while the test for long texts
                                    // below shows that 254 are still read; the limit lies between
                                    // the two.
                                    PutText(HKEY_CURRENT_USER, SmsKey, u"Sender", std::u16string(300, u'a'));
                                },
                                [] { return LoadMessageView(SmsKey); }},
                      EmptyCase{"NoTasks",
                                [](fixture::Device&) { PutDword(HKEY_CURRENT_USER, TasksKey, u"TaskCount", 0); },
                                [] { return LoadTaskView(); }},
                      EmptyCase{"NoMissedCalls", [](fixture::Device&) {}, [] { return LoadMissedCallView(0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the texts that the service writes at their longest ---------------------------------------

class LongTexts : public PanelScreen {};

// With its terminator such a text takes 255 units, or 510 bytes, in the registry. A reader whose
// buffer is even one unit smaller would lose the sender or the task, and with it the whole view.
TEST_F(LongTexts, ASenderAndATaskOf254CharactersAreRead)
{
    device.UseDriver();
    const std::u16string longest(254, u'x');
    PutText(HKEY_CURRENT_USER, SmsKey, u"Subject", u"Hi");
    PutText(HKEY_CURRENT_USER, SmsKey, u"Sender", longest);
    PutDword(HKEY_CURRENT_USER, TasksKey, u"TaskCount", 1);
    const std::u16string task = std::u16string(TasksKey) + u"\\1";
    PutText(HKEY_CURRENT_USER, task, u"Subject", longest);
    PutFiletime(task, u"DueDate", "4501-01-01T00:00");
    PutDword(HKEY_CURRENT_USER, task, u"Importance", 1);
    bool message = false, tasks = false;
    int taskLines = 0;
    kelvo.Run([&] {
        message = LoadMessageView(SmsKey);
        // Both views keep their picture in popupPictures.panel. The message is unloaded first, so
        // that the pixels found after the task view has loaded are not left over from it.
        UnloadMessageView();
        tasks = LoadTaskView();
        // Holds whether the panel has pixels, as 0 or 1, and not a number of lines.
        taskLines = popupPictures.panel.HasPixels();
    });
    EXPECT_TRUE(message);
    EXPECT_TRUE(tasks);
    EXPECT_TRUE(taskLines);
}

// ---- the fade-out ----------------------------------------------------------------------------

class FadeOut : public PanelScreen {};

TEST_F(FadeOut, AViewClosedByTheLockScreenFadesOutThenUnloadsAndForgetsThePick)
{
    device.UseDriver();
    ALongMessage(device);
    std::vector<int> alphas;
    bool freed = false;
    kelvo.Run([&] {
        LoadMessageView(SmsKey);
        popup.alpha = 32;
        // Changing the mode does not unload the view at once. The loaded popup stays, and each
        // DrawPopup from here on takes it one step further out until nothing is left to show.
        SetScreenMode(ModeLock);
        // One frame more than the fade needs, to see that drawing goes on quietly once the popup
        // has gone.
        for (int frame = 0; frame < 7; ++frame) {
            DrawPopup(32);
            alphas.push_back(popup.alpha);
        }
        freed = !popupPictures.panel.HasPixels();
    });
    // Each frame takes off 6: 32 becomes 26, 20, 14, 8 and 2. The sixth frame would give -4 and
    // stops at 0 instead, and the seventh stays there.
    EXPECT_EQ(alphas, (std::vector<int>{26, 20, 14, 8, 2, 0, 0}));
    EXPECT_TRUE(freed);
    EXPECT_EQ(State().pendingView, PendingNone);
}

// ---- the busy-SMS prompt ---------------------------------------------------------------------

class Prompt : public PanelScreen {
protected:
    explicit Prompt(const std::string& profile = "vga") : PanelScreen(profile)
    {
        device.UseDriver();
        // The number that the prompt answers. It turns up again as the recipient on the messaging
        // program's command line in the trace.
        PutText(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo", u"IncomingNumber", u"+15551234");
        // The prompt's texts come with the busy-SMS option, as at start-up.
        kelvo.Run([] {
            lockSettings.CallerID = 1;
            lockSettings.SendBusySMS = 1;
            LoadLockTexts();
        });
    }
    // The pixels of a rectangle bright enough to be text.
    static int Written(const shot::Image& frame, int left, int top, int right, int bottom)
    {
        int written = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) written += lockfixture::Bright(frame.At(x, y));
        return written;
    }
    // The lock flag follows from the mode, set for ModeBusySms and clear for ModeBusySmsOverApp,
    // and is in place before the prompt loads. A mode paired with the wrong flag would mix up the
    // two ways in which Send works.
    void Open(ScreenMode mode)
    {
        OnKelvo([mode] {
            lockState.lockScreenActive = mode == ModeBusySms;
            LoadBusySmsPrompt(mode);
        });
    }
    // A tap on the prompt's Send (0) or Cancel (1) button.
    void Press(int button)
    {
        OnKelvo([button] {
            // Aims at the middle of a button. The row is laid out as gap, button, gap, button from
            // the panel's left edge: with a gap of 10 and a button width of 100, Send is hit at 60
            // and Cancel at 170.
            const int x = lockLayout.panelX + popup.promptButtonGap +
                          button * (popup.promptButtonHalfWidth + popup.promptButtonGap) +
                          popup.promptButtonHalfWidth / 2;
            penInput.penX = x;
            penInput.penY =
                lockLayout.panelY + popupPictures.panel.height - ScaleValue(6) - popupPictures.button.height / 2;
            // The pen handlers take no position but read penInput, so both coordinates have to be
            // set before the first of them is called.
            BusySmsPenDown();
            BusySmsPenUp();
        });
        // Moves the clock on a little, so that what the tap has set going is done before the test
        // looks at the result.
        device.Advance(100);
    }
    // The starts of the messaging program in the trace.
    int MessagingStarts()
    {
        // Reading the trace does not clear it, so the count covers everything since the start.
        // That is why a test can expect 0 after the tap and 1 after the unlock.
        const std::string trace = device.Control({"trace"});
        int starts = 0;
        for (size_t at = trace.find("start \\Windows\\tmail.exe"); at != std::string::npos;
             at = trace.find("start \\Windows\\tmail.exe", at + 1))
            ++starts;
        return starts;
    }
};

TEST_F(Prompt, ShowsTheQuestionAndBothButtonsCentred)
{
    Open(ModeBusySms);
    const LockScreenLayout l = Read(lockLayout);
    LONG width = 0, height = 0, buttonHeight = 0;
    int half = 0, gap = 0;
    kelvo.Run([&] {
        width = popupPictures.panel.width;
        height = popupPictures.panel.height;
        buttonHeight = popupPictures.button.height;
        half = popup.promptButtonHalfWidth;
        gap = popup.promptButtonGap;
        popup.alpha = 32;
    });
    // The prompt stands in the middle of the screen's height, unlike the views, which are placed
    // above the slider.
    EXPECT_EQ(l.panelY, (height_ - height) / 2);
    const shot::Image shot = Frame([] { DrawPopup(32); }, "prompt");
    // The same row that Press aims at: 6 scaled pixels up from the panel's lower edge, then the
    // height of a button.
    const int buttonY = l.panelY + height - S(6) - buttonHeight;
    // The question above the buttons, and each button with its label.
    EXPECT_GT(Written(shot, l.panelX + S(10), l.panelY + S(10), l.panelX + width - S(10), buttonY), 0);
    EXPECT_GT(Written(shot, l.panelX + gap, buttonY, l.panelX + gap + half, buttonY + buttonHeight), 0);
    EXPECT_GT(Written(shot, l.panelX + 2 * gap + half, buttonY, l.panelX + 2 * (gap + half), buttonY + buttonHeight),
              0);
    // With a gap of 10 and a width of 100 the buttons cover 10 to 110 and 120 to 220. The strip
    // from 110 to 120 must hold no text, or a label would be running out of its button.
    EXPECT_EQ(Written(shot, l.panelX + gap + half, buttonY, l.panelX + 2 * gap + half, buttonY + buttonHeight), 0);
    EXPECT_EQ(State().screenMode, ModeBusySms);
}

// The messaging program can't come up while the phone is locked, so Send closes the prompt and
// leaves PendingBusySms as the pick; the unlock then acts on it and starts the program.
TEST_F(Prompt, SendOverTheLockedScreenWaitsForTheUnlock)
{
    Open(ModeBusySms);
    Press(0);
    EXPECT_EQ(State().screenMode, ModeLock);
    EXPECT_EQ(State().pendingView, PendingBusySms);
    EXPECT_EQ(MessagingStarts(), 0);
    OnKelvo([] { UNLOCK(UnlockMotion::AtOnce, UnlockCause::User); });
    EXPECT_EQ(MessagingStarts(), 1);
    EXPECT_NE(device.Control({"trace"}).find("-to \"+15551234\" -body \"I'm busy right now."), std::string::npos);
}

// With no lock screen active there is no unlock to wait for: the tap itself starts the messaging
// program and hides the window again.
TEST_F(Prompt, SendOverAProgramSendsAtOnce)
{
    Open(ModeBusySmsOverApp);
    Press(0);
    EXPECT_EQ(MessagingStarts(), 1);
    EXPECT_EQ(State().screenMode, ModeLock);
    EXPECT_FALSE(KelvoVisible());
}

struct CloseCase {
    const char* name;
    ScreenMode mode;
    bool cancel;  // else the time-out
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class PromptCloses : public Prompt, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PromptCloses, WithoutSendingAnything)
{
    Open(GetParam().mode);
    if (GetParam().cancel) {
        Press(1);
    } else {
        // Brackets the time-out without naming it: the prompt is still up after 11 seconds and
        // gone after 12.1, so it has to close somewhere between.
        device.Advance(11000);
        EXPECT_EQ(State().screenMode, GetParam().mode);
        device.Advance(1100);
    }
    EXPECT_EQ(State().screenMode, ModeLock);
    // Tells Cancel from Send, which leaves the same screen mode over the lock screen but keeps
    // PendingBusySms for the unlock.
    EXPECT_EQ(State().pendingView, PendingNone);
    EXPECT_EQ(MessagingStarts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PromptCloses,
                         ::testing::Values(CloseCase{"CancelOverTheLockScreen", ModeBusySms, true},
                                           CloseCase{"TimeOutOverTheLockScreen", ModeBusySms, false},
                                           CloseCase{"CancelOverAProgram", ModeBusySmsOverApp, true},
                                           CloseCase{"TimeOutOverAProgram", ModeBusySmsOverApp, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class PromptAtQvga : public Prompt {
protected:
    PromptAtQvga() : Prompt("qvga") {}
};

TEST_F(PromptAtQvga, ShowsBothButtonsInsideThePanel)
{
    Open(ModeBusySms);
    const LockScreenLayout l = Read(lockLayout);
    LONG width = 0;
    int half = 0, gap = 0;
    kelvo.Run([&] {
        width = popupPictures.panel.width;
        half = popup.promptButtonHalfWidth;
        gap = popup.promptButtonGap;
        popup.alpha = 32;
    });
    // The right edge of the second button, measured from the panel's left edge. On the small
    // screen the panel is narrow, and two buttons that are too wide would stick out of it.
    EXPECT_LE(2 * (gap + half), width);
    const shot::Image shot = Frame([] { DrawPopup(32); }, "prompt_qvga");
    EXPECT_GT(Written(shot, l.panelX, l.panelY, l.panelX + static_cast<int>(width), l.panelY + S(30)), 0);
}

}  // namespace
