// The unread row: where the icons of the nonzero counters sit for a screen
// width, the narrow and wide bubbles with their counts, the picks a tap
// makes (and undoes), the unlock that runs the pick, and the missed-call
// count's reset.
#include "lockscreen/tests/pad_fixture.h"

#include "foundation/screen_density.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/unread_row.h"

#include <array>

using lockfixture::PadScreen;

namespace {

using Counts = std::array<DWORD, UnreadSlotCount>;

class UnreadRow : public PadScreen {
protected:
    explicit UnreadRow(const std::string& profile = "vga") : PadScreen(profile) {}
    void SetCounts(const Counts& counts)
    {
        kelvo.Run([&] {
            for (int slot = 0; slot < UnreadSlotCount; ++slot) {
                unreadRow.counts[slot] = counts[slot];
                RenderUnreadCount(static_cast<BYTE>(slot));
            }
            DimUnreadSlots();
        });
    }
    // The left edge of the k-th icon from the right.
    int IconX(int k)
    {
        int x = 0;
        kelvo.Run([&] { x = lockLayout.iconRowRight - k * static_cast<int>(lockLayout.unreadIconWidth * 1.2); });
        return x;
    }
    int SlotAt(int x, int dy = 1)
    {
        int slot = -2;
        kelvo.Run([&] { slot = UnreadSlotAt(x, lockLayout.iconRowY + dy); });
        return slot;
    }
};

struct RowCase {
    const char* name;
    const char* profile;
    Counts counts;
    BYTE showTask;
    std::vector<int> fromTheRight;
};

class IconPlaces : public UnreadRow, public ::testing::WithParamInterface<RowCase> {
protected:
    IconPlaces() : UnreadRow(GetParam().profile) {}
};

TEST_P(IconPlaces, FillTheRowFromTheRight)
{
    const RowCase& c = GetParam();
    kelvo.Run([&] { lockSettings.lastUnreadSlot = c.showTask ? 8 : 7; });
    SetCounts(c.counts);
    int iconWidth = 0, scale = 1;
    kelvo.Run([&] {
        iconWidth = lockLayout.unreadIconWidth;
        scale = ScaleValue(1);
        EXPECT_EQ(lockLayout.iconRowRight, screenWidth - 30 * scale);
    });
    ASSERT_GT(iconWidth, 0);
    for (size_t k = 0; k < c.fromTheRight.size(); ++k) {
        const int x = IconX(static_cast<int>(k));
        EXPECT_EQ(SlotAt(x), c.fromTheRight[k]) << k;
        EXPECT_EQ(SlotAt(x + iconWidth - 1), c.fromTheRight[k]) << k;
        // Between two icons lies a gap of a fifth of an icon.
        EXPECT_EQ(SlotAt(x + iconWidth), -1) << k;
    }
    EXPECT_EQ(SlotAt(IconX(static_cast<int>(c.fromTheRight.size()))), -1);
    if (!c.fromTheRight.empty()) {
        EXPECT_EQ(SlotAt(IconX(0), -1), -1);
        int height = 0;
        kelvo.Run([&] { height = lockLayout.iconRowBottom - lockLayout.iconRowY; });
        EXPECT_EQ(SlotAt(IconX(0), height), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IconPlaces,
    ::testing::Values(
        RowCase{"NoCounts", "vga", {}, 1, {}}, RowCase{"OneSms", "vga", {0, 0, 3}, 1, {SlotSms}},
        RowCase{"GapsCloseUp", "vga", {2, 0, 0, 0, 5, 0, 0, 0, 1}, 1, {SlotTasks, SlotEmail, SlotMissedCalls}},
        RowCase{"AllNine", "vga", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        RowCase{"TasksOnlyWithShowTask", "vga", {0, 4, 0, 0, 0, 0, 0, 0, 7}, 0, {SlotVoicemail}},
        RowCase{"QvgaAllNine", "qvga", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        RowCase{"QvgaTwo", "qvga", {0, 0, 0, 12, 0, 0, 9}, 1, {SlotWindowsLive, SlotMms}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// A count below 10 sits in the narrow bubble, 10 and more in the wide one.
class Bubbles : public UnreadRow, public ::testing::WithParamInterface<const char*> {
protected:
    Bubbles() : UnreadRow(GetParam()) {}
};

TEST_P(Bubbles, NarrowBelowTenWideFromTen)
{
    SetCounts({0, 0, 9, 0, 10});
    const std::string name = std::string("unread_") + GetParam();
    shot::Image screen = Show([] { DrawUnreadRow(32); }, name);
    ASSERT_GT(screen.width, 0);
    int scale = 1, bubbleHeight = 0, rowY = 0;
    kelvo.Run([&] {
        scale = ScaleValue(1);
        bubbleHeight = unreadRowPictures.bubble.height;
        rowY = lockLayout.iconRowY;
    });
    auto red = [](uint32_t rgb) {
        const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF;
        return r > 120 && r > g + 60;
    };
    auto bright = [](uint32_t rgb) { return lockfixture::Bright(rgb, 220); };
    const int y = rowY + 17 * scale + bubbleHeight / 2;
    // The e-mail icon is rightmost with 10, the SMS icon next with 9.
    const int wideX = IconX(0) + 10 * scale;
    const int narrowX = IconX(1) + 10 * scale;
    // Dimmed icons: the bubbles show at alpha 22 over the wallpaper.
    EXPECT_TRUE(red(screen.At(wideX + 4 * scale, y)));
    EXPECT_FALSE(red(screen.At(narrowX + 4 * scale, y)));
    EXPECT_TRUE(red(screen.At(narrowX + 7 * scale, y)));
    // Each bubble carries its count in the text colour.
    for (int x0 : {wideX, narrowX}) {
        bool text = false;
        for (int dx = 0; dx < 22 * scale && !text; ++dx)
            for (int dy = -4 * scale; dy <= 4 * scale && !text; ++dy) text = bright(screen.At(x0 + dx, y + dy));
        EXPECT_TRUE(text) << x0;
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, Bubbles, ::testing::Values("vga", "qvga"));

// What a tap on an icon picks.
struct PickCase {
    const char* name;
    UnreadSlot slot;
    BYTE lockNotification;
    PendingView before;
    PendingView after;
    bool lit;
};

class Picks : public UnreadRow, public ::testing::WithParamInterface<PickCase> {};

TEST_P(Picks, PickOrUndo)
{
    const PickCase& c = GetParam();
    SetCounts({1, 1, 1, 1, 1, 1, 1, 1, 1});
    OnKelvo([&] {
        lockSettings.LockNotification = c.lockNotification;
        lockState.pendingView = c.before;
        unreadRow.pressed[c.slot] = 1;
        UnreadAction(static_cast<BYTE>(c.slot));
    });
    LockState after = State();
    UnreadRowState row = Read(unreadRow);
    EXPECT_EQ(after.pendingView, c.after);
    EXPECT_EQ(row.slotAlpha[c.slot], c.lit ? 32 : 22);
    EXPECT_EQ(row.pressed[c.slot], 0);
    if (c.after == PendingMessage) {
        EXPECT_EQ(after.messageKind, static_cast<MessageKind>(c.slot - SlotSms));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Picks,
    ::testing::Values(PickCase{"MissedCalls", SlotMissedCalls, 0, PendingNone, PendingMissedCalls, true},
                      PickCase{"Voicemail", SlotVoicemail, 0, PendingNone, PendingVoicemail, true},
                      PickCase{"Sms", SlotSms, 0, PendingNone, PendingMessage, true},
                      PickCase{"Mms", SlotMms, 0, PendingNone, PendingMessage, true},
                      PickCase{"Email", SlotEmail, 0, PendingNone, PendingMessage, true},
                      PickCase{"FlexMail", SlotFlexMail, 0, PendingNone, PendingFlexMail, true},
                      PickCase{"WindowsLive", SlotWindowsLive, 0, PendingNone, PendingWindowsLive, true},
                      PickCase{"Tasks", SlotTasks, 0, PendingNone, PendingTasks, true},
                      PickCase{"SecondTapOnlyUndoes", SlotTasks, 0, PendingVoicemail, PendingNone, false},
                      PickCase{"SecondTapOnTheSameIconUndoes", SlotSms, 0, PendingMessage, PendingNone, false}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST_F(UnreadRow, APickShowsSlideToViewAndAThirdTapPicksAgain)
{
    SetCounts({2, 0, 3});
    LONG unlockWidth = 0, pickedWidth = 0, undoneWidth = 0;
    OnKelvo([&] {
        ResetSliderText();
        unlockWidth = sliderPictures.text[0].width;
        UnreadAction(SlotSms);
        pickedWidth = sliderPictures.text[0].width;
        UnreadAction(SlotMissedCalls);
        undoneWidth = sliderPictures.text[0].width;
        UnreadAction(SlotMissedCalls);
    });
    EXPECT_NE(pickedWidth, unlockWidth);
    EXPECT_EQ(undoneWidth, unlockWidth);
    EXPECT_EQ(State().pendingView, PendingMissedCalls);
    EXPECT_EQ(Read(unreadRow).slotAlpha[SlotMissedCalls], 32);
    EXPECT_EQ(Read(unreadRow).slotAlpha[SlotSms], 22);
}

TEST_F(UnreadRow, MessagesWithLockNotificationOpenTheirView)
{
    SetCounts({0, 0, 0, 0, 4});
    OnKelvo([] {
        lockSettings.LockNotification = 1;
        UnreadAction(SlotEmail);
    });
    EXPECT_EQ(State().messageKind, MessageEmail);
    EXPECT_EQ(State().pendingView, PendingNone);
}

TEST_F(UnreadRow, TheReminderIconOpensItsViewEvenWithAPick)
{
    SetCounts({0, 0, 1, 0, 0, 0, 0, 2});
    FromService(WM_SETFOCUS, 0);
    OnKelvo([] {
        UnreadAction(SlotSms);
        UnreadAction(SlotReminder);
    });
    device.Advance(600);
    EXPECT_EQ(Read(unreadRow).slotAlpha[SlotReminder], 32);
}

TEST_F(UnreadRow, TheUnlockRunsThePickAndForgetsIt)
{
    SetCounts({0, 0, 2});
    FromService(WM_SETFOCUS, 0);
    device.Advance(1000);
    OnKelvo([] { UnreadAction(SlotSms); });
    ASSERT_EQ(State().pendingView, PendingMessage);
    ServiceSaw();
    RunTimed([] { RequestUnlock(UnlockCause::User); });
    EXPECT_FALSE(State().lockScreenActive);
    EXPECT_EQ(State().pendingView, PendingNone);
    EXPECT_EQ(Read(unreadRow).slotAlpha[SlotSms], 22);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{suite::WM_Unlocked});
}

TEST_F(UnreadRow, ClearingTheMissedCallsZeroesTheSystemCountAndThePick)
{
    device.Control({"reg", "set", "HKCU\\System\\State\\Phone", "Missed Call Count", "dword", "3"});
    OnKelvo([] {
        lockState.pendingView = PendingMissedCalls;
        ClearMissedCallCount();
    });
    EXPECT_NE(device.Control({"reg", "get", "HKCU\\System\\State\\Phone", "Missed Call Count"}).find("REG_DWORD 0"),
              std::string::npos);
    EXPECT_EQ(State().pendingView, PendingNone);
}

}  // namespace
