// The settings program asks the content browser for the unlock sound on a
// booted vga phone: its row opens KelvoC on the sounds of the program
// folder, a held row's Play is heard from KelvoC, and "Set as Lock/Unlock
// Sound", Lock writes LockSound, brings KelvoSettings back in front and
// fires its LockSound watch.
#include "tests/e2e/e2e.h"

using e2e::Phone;

namespace {

constexpr const char* kSuiteKey = "HKCU\\Software\\Holvane\\Kelvo";
constexpr const char* kSettings = "\\Program Files\\Kelvo\\KelvoSettings.exe";

class BrowserSoundPick : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(phone.Boot().size(), 2u); }
    void Step(const std::vector<std::string>& command, int ms = 1000) const
    {
        phone.Must(command);
        phone.Advance(ms);
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(BrowserSoundPick, TheUnlockSoundRowPicksALockSound)
{
    Step({"run", kSettings}, 1500);
    ASSERT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos);
    // The menu flung to its end, where its ninth entry, "Feedback", shows.
    Step({"drag", "240", "500", "240", "150", "--ms", "150"}, 3000);
    Step({"drag", "240", "500", "240", "150", "--ms", "150"}, 3000);
    Step({"tap", "200", "134", "--ms", "150"}, 500);
    // Its second row, "Unlock Sound".
    Step({"tap", "408", "272", "--ms", "150"}, 3000);
    ASSERT_NE(phone.Window("KelvoC").find("foreground"), std::string::npos) << phone.Must({"windows"});
    const shot::Image list = phone.Screenshot("sound_list");
    EXPECT_EQ(list.At(470, 400), 0xFFFFFFu) << "the sound list on white";
    // Unlock.wav, the second of the program folder's sounds, held; Play.
    Step({"tap", "240", "184", "--ms", "100"}, 500);
    Step({"tap", "240", "434"}, 100);
    const std::string sound = phone.Must({"sound"});
    EXPECT_NE(sound.find("\\Program Files\\Kelvo\\Unlock.wav (KelvoC.exe)"), std::string::npos) << sound;
    phone.Must({"trace", "clear"});
    Step({"tap", "240", "362"}, 500);  // "Set as Lock/Unlock Sound"
    Step({"tap", "92", "582"}, 2000);  // "Lock"
    EXPECT_EQ(phone.RegGet(kSuiteKey, "LockSound"), "REG_SZ \\Program Files\\Kelvo\\Unlock.wav");
    EXPECT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos) << phone.Must({"windows"});
    EXPECT_FALSE(phone.Lines("trace", {" KelvoSettings 0x8028 "}).empty()) << "its LockSound watch";
}

}  // namespace
