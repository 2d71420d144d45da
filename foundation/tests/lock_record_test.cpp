// The service's lock record as the other programs read it: set and cleared,
// missing, and malformed values, which count as locked.
#include "foundation/lock_record.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

namespace {

// Exercises the lock record through IsLockRecorded, RecordLock and ClearLockRecord on a simulated
// device, while the device's own reg command reads and plants raw registry data under the same
// key. The table cases store one value of a chosen type and length each, and only a single binary
// 00 byte reads as unlocked. The last test follows UnlockedBoot, a second value under that key,
// through unlocks, a lock and a changed clock.
constexpr const char* kKey = "HKCU\\Software\\Holvane\\Tarnel2";

TEST(LockRecord, SetAndCleared)
{
    fixture::Device device;
    EXPECT_FALSE(IsLockRecorded());
    ASSERT_TRUE(RecordLock());
    EXPECT_TRUE(IsLockRecorded());
    EXPECT_NE(device.Control({"reg", "get", kKey, "Locked"}).find("01"), std::string::npos);
    ASSERT_TRUE(ClearLockRecord());
    EXPECT_FALSE(IsLockRecorded());
}

struct StoredCase {
    const char* name;
    std::vector<std::string> set;  // reg set's type and data
    bool locked;
};
void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class StoredRecord : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredRecord, ReadsAsLockedUnlessItSaysOtherwise)
{
    fixture::Device device;
    std::vector<std::string> command = {"reg", "set", kKey, "Locked"};
    // Completes the command with the case's own words, giving for instance reg set, the key,
    // Locked, binary, 7f.
    command.insert(command.end(), GetParam().set.begin(), GetParam().set.end());
    device.Control(command);
    EXPECT_EQ(IsLockRecorded(), GetParam().locked);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredRecord,
                         ::testing::Values(StoredCase{"Zero", {"binary", "00"}, false},
                                           StoredCase{"One", {"binary", "01"}, true},
                                           StoredCase{"AnyOtherByte", {"binary", "7f"}, true},
                                           StoredCase{"TwoBytes", {"binary", "00 00"}, true},
                                           StoredCase{"Dword", {"dword", "0"}, true},
                                           StoredCase{"Text", {"sz", "0"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last unlock's start of the phone: a service that starts late asks the
// PIN unless the phone was unlocked since it started.
TEST(LockRecord, AnUnlockCountsForThisStartOfThePhoneOnly)
{
    fixture::Device device;
    EXPECT_FALSE(UnlockedSinceBoot()) << "never unlocked";
    // No lock was recorded before this call, so clearing must note the unlock even when there is
    // no lock to clear.
    ASSERT_TRUE(ClearLockRecord());
    EXPECT_TRUE(UnlockedSinceBoot());
    device.Advance(120000);
    device.UseDriver();
    EXPECT_TRUE(UnlockedSinceBoot()) << "the phone's start does not move with its clock";
    ASSERT_TRUE(RecordLock());
    EXPECT_FALSE(UnlockedSinceBoot()) << "locked again";
    ASSERT_TRUE(ClearLockRecord());
    device.Control({"clock", "set", "2027-06-01T12:00:00"});
    device.UseDriver();
    EXPECT_FALSE(UnlockedSinceBoot()) << "a clock set errs on the locked side";
    // Stores a good record again, so that the refusal below can only come from the two bytes that
    // replace it.
    ASSERT_TRUE(ClearLockRecord());
    device.Control({"reg", "set", kKey, "UnlockedBoot", "binary", "01 02"});
    device.UseDriver();
    EXPECT_FALSE(UnlockedSinceBoot()) << "a malformed start";
}

}  // namespace
