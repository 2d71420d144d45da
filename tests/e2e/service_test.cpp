// The service on a booted phone: started from the start-up list, its
// defaults, kelvo started hidden, the relays, the refresh that restarts
// kelvo, and the command-line switches and second copies as real programs.
#include "tests/e2e/e2e.h"

#include <algorithm>
#include <filesystem>

using e2e::Phone;

namespace {

constexpr const char* kSuite = "HKCU\\Software\\Holvane\\Kelvo";
constexpr const char* kService = "\\Program Files\\Kelvo\\Tarnel2.exe";

// Matches a whole trace line, whatever its position, so a test using it allows other messages
// around the one it looks for. Tests that compare the full list allow neither extra messages nor
// another order.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A booted phone whose service runs with kelvo started hidden.
class BootedPhone : public ::testing::Test {
protected:
    // The fatal assertions here keep a test's body from running when the first boot did not show
    // both boxes in this order or left no service window.
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot(), (std::vector<std::string>{"FREEWARE LICENSE", "DISCLAIMER"}));
        ASSERT_NE(phone.Window("Tarnel2"), "");
    }
    Phone phone;
};

TEST_F(BootedPhone, ServiceWritesTheDefaultsAndStartsKelvoHidden)
{
    EXPECT_EQ(phone.RegGet(kSuite, "AutoStart"), "REG_BINARY 01");
    EXPECT_EQ(phone.RegGet(kSuite, "ClockPath"), "REG_SZ clock\\");
    EXPECT_EQ(phone.RegGet(kSuite, "DigitalBattery"), "REG_BINARY 00");
    // Unlike the values above, this one is not written as a default, so it must stay absent.
    EXPECT_EQ(phone.RegGet(kSuite, "DebugOn"), "absent");
    std::string service = phone.Window("Tarnel2");
    EXPECT_NE(service.find("Tarnel2.exe hidden"), std::string::npos) << service;
    std::string kelvo = phone.Window("Kelvo");
    EXPECT_NE(kelvo.find("kelvo.exe hidden"), std::string::npos) << kelvo;
    // The filter includes the quoted switch, so the count of one shows both that a single kelvo
    // runs and that it was started with -hide.
    EXPECT_EQ(phone.Lines("ps", {"kelvo.exe \"-hide\""}).size(), 1u);
}

// The device's three messages carry the raw values, and the service passes on 60 and 1 unchanged
// but turns the system value 16 (0x10) into 5. It then posts 0x8056, which has no counterpart
// among the device's messages. Both lists are compared whole, so order counts.
TEST_F(BootedPhone, WatchedStateChangesAreRelayedToKelvo)
{
    phone.Must({"trace", "clear"});
    phone.Must({"reg", "set", "HKLM\\System\\State\\Phone", "Signal Strength Raw", "dword", "60"});
    phone.Must({"reg", "set", "HKLM\\System\\State\\Phone", "Cellular System Connected", "dword", "0x10"});
    phone.Must({"reg", "set", "HKCU\\System\\State\\Phone", "Missed Call Count", "dword", "1"});
    phone.Idle();
    EXPECT_EQ(phone.Messages("device", "Tarnel2"),
              (std::vector<std::string>{"0x800A 60 0 post", "0x8042 16 0 post", "0x800B 1 0 post"}));
    EXPECT_EQ(phone.Messages("Tarnel2.exe", "Kelvo"),
              (std::vector<std::string>{"0x800A 60 0 post", "0x8042 5 0 post", "0x800B 1 0 post", "0x8056 0 0 post"}));
}

TEST_F(BootedPhone, RefreshSettingClosesKelvoAndStartsItAgain)
{
    // kelvo is started at most once a second.
    phone.Advance(1000);
    // A dword where the default is a single binary byte, so the check after the refresh can tell a
    // rewritten value from one left alone.
    phone.Must({"reg", "set", kSuite, "OffLCD", "dword", "9"});
    phone.Must({"trace", "clear"});
    phone.Must({"run", "\\Windows\\e2epeer.exe", "post", "Tarnel2", "0x802B"});
    phone.Idle();
    // 0x0010 is WM_CLOSE. It is sent, not posted, so the service waits until kelvo has handled it.
    EXPECT_TRUE(Has(phone.Messages("Tarnel2.exe", "Kelvo"), "0x0010 0 0 send"));
    EXPECT_EQ(phone.Window("Kelvo"), "");
    // The reload put the one-byte default back.
    EXPECT_EQ(phone.RegGet(kSuite, "OffLCD"), "REG_BINARY 11");
    // The window must still be gone after Idle, so the restart needs the clock moved on before it
    // can be seen.
    phone.Advance(800);
    std::string kelvo = phone.Window("Kelvo");
    EXPECT_NE(kelvo.find("kelvo.exe hidden"), std::string::npos) << kelvo;
    EXPECT_EQ(phone.Lines("ps", {"kelvo.exe \"-hide\""}).size(), 1u);
}

TEST_F(BootedPhone, SecondCopyClosesTheSuiteAfterItsBox)
{
    phone.Must({"run", kService});
    phone.Idle();
    std::string boxes = phone.Must({"dialog", "list"});
    EXPECT_NE(boxes.find("\"Tarnel2 Message\" \"Tarnel2 & Kelvo are closing...\""), std::string::npos) << boxes;
    // kelvo is already closed while the box is still up; the service itself is checked only after
    // the box has gone.
    EXPECT_EQ(phone.Window("Kelvo"), "");
    phone.Advance(2000);
    EXPECT_EQ(phone.Must({"dialog", "list"}), "");
    EXPECT_EQ(phone.Window("Tarnel2"), "");
    // The filter fits both copies, so an empty list means the first service and the second copy
    // have both ended.
    EXPECT_TRUE(phone.Lines("ps", {"Tarnel2.exe"}).empty());
}

TEST_F(BootedPhone, SecondCopyWithShowIsASecondCopyAllTheSame)
{
    phone.Must({"run", kService, "-show"});
    phone.Idle();
    EXPECT_NE(phone.Must({"dialog", "list"}).find("Tarnel2 Message"), std::string::npos);
}

// The switch is accepted in capitals and with extra characters after it. No time is advanced, so
// the closing may not depend on a delay.
TEST_F(BootedPhone, NoMessageSwitchClosesTheSuiteAtOnce)
{
    phone.Must({"run", kService, "-NOMSGxyz"});
    phone.Idle();
    EXPECT_EQ(phone.Must({"dialog", "list"}), "");
    EXPECT_EQ(phone.Window("Tarnel2"), "");
    EXPECT_EQ(phone.Window("Kelvo"), "");
}

TEST_F(BootedPhone, PasswordSwitchAsksKelvoForThePin)
{
    phone.Must({"trace", "clear"});
    phone.Must({"run", kService, "-Password"});
    phone.Idle();
    // The one message is the whole list, and the service's window is still there afterwards: with
    // this switch a second copy does not close the suite.
    EXPECT_EQ(phone.Messages("Tarnel2.exe", "Kelvo"), (std::vector<std::string>{"0x8052 0 0 post"}));
    EXPECT_NE(phone.Window("Tarnel2"), "");
}

TEST_F(BootedPhone, ResetZeroesTheUnreadCountersAndTheServiceRelaysThem)
{
    phone.Must({"reg", "set", "HKCU\\System\\State\\Messages\\SMS\\Unread", "Count", "dword", "5"});
    phone.Must({"reg", "set", "HKCU\\System\\State\\Messages\\VMail\\Total\\Unread", "Count", "dword", "2"});
    // Lets the relays of 5 and 2 finish before the trace is cleared, so the messages checked below
    // come from the reset.
    phone.Idle();
    phone.Must({"trace", "clear"});
    phone.Must({"run", kService, "-RESET"});
    phone.Idle();
    // Only two of these counters were given a value above. The others must read as a dword 0 too,
    // not as absent, and SMS is checked under both HKLM and HKCU.
    for (const char* key :
         {"HKCU\\System\\State\\Messages\\VMail\\Total\\Unread", "HKLM\\System\\State\\Messages\\SMS\\Unread",
          "HKCU\\System\\State\\Messages\\SMS\\Unread", "HKCU\\System\\State\\Messages\\MMS\\Unread",
          "HKCU\\System\\State\\Messages\\TotalEmail\\Unread"}) {
        EXPECT_EQ(phone.RegGet(key, "Count"), "REG_DWORD 0") << key;
    }
    std::vector<std::string> relayed = phone.Messages("Tarnel2.exe", "Kelvo");
    EXPECT_TRUE(Has(relayed, "0x800C 0 0 post"));
    EXPECT_TRUE(Has(relayed, "0x800E 0 0 post"));
    EXPECT_NE(phone.Window("Tarnel2"), "");
}

TEST_F(BootedPhone, SlideSwitchBringsKelvoToTheFront)
{
    phone.Must({"run", kService, "-slide"});
    phone.Idle();
    std::string kelvo = phone.Window("Kelvo");
    EXPECT_NE(kelvo.find("visible"), std::string::npos) << kelvo;
    EXPECT_NE(kelvo.find("foreground"), std::string::npos) << kelvo;
}

TEST(ServiceAtBoot, WithoutKelvoTheServiceEndsAfterWritingItsDefaults)
{
    // With a built kelvo.exe the service would have a program to start, and the case tested here
    // could not arise.
    if (std::filesystem::exists(e2e::Bin("kelvo.exe"))) GTEST_SKIP() << "the lock screen is built";
    Phone phone({.standInKelvo = false});
    EXPECT_EQ(phone.Boot().size(), 2u);
    EXPECT_EQ(phone.RegGet(kSuite, "AutoStart"), "REG_BINARY 01");
    EXPECT_EQ(phone.Window("Tarnel2"), "");
    EXPECT_TRUE(phone.Lines("ps", {"Tarnel2.exe"}).empty());
}

TEST(ServiceAtBoot, SecondBootShowsNoBoxesAndKeepsUserValues)
{
    Phone phone;
    phone.Boot();
    // 00 differs from the default 01 written at the first boot, so a second boot that wrote its
    // defaults over existing values would be noticed.
    phone.Must({"reg", "set", kSuite, "AutoStart", "binary", "00"});
    phone.Must({"stop"});
    // The same Phone is booted again, so its registry carries over, and the list that held two
    // boxes at the first boot must now be empty.
    EXPECT_TRUE(phone.Boot().empty());
    EXPECT_EQ(phone.RegGet(kSuite, "AutoStart"), "REG_BINARY 00");
    EXPECT_NE(phone.Window("Tarnel2"), "");
}

}  // namespace
