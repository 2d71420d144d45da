// The settings store: what the service stores comes back byte for byte
// through the rows and Save; the corrections and the bad-input rules; the
// PIN switch that fails closed; the first start; the Default button; and a
// suite key the registry will not write.
#include "settings/settings_store.h"

#include "foundation/pin.h"
#include "settings/tests/settings_fixture.h"
#include "settings/touch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

using settingsfixture::SettingsTest;
using settingsfixture::TextBytes;
using settingsfixture::Theme;

namespace {

using Bytes = std::vector<BYTE>;

// Gives the number in the registry's little-endian byte order, so it compares directly with what
// Stored returns: 1200 is 0x04B0 and becomes B0 04 00 00.
Bytes Dword(DWORD value)
{
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

// The values the settings program writes back: every value of the suite
// table it reads, but the log switch and the files, which others write.
std::vector<SuiteOption> SavedOptions()
{
    using enum SuiteOption;
    // Left out of the before and after comparison, though WriteServiceDefaults still stores those
    // the program reads, so Load meets them as on a real phone.
    const SuiteOption notSaved[] = {DebugOn,         CallerIDKeyDelay, DialedID,     DelayUnknownCallerMS,
                                    DontHideTaskBar, Wallpaper,        WallpaperL,   LockSound,
                                    UnlockSound,     UnlockRunEXE,     IncomingText, CreditURL};
    std::vector<SuiteOption> saved;
    for (const SuiteOptionRow& row : suite_options_table::kRows) {
        // A readSize of 0 marks a row that the settings program does not read. DigitalBattery is
        // let in by name, whatever its readSize. WriteServiceDefaults uses the same condition, and
        // the two must stay in step, or Snapshot would look for values that were never written.
        const bool read = row.readSize != 0 || row.option == DigitalBattery;
        if (read && std::find(std::begin(notSaved), std::end(notSaved), row.option) == std::end(notSaved))
            saved.push_back(row.option);
    }
    return saved;
}

// Adds writing, saving and comparing the suite's values to the settings phone. A test fills the
// key first, then calls Load to build the rows, then Save. Save does not load by itself, so a test
// can change rows or press Default in between.
class Store : public SettingsTest {
protected:
    explicit Store(const Theme& theme = Theme()) : SettingsTest(theme) {}

    // Every value of the suite table as the service writes it into a new key.
    void WriteServiceDefaults()
    {
        for (const SuiteOptionRow& row : suite_options_table::kRows) {
            if (row.readSize == 0 && row.option != SuiteOption::DigitalBattery) continue;
            // The registry type follows the row's type, because the loader checks it: a REG_DWORD
            // under a byte's name is ignored and the default used, as the first Corrections case
            // shows. Texts go in without a terminator.
            switch (row.type) {
            case OptionType::Byte: SetByte(row.name, static_cast<BYTE>(row.numberDefault)); break;
            case OptionType::Dword: SetValue(row.name, REG_DWORD, Dword(row.numberDefault)); break;
            case OptionType::Text: SetText(row.name, row.textDefault); break;
            }
        }
    }
    // Reads the registry, not the rows. Stored returns no bytes for a missing value, so a missing
    // value and an empty text look alike here, and the registry type is not compared. Both
    // snapshots of a test hold the same keys, which is why at() can be used on them.
    std::map<SuiteOption, Bytes> Snapshot()
    {
        std::map<SuiteOption, Bytes> values;
        for (SuiteOption option : SavedOptions()) values[option] = Stored(SuiteRow(option).name);
        return values;
    }
    bool Save()
    {
        // SaveSettings works on the rows and globals of the settings thread, so it runs there, and
        // its result is handed back to the test.
        return Read<bool>([] { return SaveSettings(); });
    }
};

// Load turns the stored bytes into rows and Save turns the rows back into bytes. A default that
// the loader corrected, or a text it altered, would show here as a difference under the value's
// name.
TEST_F(Store, WhatTheServiceStoresComesBackByteForByte)
{
    WriteServiceDefaults();
    const std::map<SuiteOption, Bytes> before = Snapshot();
    Load();
    ASSERT_TRUE(Save());
    const std::map<SuiteOption, Bytes> after = Snapshot();
    for (SuiteOption option : SavedOptions())
        EXPECT_EQ(after.at(option), before.at(option)) << Utf8FromWide(SuiteRow(option).name);
}

TEST_F(Store, EveryValueChangedComesBackThroughItsRow)
{
    WriteServiceDefaults();
    // A value of its own for every saved flag and number, inside its range
    // (1 to 4 backlight seconds read as 5; NoSoftKey moves other rows).
    for (const SuiteOptionRow& row : suite_options_table::kRows) {
        using enum SuiteOption;
        // PasswordLock depends on SavedPassword and has its own cases in PinSwitch. NoSoftKey set
        // to 1 would force DpadOn to 1 and Slide2Answer to 0, so those two would not come back as
        // stored.
        if (row.option == PasswordLock || row.option == NoSoftKey) continue;
        // Flipping the lowest bit gives a value that differs from the default by one: 0 becomes 1,
        // 1 becomes 0, 15 becomes 14. The two backlight times take 30 instead, well clear of the 1
        // to 4 that the loader turns into 5.
        const BYTE own = row.option == OffLCD || row.option == ACOffLCD ? 30 : row.numberDefault ^ 1;
        if (row.type == OptionType::Byte && row.readSize != 0) SetByte(row.name, own);
    }
    // These numbers already lie on the steps their rows can hold: whole tenths of a second for the
    // wake-up delay, whole seconds for the boot delay, a listed time for the PIN. A number between
    // steps, such as 1250, would be rounded and fail the comparison.
    SetValue(u"WakeUpDelayMS", REG_DWORD, Dword(1200));
    SetValue(u"DelayBootUpMS", REG_DWORD, Dword(7000));
    SetValue(u"PasswordTime", REG_DWORD, Dword(900));
    SetText(u"DateFormat", u"d MMMM', 'dddd");
    SetText(u"ClockPath", u"clockS\\");
    const std::map<SuiteOption, Bytes> before = Snapshot();
    Load();
    // The row holds tenths of a second, not milliseconds: 1200 / 100 = 12. Save has to multiply
    // back to give the stored 1200.
    EXPECT_EQ(Read<int>([] { return RowAt({11, 6}).value; }), 12);
    ASSERT_TRUE(Save());
    const std::map<SuiteOption, Bytes> after = Snapshot();
    for (SuiteOption option : SavedOptions())
        EXPECT_EQ(after.at(option), before.at(option)) << Utf8FromWide(SuiteRow(option).name);
}

// One value put into the suite key before the load. The type defaults to REG_BINARY, the form in
// which the suite keeps its one-byte options.
struct StoredValue {
    const char16_t* name;
    Bytes bytes;
    DWORD type = REG_BINARY;
};

struct Correction {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must not repeat within the list.
    const char* name;
    std::vector<StoredValue> stored;
    // The one value looked at after Save. It need not be the one that was stored wrong: the
    // NoSoftKey cases store two values and check the one that gives way.
    const char16_t* checked;
    Bytes written;
    DWORD writtenType = REG_BINARY;
};

class Corrections : public Store, public ::testing::WithParamInterface<Correction> {};

TEST_P(Corrections, AreReadAndSavedInTheirOwnForm)
{
    // The key holds nothing but the values of the case, so the other options load as missing and
    // take their built-in values.
    for (const StoredValue& value : GetParam().stored) SetValue(value.name, value.type, value.bytes);
    Load();
    ASSERT_TRUE(Save());
    DWORD type = 0;
    EXPECT_EQ(Stored(GetParam().checked, &type), GetParam().written);
    // The type matters as much as the bytes: the REG_DWORD stored under Autostart must be replaced
    // by a REG_BINARY of one byte.
    EXPECT_EQ(type, GetParam().writtenType);
}

// Values out of range do not share one rule. Some are cut to the limit (ShowAppointment 9 to 6),
// others fall back to a fixed choice (ShowWeather 9 to 0, DisplayMode 3 to 1). Delays lose what
// their row cannot hold: 550 ms is 5 tenths and is saved as 500, 2999 ms is 2 seconds and is saved
// as 2000. A time format of 20 characters is replaced by its fallback, while one of 19 is kept
// whole.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Corrections,
    ::testing::Values(
        Correction{"ADwordUnderAByteNameKeepsTheDefault", {{u"Autostart", Dword(0), REG_DWORD}}, u"Autostart", {1}},
        Correction{"OffLcdOfThreeIsFive", {{u"OffLCD", {3}}}, u"OffLCD", {5}},
        Correction{"OffLcdOfZeroStays", {{u"OffLCD", {0}}}, u"OffLCD", {0}},
        Correction{"AcOffLcdOfOneIsFive", {{u"ACOffLCD", {1}}}, u"ACOffLCD", {5}},
        Correction{"WeatherAboveSevenIsNone", {{u"ShowWeather", {9}}}, u"ShowWeather", {0}},
        Correction{"DisplayModeAboveTwoIsItsDefault", {{u"DisplayMode", {3}}}, u"DisplayMode", {1}},
        Correction{"AppointmentsAtMostSix", {{u"ShowAppointment", {9}}}, u"ShowAppointment", {6}},
        Correction{"DaysAtMostAHundred", {{u"AppointmentDays", {200}}}, u"AppointmentDays", {100}},
        Correction{"AlignmentAtMostRight", {{u"AlignAppointment", {5}}}, u"AlignAppointment", {2}},
        Correction{"GifSpeedAtMostTen", {{u"GifSpeed", {20}}}, u"GifSpeed", {10}},
        Correction{"BatteryScreenAtMostAlways", {{u"ShowBattery", {7}}}, u"ShowBattery", {2}},
        Correction{"InertiaAtMostTen", {{u"SliderInertia", {50}}}, u"SliderInertia", {10}},
        Correction{
            "PreviewsNeedTheLock", {{u"LockNotification", {0}}, {u"ShowSMSPreview", {1}}}, u"ShowSMSPreview", {0}},
        Correction{"NoSoftKeyTurnsTheDpadOn", {{u"NoSoftKey", {1}}, {u"DpadOn", {0}}}, u"DpadOn", {1}},
        Correction{"NoSoftKeyStopsSlideToAnswer", {{u"NoSoftKey", {1}}, {u"Slide2Answer", {2}}}, u"Slide2Answer", {0}},
        Correction{"WakeUpDelayInTenths",
                   {{u"WakeUpDelayMS", Dword(550), REG_DWORD}},
                   u"WakeUpDelayMS",
                   Dword(500),
                   REG_DWORD},
        Correction{"BootDelayInSeconds",
                   {{u"DelayBootUpMS", Dword(2999), REG_DWORD}},
                   u"DelayBootUpMS",
                   Dword(2000),
                   REG_DWORD},
        Correction{"PasswordTimeToItsStep",
                   {{u"PasswordTime", Dword(4000), REG_DWORD}},
                   u"PasswordTime",
                   Dword(3600),
                   REG_DWORD},
        Correction{"ATextFillingItsReadSizeTakesItsFallback",
                   {{u"TimeFormat", TextBytes(u"HH:mm:ss HH:mm:ss HH"), REG_SZ}},
                   u"TimeFormat",
                   TextBytes(u"H':'mm"),
                   REG_SZ},
        Correction{"ATextOneShorterIsKept",
                   {{u"TimeFormat", TextBytes(u"HH:mm:ss HH:mm:ss H"), REG_SZ}},
                   u"TimeFormat",
                   TextBytes(u"HH:mm:ss HH:mm:ss H"),
                   REG_SZ}),
    [](const ::testing::TestParamInfo<Correction>& info) { return std::string(info.param.name); });

// PasswordLock x SavedPassword -> the PIN row, and what Save writes.
struct PinCase {
    const char* name;
    Bytes passwordLock;  // empty: no value
    // Has no effect when passwordLock is empty, since nothing is written then.
    DWORD lockType;
    int record;  // 0 none, 1 a PIN record, 2 four digits of an old form, 3 a record of another version
    BYTE row;
    Bytes written;
    // True when SavedPassword must come through Save byte for byte; false when no such value may
    // be left, whether Save deleted it or it was never there.
    bool recordKept;
};

class PinSwitch : public Store, public ::testing::WithParamInterface<PinCase> {
protected:
    Bytes Record(int kind)
    {
        BYTE record[PinRecordLength];
        // EXPECT, not ASSERT: a failing ASSERT returns without a value, which does not compile in
        // a function that returns Bytes.
        EXPECT_TRUE(MakePinRecord("1234", 4, record));
        Bytes bytes(record, record + PinRecordLength);
        if (kind == 2) return {'1', '2', '3', '4'};
        // The first byte of a record is its version. Only that byte changes, so the record keeps
        // its proper length and the version alone sets it apart.
        if (kind == 3) bytes[0] = PinRecordVersion + 1;
        return bytes;
    }
};

TEST_P(PinSwitch, FailsClosed)
{
    const PinCase& c = GetParam();
    if (!c.passwordLock.empty()) SetValue(u"PasswordLock", c.lockType, c.passwordLock);
    Bytes record;
    if (c.record != 0) {
        record = Record(c.record);
        SetValue(u"SavedPassword", REG_BINARY, record);
    }
    Load();
    EXPECT_EQ(Read<int>([] { return RowAt(optionTable.pinRow).value; }), c.row);
    ASSERT_TRUE(Save());
    EXPECT_EQ(Stored(u"PasswordLock"), c.written);
    // Stored gives no bytes for a missing value, so comparing with an empty Bytes is how the
    // deletion is checked.
    EXPECT_EQ(Stored(u"SavedPassword"), c.recordKept ? record : Bytes{});
}

// A readable PasswordLock decides alone: 0 is off, 1 or 2 is on, even when the record is missing,
// old or of another version. When it is missing or has the wrong type, the record decides: a
// current one turns the lock on. With a missing value, no record or the four old digits leave it
// off. Saving an off row deletes SavedPassword; saving an on row leaves its bytes alone and writes
// the switch as 1, also where 2 was stored.
INSTANTIATE_TEST_SUITE_P(StoredPin, PinSwitch,
                         ::testing::Values(PinCase{"OnWithARecord", {1}, REG_BINARY, 1, 1, {1}, true},
                                           PinCase{"OnWithoutARecord", {1}, REG_BINARY, 0, 1, {1}, false},
                                           PinCase{"OnWithTheOldForm", {1}, REG_BINARY, 2, 1, {1}, true},
                                           PinCase{"OnWithAnotherVersion", {1}, REG_BINARY, 3, 1, {1}, true},
                                           PinCase{"AnyNonZeroIsOn", {2}, REG_BINARY, 1, 1, {1}, true},
                                           PinCase{"OffDeletesTheRecord", {0}, REG_BINARY, 1, 0, {0}, false},
                                           PinCase{"UnreadableWithARecordIsOn", Dword(0), REG_DWORD, 1, 1, {1}, true},
                                           PinCase{"MissingWithARecordIsOn", {}, REG_BINARY, 1, 1, {1}, true},
                                           PinCase{"MissingWithoutARecordIsOff", {}, REG_BINARY, 0, 0, {0}, false},
                                           PinCase{"MissingWithTheOldFormIsOff", {}, REG_BINARY, 2, 0, {0}, false}),
                         [](const ::testing::TestParamInfo<PinCase>& info) { return std::string(info.param.name); });

class FirstStart : public Store {
protected:
    FirstStart() : Store(Theme{.suiteKey = false}) {}
    // The title is the first quoted text in the device's list of dialogs. With no dialog there is
    // no quote: open is npos, open + 1 wraps to 0, the second search finds nothing either, and the
    // result is an empty string.
    std::string FrontBox()
    {
        const std::string list = device.Control({"dialog", "list"});
        const size_t open = list.find('"'), close = list.find('"', open + 1);
        return open == std::string::npos ? "" : list.substr(open + 1, close - open - 1);
    }
};

TEST_F(FirstStart, ShowsTheTwoBoxesAndUsesTheBuiltInValues)
{
    // Start, not On: the load stays inside the first box until OK is pressed, and On would wait
    // for a thread that cannot return to its loop.
    Start([] { LoadAllSettings(); });
    EXPECT_EQ(FrontBox(), "FREEWARE LICENSE");
    device.Control({"dialog", "press", "OK"});
    // Idle is enough to let the second box appear. Settle is right only after the last OK, when
    // the load can run to its end.
    device.Idle();
    EXPECT_EQ(FrontBox(), "DISCLAIMER");
    device.Control({"dialog", "press", "OK"});
    Settle();
    EXPECT_EQ(FrontBox(), "");
    // The built-in values used without a key are not those of the Default button: here Time2Format
    // is empty and ShowBattery and ZqAEndKey are 0, while Default sets H':'mm, 1 and 1. The two
    // sets must not be merged.
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.TimeFormat); }), u"H':'mm");
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.Time2Format); }), u"");
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.ClockPath); }), u"clock\\");
    EXPECT_EQ(Read<int>([] { return stored.ShowBattery; }), 0);
    EXPECT_EQ(Read<int>([] { return stored.ZqAEndKey; }), 0);
    EXPECT_EQ(Read<int>([] { return stored.NoKeyBoardHook; }), 0);
    // The LED the phone reports: its last one.
    EXPECT_EQ(Read<int>([] { return stored.VibrationLED; }), 1);
    device.UseDriver();
    HKEY key = nullptr;
    // Loading must not create the suite key, because its absence is what makes a load show the two
    // boxes.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key), ERROR_SUCCESS);
}

struct ResetCase {
    // Serves both as the registry name and, turned into UTF-8, as the end of the test's name, so a
    // value can appear only once in the list.
    const char16_t* name;
    Bytes stored;
    Bytes afterReset;
};

class DefaultButton : public Store, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(DefaultButton, PutsTheValueBackAndSaveWritesIt)
{
    WriteServiceDefaults();
    // The type is taken from the size: four bytes are stored as REG_DWORD, anything else as
    // REG_BINARY. A text option would need a type of its own here.
    SetValue(GetParam().name, GetParam().stored.size() == 4 ? REG_DWORD : REG_BINARY, GetParam().stored);
    Load();
    On([] { ResetToDefaults(); });
    // Nothing is written before Save.
    EXPECT_EQ(Stored(GetParam().name), GetParam().stored);
    ASSERT_TRUE(Save());
    EXPECT_EQ(Stored(GetParam().name), GetParam().afterReset);
}

// Except for PasswordTime, each case starts from a value other than the default, so a button that
// did nothing would fail. PasswordTime is the reverse: 300 must still be 300 after the reset.
INSTANTIATE_TEST_SUITE_P(Values, DefaultButton,
                         ::testing::Values(ResetCase{u"BottomCurtain", {0}, {1}},
                                           ResetCase{u"CurtainAlpha", {32}, {15}}, ResetCase{u"ShowBattery", {0}, {1}},
                                           ResetCase{u"ZqAEndKey", {0}, {1}}, ResetCase{u"OffLCD", {30}, {17}},
                                           ResetCase{u"DisplayMode", {0}, {1}}, ResetCase{u"NoKeyBoardHook", {1}, {0}},
                                           ResetCase{u"WakeUpDelayMS", Dword(2000), Dword(500)},
                                           ResetCase{u"BlankOnTalkDelayMS", Dword(1000), Dword(300)},
                                           ResetCase{u"DelayBootUpMS", Dword(9000), Dword(5000)},
                                           ResetCase{u"VibrationLED", {0}, {1}},
                                           // The PIN's switch and delay stay.
                                           ResetCase{u"PasswordTime", Dword(300), Dword(300)}),
                         [](const ::testing::TestParamInfo<ResetCase>& info) { return Utf8FromWide(info.param.name); });

TEST_F(Store, TheDefaultButtonSetsTheChoicesAndKeepsThePinAndTheFiles)
{
    WriteServiceDefaults();
    BYTE record[PinRecordLength];
    ASSERT_TRUE(MakePinRecord("1234", 4, record));
    SetByte(u"PasswordLock", 1);
    SetValue(u"SavedPassword", REG_BINARY, Bytes(record, record + PinRecordLength));
    SetText(u"Time2Format", u"HH:mm");
    SetText(u"Clock2Path", u"");
    SetText(u"Wallpaper", u"\\My Documents\\a.jpg");
    Load();
    On([] { ResetToDefaults(); });
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.Time2Format); }), u"H':'mm");
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.Clock2Path); }), u"clockH\\");
    EXPECT_EQ(Read<int>([] { return RowAt({2, 4}).value; }), 1);
    // The three delays in the units of their rows: 500 ms as 5 tenths, 300 ms as 3 tenths, 5000 ms
    // as 5 seconds.
    EXPECT_EQ(Read<int>([] { return RowAt({11, 6}).value; }), 5);
    EXPECT_EQ(Read<int>([] { return RowAt({11, 7}).value; }), 3);
    EXPECT_EQ(Read<int>([] { return RowAt({11, 8}).value; }), 5);
    EXPECT_EQ(Read<int>([] { return RowAt(optionTable.pinRow).value; }), 1);
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.Wallpaper); }), u"\\My Documents\\a.jpg");
    ASSERT_TRUE(Save());
    EXPECT_EQ(Stored(u"PasswordLock"), Bytes{1});
    EXPECT_EQ(Stored(u"SavedPassword"), Bytes(record, record + PinRecordLength));
    EXPECT_EQ(Stored(u"Clock2Path"), TextBytes(u"clockH\\"));
}

TEST_F(Store, ADeniedSuiteKeySavesNothing)
{
    WriteServiceDefaults();
    Load();
    On([] { RowAt({6, 3}).value = 0; });
    // Denied only now, since the setup above writes to the same key. Reading still works, which
    // lets the test see the old BottomCurtain of 1 after the failed Save.
    device.Control({"reg", "deny", settingsfixture::SuiteKeyPath});
    EXPECT_FALSE(Save());
    EXPECT_EQ(Stored(u"BottomCurtain"), Bytes{1});
    device.Control({"reg", "allow", settingsfixture::SuiteKeyPath});
    // No second Load comes before this: the changed row must outlive the failed Save, so that
    // saving again writes the 0.
    ASSERT_TRUE(Save());
    EXPECT_EQ(Stored(u"BottomCurtain"), Bytes{0});
}

}  // namespace
