// The PIN pad: key sequences by touch and keys as a table of what the user
// then sees (digits, title, the shake) and whether the phone unlocks; the
// layout at both densities, with the theme's pictures or the built-in form,
// and on a turned screen; and that no typed digit reaches the log.
#include "lockscreen/tests/pad_fixture.h"

#include "foundation/log.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/wallpaper.h"
#include "platform/text.h"

#include <fstream>
#include <iterator>
#include <sstream>

using lockfixture::Area;
using lockfixture::Differing;
using lockfixture::PadScreen;

namespace {

// Key and KeyDown differ in where they enter the pad: Key hands a pad code straight to PinKey,
// while KeyDown hands a virtual key to PinPadKeyDown. Tap and Slip both go through the pen
// handlers and part only in what happens between pen down and pen up.
enum class Act { Key, Tap, Slip, KeyDown };

struct Step {
    Act act;
    int value;      // the code, the position or the virtual key
    int other = 0;  // Tap: ms held; Slip: the position released over
};

Step Key(int code) { return {Act::Key, code}; }
// The default hold of 60 ms stays well below the 200 ms up to which the backspace key still counts
// as a short press, so a plain tap on it deletes one digit.
Step Tap(int position, int heldMs = 60) { return {Act::Tap, position, heldMs}; }
Step Slip(int from, int to) { return {Act::Slip, from, to}; }
Step KeyDown(int key) { return {Act::KeyDown, key}; }

enum class Title { Enter, Wrong };

// One row of the table. When unlocked is true the digits, title and shakeFrames are not checked,
// and the title is checked only if the mode is still ModePassword. shakeFrames counts 50 ms steps
// spent inside the handlers, and -1 leaves the time unchecked.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
    int digits;
    Title title;
    int shakeFrames;
    bool unlocked;
    ScreenMode mode;
};

// The keypad positions, bottom row first.
constexpr int Pos1 = 9, Pos2 = 10, Pos3 = 11, Pos4 = 6, Pos5 = 7, Pos0 = 1, PosEmergency = 0, PosCancel = 2;

class PinPadKeys : public PadScreen, public ::testing::WithParamInterface<Sequence> {
protected:
    // The title as the pad renders it for text at that weight.
    LONG TitleWidth(LPCWSTR text, LONG weight)
    {
        LONG width = 0;
        kelvo.Run([&] {
            GfxImage probe;
            // The text goes through the same rendering at the pad's own title height, so the width
            // can be compared with that of the title picture the pad holds. The probe is local, so
            // the pad's own picture stays untouched.
            probe.RenderText(mainDisplay, pinPad.titleHeight, weight, lockSettings.textColor, text, DT_SINGLELINE, 0, 0,
                             0, 0, false, 0);
            width = probe.width;
        });
        return width;
    }
};

// Plays one row against the PIN 1234 and then checks outwards in: first lock state and mode, then
// the messages to the service, then the filled boxes, the time taken and the title. Rows that
// unlock or leave the pad return early, since the later checks need a pad that is still up.
TEST_P(PinPadKeys, ShowAndDecide)
{
    const Sequence& sequence = GetParam();
    OpenPad("1234");
    ASSERT_EQ(State().screenMode, ModePassword);
    // The result is dropped on purpose: it takes away what the service received while the pad
    // opened, so the checks below see only what the steps caused.
    ServiceSaw();
    std::vector<POINT> centres;
    // Looked up before the timed run, so that finding the centres adds nothing to frameMs. The
    // index is the keypad position, which is also what Tap and Slip carry.
    for (int position = 0; position < KeypadKeyCount; ++position) centres.push_back(KeyCentre(position));

    DWORD frameMs = 0;
    RunTimed(
        [&] {
            // Sums the time the test itself sleeps with the pen down. It is taken off at the end,
            // so a tap held 201 ms does not pass for four frames of shaking.
            DWORD held = 0;
            const DWORD start = GetTickCount();
            // The pen handlers take no coordinates, so the position has to be in penInput before
            // each of them is called.
            auto pen = [&](int position) {
                penInput.penX = centres[position].x;
                penInput.penY = centres[position].y;
            };
            for (const Step& step : sequence.steps) {
                switch (step.act) {
                case Act::Key: PinKey(static_cast<BYTE>(step.value)); break;
                case Act::KeyDown: PinPadKeyDown(static_cast<UINT>(step.value)); break;
                case Act::Tap:
                case Act::Slip:
                    pen(step.value);
                    PinPadPenDown();
                    if (step.act == Act::Tap) {
                        Sleep(static_cast<DWORD>(step.other));
                        held += static_cast<DWORD>(step.other);
                    } else {
                        // Moves the pen before the release, so pen up happens over another key
                        // than pen down. Without this the slip would be an ordinary tap of no
                        // length.
                        pen(step.other);
                    }
                    PinPadPenUp();
                    break;
                }
            }
            // What is left is the time the handlers themselves took, which holds the shake because
            // the pad runs it before the key call returns.
            frameMs = GetTickCount() - start - held;
        },
        5000);

    LockState after = State();
    EXPECT_EQ(after.lockScreenActive == 0, sequence.unlocked);
    EXPECT_EQ(after.screenMode, sequence.mode);
    // Holds for each row, also for those that unlock: an accepted PIN must not stay marked as
    // accepted once the sequence is over.
    EXPECT_FALSE(after.pinAccepted);
    if (sequence.unlocked) {
        // Exactly one message, so neither a lost nor a doubled unlock passes. The pad is gone
        // after this, and the checks below do not apply.
        EXPECT_EQ(ServiceSaw(), std::vector<UINT>{suite::WM_Unlocked});
        return;
    }
    EXPECT_EQ(Filled(), sequence.digits);
    // The slide-out back to the lock screen is the frame's; only the pad's own steps count.
    if (sequence.shakeFrames >= 0) {
        // The division rounds down, which leaves room for up to 49 ms of other work: a shake of
        // ten frames passes from 500 to 549 ms, and a row with 0 allows 0 to 49 ms.
        EXPECT_EQ(static_cast<int>(frameMs / 50), sequence.shakeFrames);
    }
    if (sequence.mode != ModePassword) return;
    // The title is only available as a picture, so it is told apart by its width. The weights must
    // be those the pad uses for each text, bold for the request and semibold for the wrong PIN.
    const LONG enter = TitleWidth(lockTexts.enterPasswordText, FW_BOLD);
    const LONG wrong = TitleWidth(lockTexts.wrongPasswordText, FW_SEMIBOLD);
    // If both texts came out equally wide, the comparison below could not tell which one is shown,
    // so the test stops here instead of passing by chance.
    ASSERT_NE(enter, wrong);
    LONG shown = 0;
    BYTE cancelKey = 0;
    kelvo.Run([&] {
        shown = pinPadPictures.title.width;
        cancelKey = pinPad.keypadTable[CancelKeyPosition];
    });
    EXPECT_EQ(shown, sequence.title == Title::Enter ? enter : wrong);
    // One position serves two purposes: it cancels while no digit is entered and turns into
    // backspace from the first digit on. The count of digits alone decides, so it must switch back
    // when the entry is cleared.
    EXPECT_EQ(cancelKey, sequence.digits == 0 ? PadKeyCancel : PadKeyBackspace);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{});
}

// The PIN is 1234 in each row. In WrongThenRightUnlocks the tap on 5 completes 1235, which is
// refused, and the next four keys must count as a fresh entry. AfterAWrongPinTheDigitsStartOver
// spends 500 ms on the shake for 0000, then shows one digit while the title still says wrong. The
// 200 and 201 ms rows pin both sides of the limit between deleting one digit and clearing all.
INSTANTIATE_TEST_SUITE_P(
    Table, PinPadKeys,
    ::testing::Values(
        Sequence{"ThreeDigitsShowThree", {Key(1), Key(2), Key(3)}, 3, Title::Enter, 0, false, ModePassword},
        Sequence{"TapsTypeDigits", {Tap(Pos1), Tap(Pos2)}, 2, Title::Enter, 0, false, ModePassword},
        Sequence{"RightPinUnlocks", {Key(1), Key(2), Key(3), Key(4)}, 0, Title::Enter, 0, true, ModeLock},
        Sequence{
            "RightPinByTouchUnlocks", {Tap(Pos1), Tap(Pos2), Tap(Pos3), Tap(Pos4)}, 0, Title::Enter, 0, true, ModeLock},
        Sequence{"WrongPinShakesAndClears", {Key(1), Key(2), Key(3), Key(5)}, 0, Title::Wrong, 10, false, ModePassword},
        Sequence{"WrongThenRightUnlocks",
                 {Key(1), Key(2), Key(3), Tap(Pos5), Key(1), Key(2), Key(3), Key(4)},
                 0,
                 Title::Wrong,
                 0,
                 true,
                 ModeLock},
        Sequence{"AfterAWrongPinTheDigitsStartOver",
                 {Key(0), Key(0), Key(0), Key(0), Tap(Pos0)},
                 1,
                 Title::Wrong,
                 10,
                 false,
                 ModePassword},
        Sequence{
            "BackspaceDeletesTheLastDigit", {Key(1), Key(2), Tap(PosCancel)}, 1, Title::Enter, 0, false, ModePassword},
        Sequence{"BackspaceHeldTo200MsDeletesOne",
                 {Key(1), Key(2), Tap(PosCancel, 200)},
                 1,
                 Title::Enter,
                 0,
                 false,
                 ModePassword},
        Sequence{"BackspaceHeldLongerClearsAll",
                 {Key(1), Key(2), Key(3), Tap(PosCancel, 201)},
                 0,
                 Title::Enter,
                 0,
                 false,
                 ModePassword},
        Sequence{"BackspaceToEmptyShowsCancel", {Key(7), Tap(PosCancel)}, 0, Title::Enter, 0, false, ModePassword},
        Sequence{"ReleaseOverAnotherKeyDoesNothing",
                 {Key(1), Slip(Pos2, Pos3), Slip(PosCancel, Pos5)},
                 1,
                 Title::Enter,
                 0,
                 false,
                 ModePassword},
        Sequence{"StarAndHashAreNoDigits",
                 {Key(PadKeyStar), Key(PadKeyHash), Key(2)},
                 1,
                 Title::Enter,
                 0,
                 false,
                 ModePassword},
        Sequence{"EndDeletesOneDigit", {Key(1), Key(2), KeyDown(0x73)}, 1, Title::Enter, 0, false, ModePassword},
        Sequence{"TalkOpensTheDialer", {Key(1), KeyDown(0x72)}, 0, Title::Enter, 8, false, ModeEmergencyDialer},
        Sequence{"EmergencyKeyOpensTheDialer", {Tap(PosEmergency)}, 0, Title::Enter, 8, false, ModeEmergencyDialer},
        Sequence{"CancelLeavesThePad", {Tap(PosCancel)}, 0, Title::Enter, -1, false, ModeLock},
        Sequence{"BackLeavesEvenWithDigits", {Key(1), Key(2), Key(PadKeyBack)}, 0, Title::Enter, -1, false, ModeLock}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// Both digit ranges, the character codes and 0x60 to 0x69, are checked at their ends and must give
// the plain values 0 to 9, the same codes PinKey takes. Keys without a meaning on the pad must
// give PadKeyNone and not some digit.
TEST(PadKeyCodes, HardwareKeys)
{
    EXPECT_EQ(PadKeyFromVirtualKey(8), PadKeyBack);
    EXPECT_EQ(PadKeyFromVirtualKey(3), PadKeyBack);
    EXPECT_EQ(PadKeyFromVirtualKey(12), PadKeyBack);
    EXPECT_EQ(PadKeyFromVirtualKey('0'), 0);
    EXPECT_EQ(PadKeyFromVirtualKey('9'), 9);
    EXPECT_EQ(PadKeyFromVirtualKey(0x60), 0);
    EXPECT_EQ(PadKeyFromVirtualKey(0x69), 9);
    EXPECT_EQ(PadKeyFromVirtualKey(0x77), PadKeyStar);
    EXPECT_EQ(PadKeyFromVirtualKey(0x78), PadKeyHash);
    EXPECT_EQ(PadKeyFromVirtualKey(0x0D), PadKeyNone);
    EXPECT_EQ(PadKeyFromVirtualKey('A'), PadKeyNone);
}

// The layout at both densities, with the theme's pictures and in the
// built-in form.
struct PadLayout {
    const char* name;
    const char* profile;
    // Picture files taken out of the theme before the pad is opened; without them the pad has to
    // draw its own form at the same sizes.
    std::vector<const char*> removed;
    int keyWidth, keyHeight, boxWidth, boxHeight;
    // keypadY is the top of the bottom key row, not of the keypad. At VGA it is 560, so with keys
    // 80 high the four rows run from 560 - 3 * 80 = 320 down to 639.
    int titleHeight, gap, keypadY, panelHeight;
};

class PadLayouts : public PadScreen, public ::testing::WithParamInterface<PadLayout> {
protected:
    // GetParam can be used this early because it is static and the framework sets the parameter
    // before it constructs the fixture.
    PadLayouts() : PadScreen(GetParam().profile, GetParam().removed) {}
};

TEST_P(PadLayouts, PlaceTheKeysAndBoxes)
{
    const PadLayout& l = GetParam();
    OpenPad("2580");
    ASSERT_EQ(State().screenMode, ModePassword);
    // The pad's variables belong to the lock screen's thread, so they are read and checked there
    // in one go.
    kelvo.Run([&] {
        EXPECT_EQ(pinPadPictures.key.width, l.keyWidth);
        EXPECT_EQ(pinPadPictures.key.height, l.keyHeight);
        EXPECT_EQ(pinPadPictures.box.width, l.boxWidth);
        EXPECT_EQ(pinPadPictures.box.height, l.boxHeight);
        EXPECT_EQ(pinPad.titleHeight, l.titleHeight);
        EXPECT_EQ(pinPad.padGap, l.gap);
        EXPECT_EQ(lockLayout.keypadY, l.keypadY);
        EXPECT_EQ(pinPad.panelHeight, l.panelHeight);
        EXPECT_EQ(pinPadPictures.curtain.height, l.panelHeight);
        // The pad is topmost while it is up.
        EXPECT_EQ(GetWindowLong(kelvoWindow, GWL_EXSTYLE) & 0x8, 0x8);
        for (int i = 0; i <= 13; ++i) EXPECT_TRUE(clockPictures.glyphs[i].HasPixels()) << i;
        // The corners of the keypad hit their keys, and nothing outside it.
        const int left = (screenWidth - 3 * l.keyWidth) / 2;
        const int top = l.keypadY - 3 * l.keyHeight;
        // Tests the outermost pixels: position 0 is the bottom left key and 11 the top right one.
        // One pixel to the left or above must give -1, which catches an edge that is off by one.
        EXPECT_EQ(KeypadPositionAt(left, l.keypadY + l.keyHeight - 1), 0);
        EXPECT_EQ(KeypadPositionAt(left + 3 * l.keyWidth - 1, top), 11);
        EXPECT_EQ(KeypadPositionAt(left - 1, top), -1);
        EXPECT_EQ(KeypadPositionAt(left, top - 1), -1);
    });
    // The pad works the same in either form.
    RunTimed([] {
        for (BYTE code : {2, 5, 8, 0}) PinKey(code);
    });
    EXPECT_FALSE(State().lockScreenActive);
    // The topmost style has to go away with the pad, or the window would stay above the others
    // after unlocking.
    kelvo.Run([&] { EXPECT_EQ(GetWindowLong(kelvoWindow, GWL_EXSTYLE) & 0x8, 0); });
}

// Each VGA measure is twice the QVGA one, and a row with pictures removed expects the same numbers
// as the full theme. A change to the built-in form that shifts the layout therefore fails here.
INSTANTIATE_TEST_SUITE_P(
    Densities, PadLayouts,
    ::testing::Values(PadLayout{"Vga", "vga", {}, 160, 80, 72, 64, 48, 16, 560, 160},
                      PadLayout{"Qvga", "qvga", {}, 80, 40, 36, 32, 24, 8, 280, 80},
                      PadLayout{"VgaBuiltIn", "vga", {"pwkey.png", "pwbox.png"}, 160, 80, 72, 64, 48, 16, 560, 160},
                      PadLayout{"QvgaBuiltIn",
                                "qvga",
                                {"pwkey.png", "pwbox.png", "pwasterik.png", "pwback.png"},
                                80,
                                40,
                                36,
                                32,
                                24,
                                8,
                                280,
                                80},
                      PadLayout{"QvgaWithoutTheBar", "qvga", {"topbar.png"}, 80, 40, 36, 32, 24, 8, 280, 80}),
    [](const ::testing::TestParamInfo<PadLayout>& info) { return std::string(info.param.name); });

class PinLog : public PadScreen {};

// The typed digits all lie between 5 and 9, while the number allowed in the message lies between 0
// and 3. Any digit from 5 to 9 in a message must therefore come from the entry. Keep the two
// ranges apart when changing the keys.
TEST_F(PinLog, NoTypedDigitReachesTheLog)
{
    OpenPad("1234");
    kelvo.Run([] {
        // Logging starts only once the pad is open, and the file is set before logging is enabled,
        // so no line goes to the previous log.
        mainLog = LogFile(u"pinpad.log", LogColumns::TimeOnly);
        logEnabled = 1;
    });
    RunTimed([] {
        // Eight keys make two wrong PINs, 9876 and 5987, so the log also covers the refusal and
        // the start of a new entry.
        for (BYTE code : {9, 8, 7, 6, 5, 9, 8, 7}) PinKey(code);
    });
    kelvo.Run([] {
        logEnabled = 0;
        mainLog = LogFile();
    });
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device.root())) {
        if (entry.path().filename() != "pinpad.log") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The log holds two bytes per character after a two-byte mark. Starting at index 2 and
        // keeping each first byte gives the ASCII text, and the bound ignores an odd byte at the
        // end.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
    }
    // Without this, an empty or missing log would hold no digits either and say nothing about the
    // pad.
    ASSERT_NE(text.find("PW Pressed"), std::string::npos);
    std::istringstream lines(text);
    std::string line;
    int pressed = 0;
    while (std::getline(lines, line)) {
        const size_t at = line.find('\t');
        // The time column in front of the tab contains digits of its own and has to be cut off
        // before the search for typed ones.
        const std::string message = at == std::string::npos ? line : line.substr(at + 1);
        if (message.rfind("PW Pressed", 0) == 0) {
            ++pressed;
            EXPECT_TRUE(message.rfind("PW Pressed 0", 0) == 0 || message.rfind("PW Pressed 1", 0) == 0 ||
                        message.rfind("PW Pressed 2", 0) == 0 || message.rfind("PW Pressed 3", 0) == 0)
                << message;
            EXPECT_EQ(message.find_first_of("56789"), std::string::npos) << message;
        }
    }
    // One line for each key, so no press went unlogged and escaped the check above.
    EXPECT_EQ(pressed, 8);
}

}  // namespace

namespace {

// What the pad looks like: the marks in the filled boxes, the glyphs on the
// keys and the held key's highlight, at both densities and in both forms.
struct PadLook {
    const char* name;
    const char* profile;
    std::vector<const char*> removed;
};

class PadLooks : public PadScreen, public ::testing::WithParamInterface<PadLook> {
protected:
    PadLooks() : PadScreen(GetParam().profile, GetParam().removed) {}
};

// Leaves the pad with two digits entered and a third key held down, then looks at single pixels of
// one screenshot for each of the three effects.
TEST_P(PadLooks, ShowTheEntryAndTheKeys)
{
    OpenPad("1234");
    // Position 5 is the 9 key: the rows count from the bottom, so 7, 8 and 9 sit at positions 3 to
    // 5.
    POINT held = KeyCentre(5);
    RunTimed([&] {
        PinKey(1);
        PinKey(2);
        penInput.penX = held.x;
        penInput.penY = held.y;
        // There is no pen up on purpose: the key must still be held when the screenshot is taken,
        // and a release would enter a third digit.
        PinPadPenDown();
    });
    shot::Image screen = Show([] { DrawPinPad(0, 0, 32, 32); }, std::string("pad_") + GetParam().name);
    ASSERT_GT(screen.width, 0);
    int spacing = 0, boxY = 0, boxWidth = 0, boxHeight = 0, scale = 1;
    kelvo.Run([&] {
        // Four boxes share the width with seven gaps: two on each side and one between neighbours.
        // On a screen 480 wide with boxes of 72 the gap is (480 - 288) / 7 = 27, so the first box
        // starts at 54 and the second at 54 + 99 = 153.
        spacing = (screenWidth - 4 * pinPadPictures.box.width) / 7;
        boxWidth = pinPadPictures.box.width;
        boxHeight = pinPadPictures.box.height;
        boxY = PadTopY() + 2 * pinPad.padGap + pinPad.titleHeight;
        scale = ScaleValue(1);
    });
    auto bright = [](uint32_t rgb) { return lockfixture::Bright(rgb); };
    const int markY = boxY + boxHeight / 2;
    EXPECT_TRUE(bright(screen.At(2 * spacing + boxWidth / 2, markY)));
    EXPECT_TRUE(bright(screen.At(2 * spacing + (boxWidth + spacing) + boxWidth / 2, markY)));
    // The fourth box is still empty, which shows that the marks follow the entry and are not part
    // of the box picture.
    EXPECT_FALSE(bright(screen.At(2 * spacing + 3 * (boxWidth + spacing) + boxWidth / 2, markY)));
    // The held key is washed blue.
    const uint32_t wash = screen.At(held.x - 20 * scale, held.y - 10 * scale);
    EXPECT_GT(static_cast<int>(wash & 0xFF), static_cast<int>(wash >> 16 & 0xFF) + 60);
    // The digit glyph on a key is drawn in the text colour.
    bool glyph = false;
    POINT eight = KeyCentre(4);
    // The strokes of the 8 need not cross the exact centre, so a short stretch of the row is
    // searched. This key is not held, so the highlight plays no part.
    for (int dx = -6 * scale; dx <= 6 * scale && !glyph; ++dx) glyph = bright(screen.At(eight.x + dx, eight.y));
    EXPECT_TRUE(glyph);
}

INSTANTIATE_TEST_SUITE_P(Forms, PadLooks,
                         ::testing::Values(PadLook{"Vga", "vga", {}}, PadLook{"Qvga", "qvga", {}},
                                           PadLook{"VgaBuiltIn", "vga", {"pwkey.png", "pwbox.png"}},
                                           PadLook{"QvgaBuiltIn", "qvga", {"pwkey.png", "pwbox.png"}}),
                         [](const ::testing::TestParamInfo<PadLook>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The pad and the dialer on every profile, upright and turned (before or
// after they opened): laid out from the screen's size as it is now, their
// entry area (the panel, the title, the boxes or the number) never over the
// keys, the keys in the middle, and no credit line on them.
struct PadTurn {
    const char* name;
    const char* profile;
    const char* rotation;  // "" stays upright
    // Decides which screen the first screenshot shows, and with it whether that picture can be
    // compared at the end.
    bool openedTurned;     // turned before the pad opened, else after
    bool dialer;
};

class TurnedPads : public PadScreen, public ::testing::WithParamInterface<PadTurn> {
protected:
    TurnedPads() : PadScreen(GetParam().profile) {}
    static void Whole()
    {
        // All alphas are set to full first, so that the picture does not depend on how far a fade
        // had come and two screenshots can be compared pixel by pixel.
        lockFrame.keypadAlpha = 32;
        dialer.dialerBackAlpha = 32;
        dialer.dialerButtonAlpha = 32;
        DrawPinPadScreen(0, 32, 32);
    }
    // The screen shown is the pad's, its entry area above the keys and
    // nothing of it over them.
    void ExpectEntryClearOfTheKeys(const std::string& name)
    {
        const shot::Image shown = Show(Whole, name);
        const shot::Image keys = Show(
            [] {
                DrawWallpaper(32);
                DrawKeypad(0, 32, 32);
            },
            name + "_keys");
        // The key area is found by drawing, not computed: it is where wallpaper with keys differs
        // from wallpaper alone. Inside it the whole screen must equal the keys-only picture, so
        // anything the entry draws there shows up as a difference.
        const Area keyArea = Differing(Show([] { DrawWallpaper(32); }, name + "_background"), keys);
        ASSERT_FALSE(keyArea.Empty());
        EXPECT_TRUE(Differing(keys, shown, keyArea).Empty()) << Differing(keys, shown, keyArea) << " over the keys";
        // The entry must really appear above the keys; otherwise a screen that draws no entry at
        // all would pass the check before.
        EXPECT_FALSE(Differing(keys, shown, {0, 0, shown.width, keyArea.top}).Empty());
        // The right edge is exclusive, so both terms are margins. An odd remainder makes them
        // differ by one pixel, which is allowed.
        EXPECT_NEAR(keyArea.left, shown.width - keyArea.right, 1);
    }
};

TEST_P(TurnedPads, KeepTheEntryClearOfTheKeys)
{
    const PadTurn& t = GetParam();
    const std::string name = std::string("turned_") + t.name;
    OnKelvo([] {
        // The theme's pictures of both orientations.
        InitWallpaperChoice();
        LoadWallpaper();
    });
    if (t.openedTurned) device.Control({"rotate", t.rotation});
    OpenPad();
    if (t.dialer) {
        RunTimed([] { ToDialer(); });
        OnKelvo([] {
            // Gives the dialer a number to show, so its entry area is not empty when it is
            // compared.
            for (BYTE code : {1, 1, 2}) DialerKey(code);
        });
    }
    const shot::Image opened = Show(Whole, name + "_opened");
    if (!t.openedTurned && t.rotation[0] != 0) device.Control({"rotate", t.rotation});
    ExpectEntryClearOfTheKeys(name);
    // The credit line has no row on these screens.
    const shot::Image shown = Show(Whole, name);
    // Drops the credit line's picture and draws again: if nothing changes, the line was not on the
    // screen before.
    kelvo.Run([] { framePictures.creditLine.Reset(false); });
    EXPECT_TRUE(Differing(shown, Show(Whole, name + "_uncredited")).Empty());
    if (t.rotation[0] == 0) return;
    // Turned back upright, the pad is laid out for the upright screen again.
    device.Control({"rotate", "0"});
    ExpectEntryClearOfTheKeys(name + "_back");
    // Only a pad that opened upright has a first screenshot of the upright screen. For the others
    // that picture shows the turned screen and cannot match.
    if (!t.openedTurned) {
        EXPECT_TRUE(Differing(opened, Show(Whole, name + "_back")).Empty());
    }
}

// Each screen size is tried upright with both the pad and the dialer, and turned as well. Turns to
// 90 and 270 both occur, and the VGA rows also cover opening on a screen that is already turned.
INSTANTIATE_TEST_SUITE_P(
    Profiles, TurnedPads,
    ::testing::Values(
        PadTurn{"QvgaPad", "qvga", "", false, false}, PadTurn{"QvgaDialer", "qvga", "", false, true},
        PadTurn{"VgaPad", "vga", "", false, false}, PadTurn{"VgaDialer", "vga", "", false, true},
        PadTurn{"WvgaPad", "wvga", "", false, false}, PadTurn{"WvgaDialer", "wvga", "", false, true},
        PadTurn{"VgaPadTurned", "vga", "90", false, false}, PadTurn{"VgaDialerTurned", "vga", "90", false, true},
        PadTurn{"VgaPadOpenedTurned", "vga", "270", true, false},
        PadTurn{"VgaDialerOpenedTurned", "vga", "270", true, true},
        PadTurn{"QvgaPadTurned", "qvga", "90", false, false}, PadTurn{"QvgaDialerTurned", "qvga", "270", false, true},
        PadTurn{"WvgaPadTurned", "wvga", "270", false, false}, PadTurn{"WvgaDialerTurned", "wvga", "90", false, true}),
    [](const ::testing::TestParamInfo<PadTurn>& info) { return std::string(info.param.name); });

}  // namespace
