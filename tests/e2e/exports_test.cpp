// The service's exports and sleep timer on a booted phone: a new SMS while
// locked is written into the suite key and previewed on the lock screen, a
// new task is written into the suite key, and a sleep time stops the music
// and powers the phone off at its time.
#include "tests/e2e/e2e.h"

#include <algorithm>

using e2e::Phone;

namespace {

constexpr const char* kSmsKey = "HKCU\\Software\\Holvane\\Kelvo\\SMS";
constexpr const char* kTasksKey = "HKCU\\Software\\Holvane\\Kelvo\\Tasks";
constexpr const char* kPeer = "\\Windows\\e2epeer.exe";

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Where the first line comes before the second; npos when either is missing.
size_t Index(const std::vector<std::string>& lines, const std::string& line)
{
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? std::string::npos : static_cast<size_t>(it - lines.begin());
}

class Exports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        Option("DpadOn", "01");
        Option("OffLCD", "00");
        Option("LockNotification", "01");
        Option("ShowSMSPreview", "01");
        phone.Must({"run", kPeer, "post", "Tarnel2", "0x802B"});
        phone.Advance(2000);
        phone.Must({"power"});
        phone.Idle();
        phone.Must({"power"});
        phone.Advance(2000);
        ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    }
    void Option(const std::string& name, const std::string& hex) const
    {
        phone.Must({"reg", "set", e2e::kSuiteKey, name, "binary", hex});
    }
    Phone phone{{.standInKelvo = false}};
};

TEST_F(Exports, NewSmsAndTaskWhileLockedAreExportedAndTheSleepTimerPowersOff)
{
    phone.Must({"trace", "clear"});
    phone.Must({"sms", "Home", "Lunch at 1?"});
    phone.Advance(1000);
    EXPECT_EQ(phone.RegGet(kSmsKey, "Sender"), "REG_SZ Home");
    EXPECT_EQ(phone.RegGet(kSmsKey, "Subject"), "REG_SZ Lunch at 1?");
    const std::string time = phone.RegGet(kSmsKey, "Time");
    EXPECT_EQ(time.size(), std::string("REG_BINARY ").size() + 8 * 3 - 1) << time;
    const std::vector<std::string> toKelvo = phone.Messages("Tarnel2.exe", "Kelvo");
    const size_t shown = Index(toKelvo, "0x8054 0 0 post"), count = Index(toKelvo, "0x800C 1 0 post");
    EXPECT_NE(shown, std::string::npos) << "WM_ShowMessage for an SMS";
    EXPECT_NE(count, std::string::npos) << "the SMS count";
    EXPECT_LT(shown, count);

    phone.Must({"task", "add", "Call back", "--due", "2026-01-06T09:00:00", "--importance", "high"});
    phone.Advance(1000);
    EXPECT_EQ(phone.RegGet(kTasksKey, "TaskCount"), "REG_DWORD 1");
    EXPECT_EQ(phone.RegGet(std::string(kTasksKey) + "\\1", "Subject"), "REG_SZ Call back");
    EXPECT_EQ(phone.RegGet(std::string(kTasksKey) + "\\1", "Importance"), "REG_DWORD 2");

    // Unlocked by the slider, the music plays and a sleep time ten minutes on.
    phone.Must({"key", "VK_RIGHT", "--hold", "1000"});
    phone.Advance(2000);
    ASSERT_NE(phone.Window("Kelvo").find("hidden"), std::string::npos) << phone.Window("Kelvo");
    phone.Must({"run", "\\Program Files\\Tunara\\tunara.exe"});
    phone.Advance(1000);
    phone.Must({"music", "play", "Song A"});
    phone.Advance(1000);
    phone.Must({"reg", "set", e2e::kSuiteKey, "SleepTimer", "binary", phone.LocalTimeAhead(600)});
    phone.Must({"run", kPeer, "post", "Tarnel2", "0x8061"});
    phone.Advance(1000);
    EXPECT_NE(phone.Must({"schedule", "list"}).find("\"\\\\.\\Notifications\\NamedEvents\\Tarnel2Notify\""),
              std::string::npos)
        << phone.Must({"schedule", "list"});

    phone.Must({"trace", "clear"});
    phone.Advance(603000);
    const std::vector<std::string> toPlayer = phone.Messages("Tarnel2.exe", "Tunara");
    EXPECT_TRUE(Has(toPlayer, "0x0111 301 0 post") || Has(toPlayer, "0x0111 301 0 send")) << "WM_COMMAND 301";
    EXPECT_TRUE(Has(toPlayer, "0x0010 0 0 post") || Has(toPlayer, "0x0010 0 0 send")) << "WM_CLOSE";
    EXPECT_TRUE(Has(phone.Messages("Tarnel2.exe", "Kelvo"), "0x8005 0 0 post")) << "WM_PowerOff";
    EXPECT_NE(phone.Must({"status"}).find("power suspend since"), std::string::npos) << phone.Must({"status"});
}

}  // namespace
