// The PIN set-up keypad: its modes as a table of what is typed against the
// PIN row, the record and the screen; its keys hit at both densities with
// and without the keypad's pictures; Back, a fifth digit and the hardware
// keys; the log; the old PIN's attempts counted with the lock screen's; the
// credit line kept off its keys.
#include "foundation/pin.h"
#include "foundation/pin_throttle.h"
#include "platform/input.h"
#include "platform/process.h"
#include "settings/credit_ticker.h"
#include "settings/frame.h"
#include "settings/pin_setup.h"
#include "settings/tests/page_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using settingsfixture::PageTest;
using settingsfixture::Theme;

namespace {

// Plays pen taps and hardware keys against the PIN keypad of the settings program, then checks the
// page's state, the held record, the registry and the screen's pixels. KeypadTest holds the shared
// steps. A test that needs an old PIN stores it first, opens the keypad, types, and then reads the
// outcome back. Key positions are worked out from the sizes in pinSetup, so the keypad has to be
// open before a key is tapped. The derived classes repeat these steps over tables of modes,
// hardware keys, densities and picture sets.
constexpr BYTE GeneralPage = 0;

// The length is fixed at 4, so pin must hold at least four digits. If MakePinRecord fails, the
// test is marked as failed but the buffer is still returned at its full length.
std::vector<BYTE> RecordOf(const char* pin)
{
    BYTE record[PinRecordLength] = {};
    EXPECT_TRUE(MakePinRecord(pin, 4, record));
    return {std::begin(record), std::end(record)};
}

class KeypadTest : public PageTest {
protected:
    // The default theme serves the plain tests; KeypadLayout and KeypadFoot pass one with a
    // density profile.
    explicit KeypadTest(const Theme& theme = Theme()) : PageTest(theme) {}

    // A failed ASSERT here leaves only this helper, so the calling test runs on with the keypad
    // closed.
    void OpenKeypad()
    {
        Open(GeneralPage);
        On([] { OpenPinSetup(); });
        ASSERT_EQ(Screen(), ScreenPinKeypad);
    }
    // The middle of the key of this value.
    POINT KeyPoint(BYTE value)
    {
        return Read<POINT>([value] {
            // The search has no end check, so value must be one that KeypadKeyTable holds.
            int index = 0;
            while (KeypadKeyTable[index] != value) ++index;
            // The three columns are centred and the rows are counted upwards from the screen's
            // foot, so index 0 is the bottom left key. On a 480 by 640 screen with keys 150 wide
            // and 80 high, left is 15; index 4 is column 1 of the second row from below, with its
            // middle at x = 15 + 150 + 75 = 240 and y = 640 - 160 + 40 = 520.
            const int left = (screenWidth - 3 * pinSetup.keyWidth) / 2;
            return POINT{left + index % 3 * pinSetup.keyWidth + pinSetup.keyWidth / 2,
                         screenHeight - (index / 3 + 1) * pinSetup.keyHeight + pinSetup.keyHeight / 2};
        });
    }
    void TapAt(POINT at, int heldMs = 50)
    {
        // Press and release are separate calls with the device clock moved between them, so heldMs
        // is the hold time the keypad sees. The default of 50 stays well under the 250 ms at which
        // Back clears the whole entry.
        On([at] { PenDown(at.x, at.y); });
        device.Advance(heldMs);
        On([at] { KeypadPenUp(at.x, at.y); });
    }
    void TapKey(BYTE value, int heldMs = 50) { TapAt(KeyPoint(value), heldMs); }
    void Type(const char* digits)
    {
        // The character '7' minus '0' gives 7, the value KeyPoint looks up, so the string may hold
        // digits only.
        for (const char* d = digits; *d != 0; ++d) TapKey(static_cast<BYTE>(*d - '0'));
    }
    std::string Entry()
    {
        // A zero slot holds no digit and is skipped, so a wiped entry reads as an empty string.
        // The typed digit 0 is the character '0' and is kept.
        return Read<std::string>([] {
            std::string typed;
            for (char c : pinSetup.entry)
                if (c != 0) typed += c;
            return typed;
        });
    }
    SettingsScreen Screen()
    {
        return Read<SettingsScreen>([] { return settingsProgram.screenState; });
    }
    BYTE PinRow()
    {
        return Read<BYTE>([] { return RowAt(optionTable.pinRow).value; });
    }
    // Checks the record in the program's stored struct, not the registry value, so it also works
    // before SaveSettings has run.
    bool RecordMatches(const char* pin)
    {
        return Read<bool>([pin] { return CheckPinRecord(pin, 4, stored.pinRecord, stored.pinRecordSize); });
    }
    // Writes both halves of a lock that is on, the record and the PasswordLock flag. Call it
    // before OpenKeypad, so that the keypad asks for the old PIN.
    void SetPin(const char* pin)
    {
        SetValue(u"SavedPassword", REG_BINARY, RecordOf(pin));
        SetByte(u"PasswordLock", 1);
    }
};

// One row of the mode table. The screen, the PIN row and the record are checked for each case, but
// mode and wrongPin only when the case ends on the keypad; in rows that end on the option page
// they are mere filler.
struct ModeCase {
    const char* name;
    const char* storedPin;  // nullptr: none; "bad": a value that is no record
    std::vector<const char*> typed;
    SettingsScreen screen;
    BYTE pinRow;
    PinSetupMode mode;  // while the keypad stays
    BYTE wrongPin;
    const char* recordMatches;  // nullptr: no record held
};

class KeypadModes : public KeypadTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(KeypadModes, EndAsTheTypedDigitsSay)
{
    const ModeCase& c = GetParam();
    if (c.storedPin != nullptr && std::string(c.storedPin) == "bad") {
        // Four plain characters instead of a record, with the lock flag on. Typing the same 1234
        // must still count as a wrong PIN, which shows that the value is not compared as text.
        SetValue(u"SavedPassword", REG_BINARY, {'1', '2', '3', '4'});
        SetByte(u"PasswordLock", 1);
    } else if (c.storedPin != nullptr) {
        SetPin(c.storedPin);
    }
    OpenKeypad();
    for (const char* digits : c.typed) Type(digits);

    EXPECT_EQ(Screen(), c.screen);
    EXPECT_EQ(PinRow(), c.pinRow);
    EXPECT_EQ(Entry(), "") << "typed digits are wiped after use";
    if (c.screen == ScreenPinKeypad) {
        EXPECT_EQ(Read<PinSetupMode>([] { return pinSetup.mode; }), c.mode);
        EXPECT_EQ(Read<BYTE>([] { return pinSetup.wrongPin; }), c.wrongPin);
    }
    const bool noRecord = c.storedPin != nullptr && std::string(c.storedPin) == "bad";
    if (c.recordMatches != nullptr) {
        EXPECT_TRUE(RecordMatches(c.recordMatches));
    } else {
        // The bad value stays held with its four bytes after the failed attempt. In the other
        // cases the size is 0, either because a new PIN has not been confirmed yet or because the
        // right old PIN dropped the record.
        EXPECT_EQ(Read<DWORD>([] { return stored.pinRecordSize; }), noRecord ? 4u : 0u);
    }
    if (c.screen == ScreenOptionPage) {
        EXPECT_FALSE(Read<bool>([] { return IsPinDigits(pinSetup.first, 4); })) << "the first entry is wiped";
    }
}

// In RepeatDiffers, 2580 moves the mode from PinNew to PinRepeat; 2581 does not match it, so the
// mode falls back to PinNew with no record. The next case goes on from there: 1397 typed twice
// closes the keypad with that PIN, and nothing of 2580 is left to match. With an old PIN, one
// right entry is enough to close the keypad and set the row to 0.
INSTANTIATE_TEST_SUITE_P(
    Typed, KeypadModes,
    ::testing::Values(ModeCase{"NewPinTypedTwice", nullptr, {"2580", "2580"}, ScreenOptionPage, 1, PinNew, 0, "2580"},
                      ModeCase{"NewPinOnce", nullptr, {"2580"}, ScreenPinKeypad, 0, PinRepeat, 0, nullptr},
                      ModeCase{"RepeatDiffers", nullptr, {"2580", "2581"}, ScreenPinKeypad, 0, PinNew, 0, nullptr},
                      ModeCase{"RepeatDiffersThenMatches",
                               nullptr,
                               {"2580", "2581", "1397", "1397"},
                               ScreenOptionPage,
                               1,
                               PinNew,
                               0,
                               "1397"},
                      ModeCase{"OldPinRight", "4711", {"4711"}, ScreenOptionPage, 0, PinNew, 0, nullptr},
                      ModeCase{"OldPinWrong", "4711", {"4712"}, ScreenPinKeypad, 1, PinVerifyOld, 1, "4711"},
                      ModeCase{
                          "OldPinWrongThenRight", "4711", {"0000", "4711"}, ScreenOptionPage, 0, PinNew, 0, nullptr},
                      ModeCase{"ValueThatIsNoRecord", "bad", {"1234"}, ScreenPinKeypad, 1, PinVerifyOld, 1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeypadTest, SaveWritesTheNewRecordAndTurningOffDeletesIt)
{
    OpenKeypad();
    Type("2580");
    Type("2580");
    ASSERT_TRUE(Read<bool>([] { return SaveSettings(); }));
    // Read back by value name, so this checks what was saved and not the struct that RecordMatches
    // looks at.
    const std::vector<BYTE> record = Stored(u"SavedPassword");
    // The length has to be right before the first byte and the whole record are read below.
    ASSERT_EQ(record.size(), PinRecordLength);
    EXPECT_EQ(record[0], PinRecordVersion);
    EXPECT_TRUE(CheckPinRecord("2580", 4, record.data(), PinRecordLength));
    EXPECT_EQ(Stored(u"PasswordLock"), std::vector<BYTE>{1});

    // The next run turns it off with the PIN.
    OpenKeypad();
    // Typed once only: a record now exists, so the keypad asks for the old PIN and the right one
    // turns the lock off.
    Type("2580");
    ASSERT_TRUE(Read<bool>([] { return SaveSettings(); }));
    EXPECT_TRUE(Stored(u"SavedPassword").empty());
    EXPECT_EQ(Stored(u"PasswordLock"), std::vector<BYTE>{0});
}

TEST_F(KeypadTest, BackDeletesTheLastDigitOrHeldOver250msAll)
{
    OpenKeypad();
    Type("258");
    // The two hold times lie on either side of the limit: 100 ms takes 258 to 25, and 300 ms
    // clears the two digits that are left.
    TapKey(BackKeyValue, 100);
    EXPECT_EQ(Entry(), "25");
    TapKey(BackKeyValue, 300);
    EXPECT_EQ(Entry(), "");
}

TEST_F(KeypadTest, TheFourthDigitCompletesSoAFifthStartsTheRepeat)
{
    OpenKeypad();
    // 2580 is taken as the first entry as soon as its 0 is released, which wipes the boxes. The 1
    // then lands in the empty entry of the repeat.
    Type("25801");
    EXPECT_EQ(Read<PinSetupMode>([] { return pinSetup.mode; }), PinRepeat);
    EXPECT_EQ(Entry(), "1");
}

TEST_F(KeypadTest, CancelClosesWithoutChange)
{
    OpenKeypad();
    Type("25");
    TapKey(CancelKeyValue);
    EXPECT_EQ(Screen(), ScreenOptionPage);
    EXPECT_EQ(PinRow(), 0);
    EXPECT_EQ(Entry(), "");
}

TEST_F(KeypadTest, APressOnTheRightEdgeOfTheThirdColumnIsOutside)
{
    OpenKeypad();
    const POINT three = KeyPoint(3);
    // The first x beyond the third column, as a key's right edge does not belong to it. With a 480
    // wide screen and keys 150 wide this is (480 + 450) / 2 = 465, so 464 still hits key 3 and 465
    // hits nothing.
    const int right = Read<int>([] { return (screenWidth + 3 * pinSetup.keyWidth) / 2; });
    TapAt(POINT{right, three.y});
    EXPECT_EQ(Entry(), "");
    TapAt(POINT{right - 1, three.y});
    EXPECT_EQ(Entry(), "3");
}

struct HardwareKeyCase {
    const char* name;
    UINT key;
    std::string entry;
    SettingsScreen screen;
};

class KeypadHardwareKeys : public KeypadTest, public ::testing::WithParamInterface<HardwareKeyCase> {};

TEST_P(KeypadHardwareKeys, ActAsTheirKey)
{
    const HardwareKeyCase& c = GetParam();
    OpenKeypad();
    Type("12");
    // The device clock is not moved between down and up, so Back is a short press and takes one
    // digit off the 12 typed by pen.
    On([&c] {
        KeypadKeyDown(c.key);
        KeypadKeyUp(c.key);
    });
    EXPECT_EQ(Entry(), c.entry);
    EXPECT_EQ(Screen(), c.screen);
}

// VK_NUMPAD0 + 7 is the numpad's 7. Clear deletes one digit just as Back does, Cancel wipes the
// entry and leaves the page, and a letter changes nothing.
INSTANTIATE_TEST_SUITE_P(Keys, KeypadHardwareKeys,
                         ::testing::Values(HardwareKeyCase{"Digit", '5', "125", ScreenPinKeypad},
                                           HardwareKeyCase{"Numpad", VK_NUMPAD0 + 7, "127", ScreenPinKeypad},
                                           HardwareKeyCase{"Back", VK_BACK, "1", ScreenPinKeypad},
                                           HardwareKeyCase{"Clear", VK_CLEAR, "1", ScreenPinKeypad},
                                           HardwareKeyCase{"Cancel", VK_CANCEL, "", ScreenOptionPage},
                                           HardwareKeyCase{"Other", 'A', "12", ScreenPinKeypad}),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys where they are drawn, at both densities, from the theme's
// pictures and from the built-in key and box.
struct LayoutCase {
    const char* name;
    const char* profile;
    // When false, the key and box pictures are removed, so the built-in shapes and sizes are used.
    bool pictures;
};

class KeypadLayout : public KeypadTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // The parameter is already set when the fixture is constructed, so GetParam may be used here
    // to hand the base its profile.
    KeypadLayout() : KeypadTest(Theme{.profile = GetParam().profile}) {}
    void SetUp() override
    {
        KeypadTest::SetUp();
        if (GetParam().pictures) return;
        const std::string gfx = device.root() + "/Program Files/Kelvo/gfx/";
        // The pictures must be gone before the test opens the keypad. Removing a file that does
        // not exist is no error, so a theme without them passes here too.
        std::filesystem::remove(gfx + "pwkey.png");
        std::filesystem::remove(gfx + "pwbox.png");
    }
};

TEST_P(KeypadLayout, EveryKeyHitsWhereItIsDrawn)
{
    OpenKeypad();
    if (!GetParam().pictures) {
        // Only the built-in key and box have sizes known in advance; with pictures the sizes are
        // left unchecked.
        EXPECT_EQ(Read<int>([] { return pinSetup.keyWidth; }), Scaled(80));
        EXPECT_EQ(Read<int>([] { return pinSetup.keyHeight; }), Scaled(40));
        EXPECT_EQ(Read<int>([] { return pinSetup.boxWidth; }), Scaled(36));
    }
    // Back after each digit keeps the entry at one digit at most. Without it the fourth digit
    // would complete the entry and change the mode.
    for (BYTE digit = 0; digit <= 9; ++digit) {
        TapKey(digit);
        EXPECT_EQ(Entry(), std::string(1, static_cast<char>('0' + digit))) << "key " << int(digit);
        TapKey(BackKeyValue);
    }
    // A held key is tinted blue; a filled box shows its asterisk, an empty
    // one does not.
    const POINT five = KeyPoint(5);
    const shot::Image before = Shot();
    // The pen stays down while the picture is taken, as the tint shows only on a held key.
    On([five] { PenDown(five.x, five.y); });
    const shot::Image held = Shot();
    On([five] { KeypadPenUp(five.x, five.y); });
    // The sampled point lies left of and below the key's middle. It must be blue and also differ
    // from the earlier picture, so a key that is blue at rest would not pass.
    EXPECT_TRUE(settingsfixture::IsBlue(held.At(five.x - Scaled(20), five.y + Scaled(12))));
    EXPECT_NE(before.At(five.x - Scaled(20), five.y + Scaled(12)), held.At(five.x - Scaled(20), five.y + Scaled(12)));

    // The 5 released above is in the entry too, so this makes two digits and the last box is still
    // empty for the comparison.
    TapKey(4);
    const RECT first = Read<RECT>([] { return KeypadBoxRect(0); });
    const RECT last = Read<RECT>([] { return KeypadBoxRect(3); });
    const shot::Image typed = Shot();
    const int middleY = (first.top + first.bottom) / 2;
    EXPECT_NE(typed.At((first.left + first.right) / 2, middleY), typed.At((last.left + last.right) / 2, middleY))
        << "an asterisk in the first box only";
}

INSTANTIATE_TEST_SUITE_P(Densities, KeypadLayout,
                         ::testing::Values(LayoutCase{"Vga", "vga", true}, LayoutCase{"Qvga", "qvga", true},
                                           LayoutCase{"VgaBuiltIn", "vga", false},
                                           LayoutCase{"QvgaBuiltIn", "qvga", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The credit line along the screen's foot stays off the keypad, whose
// bottom row of keys reaches there: the Cancel key's foot looks the same
// with the line as without it.
class KeypadFoot : public KeypadTest, public ::testing::WithParamInterface<const char*> {
protected:
    KeypadFoot() : KeypadTest(Theme{.profile = GetParam()}) {}
    std::vector<uint32_t> CancelFoot()
    {
        On([] { DrawFrame(); });
        const shot::Image shown = Shot();
        const POINT cancel = KeyPoint(CancelKeyValue);
        const int bottom = Read<int>([] { return screenHeight; });
        std::vector<uint32_t> foot;
        // The strip is Scaled(14) rows high and runs from the left edge to the middle of the
        // Cancel key. Its pixels are collected row by row, so two strips can be compared as plain
        // vectors.
        for (int y = bottom - Scaled(14); y < bottom; ++y)
            for (int x = 0; x < cancel.x; ++x) foot.push_back(shown.At(x, y));
        return foot;
    }
};

TEST_P(KeypadFoot, TheCreditLineLeavesTheCancelKeyClear)
{
    OpenKeypad();
    On([] { RenderSettingsCreditLine(); });
    // Without a rendered line both pictures would be equal for the wrong reason.
    ASSERT_GT(Read<LONG>([] { return creditLineImage.width; }), 0);
    const std::vector<uint32_t> withLine = CancelFoot();
    // Dropping the image makes the second picture the one without the line; the keypad itself is
    // unchanged in between.
    On([] { ResetCreditLineImage(); });
    EXPECT_EQ(withLine, CancelFoot());
}

INSTANTIATE_TEST_SUITE_P(Densities, KeypadFoot, ::testing::Values("vga", "qvga"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(KeypadTest, TheLogNamesNoKey)
{
    OpenKeypad();
    // Opened after the keypad, so that the log starts with the presses below.
    const std::string file = OpenLog(u"keypad.log");
    const POINT seven = KeyPoint(7);
    // Sent as window messages, unlike the direct calls of TapAt, so that what the message handling
    // logs is covered as well. The 7 comes from the pen and the 9 from a hardware key.
    On([this, seven] {
        SendMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(seven.x, seven.y));
        SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(seven.x, seven.y));
        SendMessage(window, WM_KEYDOWN, '9', 0);
        SendMessage(window, WM_KEYUP, '9', 0);
    });
    EXPECT_EQ(Entry(), "79");
    const std::string text = CloseLog(file);
    EXPECT_NE(text.find("PW Pressed 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PW Pressed 1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PW Released\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PW Released Key\r\n"), std::string::npos) << text;
    // Coordinates would give the key away by its place, and 39 is the key code of '9' in
    // hexadecimal. The search for 7 covers the whole text, so no other logged line may contain
    // that digit either.
    EXPECT_EQ(text.find("x="), std::string::npos) << text;
    EXPECT_EQ(text.find("WM_KEYDOWN"), std::string::npos) << text;
    EXPECT_EQ(text.find('7'), std::string::npos) << text;
    EXPECT_EQ(text.find("39"), std::string::npos) << text;
}

// The count is the lock screen's: wrong PINs here and there add up.
TEST_F(KeypadTest, FiveWrongOldPinsMakeEveryPadWait)
{
    SetPin("4711");
    OpenKeypad();
    // Each 0000 is complete at its fourth digit and counts as one wrong PIN, with no key to
    // confirm it.
    for (int i = 0; i < 5; ++i) Type("0000");
    EXPECT_GT(Read<DWORD>([] { return PinRefusalMs(); }), 0u) << "the lock screen's pad refuses too";
    Type("4711");
    EXPECT_EQ(Entry(), "") << "no digit is taken while the wait runs";
    EXPECT_EQ(Screen(), ScreenPinKeypad);
    // The wait is over once exactly FirstPinWaitMs has passed, so the same digits that were
    // refused before are now taken.
    device.Advance(static_cast<int>(FirstPinWaitMs));
    Type("4711");
    EXPECT_EQ(Screen(), ScreenOptionPage);
    EXPECT_EQ(Read<DWORD>([] { return WrongPinCount(); }), 0u) << "the right PIN ends the count";
}

TEST_F(KeypadTest, WrongPinsOnTheLockScreenMakeTheKeypadWait)
{
    SetPin("4711");
    On([] {
        // Counts the wrong PINs directly, without a keypad, up to the number that starts a wait.
        // The right PIN typed below must then be refused and the row stay on.
        for (DWORD i = 0; i < WrongPinsPerWait; ++i) RecordWrongPin();
    });
    OpenKeypad();
    Type("4711");
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(Screen(), ScreenPinKeypad);
    EXPECT_EQ(PinRow(), 1);
}

}  // namespace
