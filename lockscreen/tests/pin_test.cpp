// The PIN record and the PIN values the lock screen reads: what is a
// record, what matches it, and that nothing but the user turns the PIN off.
#include "lockscreen/tests/lock_fixture.h"
#include "lockscreen/tests/theme_fixture.h"

#include <cstring>
#include <filesystem>

using lockfixture::LockScreen;

namespace {

// The refused PINs include the same digits in reverse and the first three digits alone, so both
// the order and the length must count in the comparison.
TEST(PinRecord, MatchesOnlyItsOwnDigits)
{
    BYTE record[PinRecordLength];
    ASSERT_TRUE(MakePinRecord("0429", 4, record));
    EXPECT_EQ(record[0], PinRecordVersion);
    EXPECT_TRUE(IsPinRecord(record, sizeof record));
    EXPECT_TRUE(CheckPinRecord("0429", 4, record, sizeof record));
    for (const char* other : {"0428", "9240", "0000", "042"})
        EXPECT_FALSE(CheckPinRecord(other, std::strlen(other), record, sizeof record)) << other;
}

// The same PIN made twice must give different bytes, so equal PINs cannot be recognised by
// comparing records. The second record still has to match, which means the check works from what
// is stored in the record itself.
TEST(PinRecord, EachRecordHasItsOwnSalt)
{
    BYTE first[PinRecordLength];
    BYTE second[PinRecordLength];
    ASSERT_TRUE(MakePinRecord("1111", 4, first));
    ASSERT_TRUE(MakePinRecord("1111", 4, second));
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    EXPECT_TRUE(CheckPinRecord("1111", 4, second, sizeof second));
}

TEST(PinRecord, OnlyFourAsciiDigitsArePins)
{
    BYTE record[PinRecordLength];
    // "12a4" and "12 4" have the right length and fail on a character, while "123" and "12345"
    // fail on the length. The last entry is four digits of another script, which take more than
    // four bytes in UTF-8.
    for (const char* bad : {"123", "12345", "12a4", "12 4", "", "١٢٣٤"})
        EXPECT_FALSE(MakePinRecord(bad, std::strlen(bad), record)) << bad;
}

TEST(PinRecord, AnyOtherFormMatchesNothing)
{
    BYTE record[PinRecordLength];
    ASSERT_TRUE(MakePinRecord("5678", 4, record));
    BYTE changed[PinRecordLength];
    std::memcpy(changed, record, sizeof record);
    // Flipping one bit of the last byte is enough to refuse the right PIN, so the end of the
    // record is part of the comparison too.
    changed[PinRecordLength - 1] ^= 1;
    EXPECT_FALSE(CheckPinRecord("5678", 4, changed, sizeof changed));
    std::memcpy(changed, record, sizeof record);
    // The first byte is the version, and an unknown one makes the bytes no record at all, whatever
    // follows it.
    changed[0] = 2;
    EXPECT_FALSE(IsPinRecord(changed, sizeof changed));
    EXPECT_FALSE(CheckPinRecord("5678", 4, changed, sizeof changed));
    EXPECT_FALSE(IsPinRecord(record, PinRecordLength - 1));
    // Four plain digits, even the right ones, must never be taken as a stored PIN; only the record
    // form counts.
    const BYTE digits[] = {'5', '6', '7', '8'};
    EXPECT_FALSE(IsPinRecord(digits, sizeof digits));
    EXPECT_FALSE(CheckPinRecord("5678", 4, digits, sizeof digits));
    EXPECT_FALSE(IsPinRecord(nullptr, 0));
}

// What LoadPasswordLock makes of the stored values.
struct StoredPin {
    const char* name;
    int passwordLock;   // -1: missing, -2: stored as a DWORD
    int savedPassword;  // 0 missing, 1 a record, 2 four ASCII digits, 3 a record with a byte more
    BYTE before;        // PasswordLock in memory before the read
    BYTE lockAfter;
    // Compared with savedPasswordValid, apart from lockAfter: the lock can be on while there is no
    // record that any PIN could match.
    BYTE recordUsable;
};

class PasswordValues : public LockScreen, public ::testing::WithParamInterface<StoredPin> {
protected:
    void Store(const StoredPin& pin)
    {
        device.UseDriver();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        // Nothing is written for -1, so the value is truly missing. For -2 the switch is stored
        // with another type and four bytes instead of one.
        if (pin.passwordLock >= 0) {
            BYTE on = static_cast<BYTE>(pin.passwordLock);
            RegSetValueEx(key, u"PasswordLock", 0, REG_BINARY, &on, 1);
        } else if (pin.passwordLock == -2) {
            DWORD on = 1;
            RegSetValueEx(key, u"PasswordLock", 0, REG_DWORD, reinterpret_cast<BYTE*>(&on), 4);
        }
        BYTE made[PinRecordLength];
        ASSERT_TRUE(MakePinRecord("2580", 4, made));
        // One byte longer than a record and filled with zero, so that form 3 is a correct record
        // followed by a surplus byte. It must be refused for its length alone.
        BYTE record[PinRecordLength + 1] = {};
        std::memcpy(record, made, sizeof made);
        const BYTE digits[] = {'2', '5', '8', '0'};
        if (pin.savedPassword == 1) RegSetValueEx(key, u"SavedPassword", 0, REG_BINARY, record, PinRecordLength);
        if (pin.savedPassword == 2) RegSetValueEx(key, u"SavedPassword", 0, REG_BINARY, digits, sizeof digits);
        if (pin.savedPassword == 3) RegSetValueEx(key, u"SavedPassword", 0, REG_BINARY, record, sizeof record);
        RegCloseKey(key);
    }
};

// Whatever is wrong with the stored record, the lock stays as the switch says; only a stored 0
// turns it off. An unusable record leaves the lock on with nothing that matches.
TEST_P(PasswordValues, FailClosed)
{
    const StoredPin& pin = GetParam();
    Store(pin);
    kelvo.Run([&] {
        // Where a switch is stored, the table starts from the opposite value, so the result must
        // come from the read. In the row without a switch the 1 set here has to survive.
        lockSettings.PasswordLock = pin.before;
        LoadPasswordLock();
    });
    LockSettings after;
    kelvo.Run([&] { after = lockSettings; });
    // Compared as on or off, not by number, because only that matters to the caller of a switch
    // stored in another form.
    EXPECT_EQ(after.PasswordLock != 0, pin.lockAfter != 0);
    EXPECT_EQ(after.savedPasswordValid, pin.recordUsable);
    if (pin.recordUsable) {
        EXPECT_TRUE(CheckPinRecord("2580", 4, after.SavedPassword, PinRecordLength));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordValues,
                         ::testing::Values(StoredPin{"OnWithARecord", 1, 1, 0, 1, 1},
                                           StoredPin{"OffWithARecord", 0, 1, 1, 0, 1},
                                           StoredPin{"OnWithPlainDigitsStaysOn", 1, 2, 0, 1, 0},
                                           StoredPin{"OnWithoutARecordStaysOn", 1, 0, 0, 1, 0},
                                           StoredPin{"OnWithALongerValueStaysOn", 1, 3, 0, 1, 0},
                                           StoredPin{"MissingSwitchKeepsThePreviousValue", -1, 1, 1, 1, 1},
                                           StoredPin{"SwitchStoredWiderCountsAsOn", -2, 1, 0, 1, 1}),
                         [](const ::testing::TestParamInfo<StoredPin>& info) { return std::string(info.param.name); });

// Sets a proper PIN first and then overwrites only the record, so the switch stays on. The request
// to lock followed by the unlock must still end at the pad and not open the phone.
TEST_F(LockScreen, AnUnusablePinRecordStillAsksThePin)
{
    SetPin("2580", 0);
    device.UseDriver();
    HKEY key = nullptr;
    RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key);
    const BYTE digits[] = {'2', '5', '8', '0'};
    RegSetValueEx(key, u"SavedPassword", 0, REG_BINARY, digits, sizeof digits);
    RegCloseKey(key);
    FromService(suite::WM_LOCK_PASSWORD);
    FromService(suite::WM_Unlocked, 0);
    EXPECT_EQ(State().screenMode, ModePassword);
}

}  // namespace

namespace {

// A theme without the pad's pictures: the PIN stays on (the pad is then
// drawn in its built-in form).
struct MissingPadPicture {
    const char* name;
    std::vector<const char*> removed;
};

class PadPictures : public lockfixture::ThemedLockScreen, public ::testing::WithParamInterface<MissingPadPicture> {
protected:
    PadPictures() : ThemedLockScreen("qvga") {}
};

TEST_P(PadPictures, NeverSwitchThePinOff)
{
    // The pictures go before the PIN is set and the values are read, so the read already meets the
    // incomplete theme.
    for (const char* name : GetParam().removed)
        std::filesystem::remove(lockfixture::InProgramFolder(device, std::string("gfx/") + name));
    SetPin("1397", 0);
    LockSettings after;
    kelvo.Run([&] {
        LoadPasswordLock();
        after = lockSettings;
    });
    // The switch, the valid mark and the record must all survive. The row with no picture removed
    // gives the same result, so the pictures have no influence on the PIN.
    EXPECT_EQ(after.PasswordLock, 1);
    EXPECT_EQ(after.savedPasswordValid, 1);
    EXPECT_TRUE(CheckPinRecord("1397", 4, after.SavedPassword, PinRecordLength));
}

INSTANTIATE_TEST_SUITE_P(Theme, PadPictures,
                         ::testing::Values(MissingPadPicture{"AllThere", {}},
                                           MissingPadPicture{"WithoutTheKeys", {"pwkey.png"}},
                                           MissingPadPicture{"WithoutTheBox", {"pwbox.png"}},
                                           MissingPadPicture{"WithoutEither", {"pwkey.png", "pwbox.png"}}),
                         [](const ::testing::TestParamInfo<MissingPadPicture>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
