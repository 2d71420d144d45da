// The unread row: where the icons of the nonzero counters sit for a screen
// width, the narrow and wide bubbles with their counts, the picks a tap
// makes (and undoes), the unlock that runs the pick, and the missed-call
// count's reset.
#include "lockscreen/tests/pad_fixture.h"

#include "foundation/screen_density.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/unread_row.h"

#include <array>

using lockfixture::Area;
using lockfixture::Differing;
using lockfixture::PadScreen;

namespace {

using Counts = std::array<DWORD, UnreadSlotCount>;

// Where the columns x0 to x0 + width of a picture draw anything (its alpha
// plane above 0, or without a plane its pixels other than the colour key,
// the top-left one), in the picture's coordinates less x0.
Area InkOf(const GfxImage& image, int x0, int width)
{
    Area ink{width, static_cast<int>(image.height), 0, 0};
    const WORD key = image.pixels[0];
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * image.width + x0 + x;
            if (image.HasAlphaPlane() ? image.alpha[i] == 0 : image.pixels[i] == key) continue;
            ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                   std::max(ink.bottom, y + 1)};
        }
    return ink;
}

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

// The icons from the right end leftwards; right is the rightmost icon's
// left edge, step the distance between icons: a fifth of an icon apart, or
// closed up where the row would leave the screen.
struct RowCase {
    const char* name;
    const char* profile;
    Counts counts;
    BYTE showTask;
    std::vector<int> fromTheRight;
    int right, step;
};
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class IconPlaces : public UnreadRow, public ::testing::WithParamInterface<RowCase> {
protected:
    IconPlaces() : UnreadRow(GetParam().profile) {}
};

TEST_P(IconPlaces, FillTheRowFromTheRight)
{
    const RowCase& c = GetParam();
    kelvo.Run([&] { lockSettings.lastUnreadSlot = c.showTask ? 8 : 7; });
    SetCounts(c.counts);
    int iconWidth = 0, right = 0;
    kelvo.Run([&] {
        iconWidth = lockLayout.unreadIconWidth;
        right = lockLayout.iconRowRight;
    });
    ASSERT_GT(iconWidth, 0);
    EXPECT_EQ(right, c.right);
    const int count = static_cast<int>(c.fromTheRight.size());
    for (int k = 0; k < count; ++k) {
        const int x = c.right - k * c.step;
        // Where icons overlap, the one to the left lies on top.
        EXPECT_EQ(SlotAt(x + iconWidth - 1), c.fromTheRight[k]) << k;
        if (k == count - 1 || c.step > iconWidth) {
            EXPECT_EQ(SlotAt(x), c.fromTheRight[k]) << k;
        }
        // Apart, a fifth of an icon lies between two icons.
        if (c.step > iconWidth) {
            EXPECT_EQ(SlotAt(x + iconWidth), -1) << k;
        }
    }
    if (count > 0) {
        EXPECT_GE(c.right - (count - 1) * c.step, 0);
        EXPECT_EQ(SlotAt(c.right - (count - 1) * c.step - 1), -1);
        EXPECT_EQ(SlotAt(c.right, -1), -1);
        int height = 0;
        kelvo.Run([&] { height = lockLayout.iconRowBottom - lockLayout.iconRowY; });
        EXPECT_EQ(SlotAt(c.right, height), -1);
    }
}

// The rightmost icon's left edge keeps its bubble on the screen: 480 - 20 -
// 44 at vga, 240 - 10 - 22 at qvga.
INSTANTIATE_TEST_SUITE_P(
    Table, IconPlaces,
    ::testing::Values(
        RowCase{"NoCounts", "vga", {}, 1, {}, 416, 72}, RowCase{"OneSms", "vga", {0, 0, 3}, 1, {SlotSms}, 416, 72},
        RowCase{"GapsCloseUp", "vga", {2, 0, 0, 0, 5, 0, 0, 0, 1}, 1, {SlotTasks, SlotEmail, SlotMissedCalls}, 416, 72},
        RowCase{"AllNineCloseUp", "vga", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {8, 7, 6, 5, 4, 3, 2, 1, 0}, 416, 52},
        RowCase{"TasksOnlyWithShowTask", "vga", {0, 4, 0, 0, 0, 0, 0, 0, 7}, 0, {SlotVoicemail}, 416, 72},
        RowCase{"QvgaAllNineCloseUp", "qvga", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {8, 7, 6, 5, 4, 3, 2, 1, 0}, 208, 26},
        RowCase{"QvgaSixStayApart", "qvga", {1, 1, 1, 1, 1, 1}, 1, {5, 4, 3, 2, 1, 0}, 208, 36},
        RowCase{"QvgaTwo", "qvga", {0, 0, 0, 12, 0, 0, 9}, 1, {SlotWindowsLive, SlotMms}, 208, 36}),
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

// A count renders as it is, or as "99+" when it would not fit its bubble,
// and sits inside the bubble, which shows whole on the 480 x 640 screen.
struct CountCase {
    const char* name;
    DWORD count;
    const char16_t* shown;
};
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class CountsInBubbles : public UnreadRow, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountsInBubbles, ShowWhatFitsInsideTheWholeBubble)
{
    const CountCase& c = GetParam();
    Counts counts{};
    counts[SlotEmail] = c.count;
    SetCounts(counts);
    bool asExpected = false;
    Area bubbleInk;
    int bubbleX = 0, bubbleY = 0;
    kelvo.Run([&] {
        LightUnreadSlot(SlotEmail);
        GfxImage expected;
        expected.RenderText(mainDisplay, countTextHeight, FW_SEMIBOLD, lockSettings.textColor, c.shown, DT_SINGLELINE,
                            0, 0, 0, 0, lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
        const GfxImage& shown = unreadRowPictures.counts[SlotEmail];
        asExpected = shown.width == expected.width && shown.height == expected.height &&
                     std::equal(shown.pixels, shown.pixels + shown.width * shown.height, expected.pixels);
        const int half = c.count < 10 ? 0 : 1;
        bubbleInk = InkOf(unreadRowPictures.bubble, half * lockLayout.countBubbleWidth, lockLayout.countBubbleWidth);
        bubbleX = lockLayout.iconRowRight + ScaleValue(10);
        bubbleY = lockLayout.iconRowY + ScaleValue(17);
    });
    EXPECT_TRUE(asExpected);
    const std::string name = std::string("unread_count_") + c.name;
    const shot::Image all = Show([] { DrawUnreadRow(32); }, name);
    kelvo.Run([] { unreadRowPictures.counts[SlotEmail].Reset(false); });
    const shot::Image withoutCount = Show([] { DrawUnreadRow(32); }, name + "_bare");
    kelvo.Run([] { unreadRowPictures.bubble.Reset(false); });
    const shot::Image withoutBubble = Show([] { DrawUnreadRow(32); }, name + "_icon");
    const Area text = Differing(all, withoutCount);
    const Area bubble = Differing(withoutCount, withoutBubble);
    ASSERT_FALSE(text.Empty());
    EXPECT_TRUE(bubble.Contains(text)) << text << " outside " << bubble;
    EXPECT_EQ(bubble.left, bubbleX + bubbleInk.left);
    EXPECT_EQ(bubble.right, bubbleX + bubbleInk.right);
    EXPECT_EQ(bubble.top, bubbleY + bubbleInk.top);
    EXPECT_LE(bubble.right, all.width);
}

INSTANTIATE_TEST_SUITE_P(Table, CountsInBubbles,
                         ::testing::Values(CountCase{"Seven", 7, u"7"}, CountCase{"NinetyNine", 99, u"99"},
                                           CountCase{"AMillion", 1000000, u"99+"},
                                           CountCase{"LargestUnsigned", 4294967295u, u"99+"}),
                         [](const auto& info) { return std::string(info.param.name); });

// All nine icons with their wide bubbles at every profile and turn: the
// rightmost bubble ends on the screen, the leftmost icon starts on it.
struct FullRow {
    const char* profile;
    const char* rotation;  // "" for portrait
};

class FullRows : public UnreadRow, public ::testing::WithParamInterface<FullRow> {
protected:
    FullRows() : UnreadRow(GetParam().profile) {}
};

TEST_P(FullRows, KeepEveryIconAndBubbleOnTheScreen)
{
    if (GetParam().rotation[0] != 0) device.Control({"rotate", GetParam().rotation});
    kelvo.Run([] { lockSettings.lastUnreadSlot = 8; });
    Counts counts;
    counts.fill(10);
    SetCounts(counts);
    Area bubbleInk, firstIconInk;
    int right = 0, bubbleX = 0, leftmost = -1;
    kelvo.Run([&] {
        for (int slot = 0; slot < UnreadSlotCount; ++slot) LightUnreadSlot(static_cast<UnreadSlot>(slot));
        const int width = lockLayout.countBubbleWidth;
        bubbleInk = InkOf(unreadRowPictures.bubble, width, width);
        firstIconInk = InkOf(unreadRowPictures.icons, 0, lockLayout.unreadIconWidth);
        right = lockLayout.iconRowRight;
        bubbleX = right + ScaleValue(10);
        // The leftmost icon's edge as the pen finds it.
        for (int x = 0; x < screenWidth && leftmost < 0; ++x)
            if (UnreadSlotAt(x, lockLayout.iconRowY + 1) == SlotMissedCalls) leftmost = x;
    });
    ASSERT_GE(leftmost, 0);
    const std::string name = std::string("unread_row_") + GetParam().profile + GetParam().rotation;
    const shot::Image all = Show([] { DrawUnreadRow(32); }, name);
    kelvo.Run([] { unreadRow.slotAlpha[SlotTasks] = 0; });
    const Area rightmost = Differing(all, Show([] { DrawUnreadRow(32); }, name + "_tasks"));
    kelvo.Run([] {
        unreadRow.slotAlpha[SlotTasks] = 32;
        unreadRow.slotAlpha[SlotMissedCalls] = 0;
    });
    const Area first = Differing(all, Show([] { DrawUnreadRow(32); }, name + "_missed"));
    EXPECT_EQ(rightmost.right, bubbleX + bubbleInk.right);
    EXPECT_LE(rightmost.right, all.width);
    EXPECT_EQ(first.left, leftmost + firstIconInk.left);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FullRows,
                         ::testing::Values(FullRow{"qvga", ""}, FullRow{"qvga", "90"}, FullRow{"vga", ""},
                                           FullRow{"vga", "270"}, FullRow{"wvga", ""}, FullRow{"wvga", "90"}),
                         [](const auto& info) {
                             return std::string(info.param.profile) + (info.param.rotation[0] ? "Turned" : "");
                         });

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
    // The reminder the system shows, as it publishes it.
    device.Control({"reg", "set", "HKCU\\System\\State\\Shell\\Reminders", "Active", "sz", "Dentist"});
    device.Control({"reg", "set", "HKCU\\System\\State\\Shell\\Reminders\\Dentist", "Time", "sz", "3:00pm"});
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
