// A call on a locked phone from ringing to its end: kelvo covers the phone's
// own dialog with its caller screen, the knob answers, the phone's dialog
// has the call while it lasts, and the lock screen is back after it; a call
// that rings out brings the lock screen back with one missed call.
#include "tests/e2e/e2e.h"

#include "platform/tests/screenshot_reader.h"

#include <cstdlib>
#include <sstream>

using e2e::Phone;

namespace {

constexpr const char* kSuite = "HKCU\\Software\\Holvane\\Kelvo";

// Whether the region holds bright pixels (white text on the dark screen).
bool HasBrightPixels(const shot::Image& image, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = image.At(x, y);
            if ((p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200) return true;
        }
    return false;
}

bool HasRedPixels(const shot::Image& image, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = image.At(x, y);
            if ((p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 100 && (p & 0xFF) < 100) return true;
        }
    return false;
}

class LockedCall : public testing::Test {
protected:
    void SetUp() override
    {
        phone.Boot();
        phone.Must({"reg", "set", kSuite, "CallerID", "binary", "01"});
        phone.Must({"reg", "set", kSuite, "Slide2Answer", "binary", "01"});
        phone.Restart();
        phone.Advance(3000);
        phone.Must({"power"});
        phone.Idle();
        phone.Must({"power"});
        phone.Advance(2000);
        ASSERT_NE(phone.Window("Kelvo").find(" foreground"), std::string::npos);
    }
    shot::Image Shot()
    {
        const std::string file = phone.root() + "/shot.png";
        phone.Must({"screenshot", file});
        return shot::Read(file);
    }
    std::string Windows() { return phone.Must({"windows", "--json"}); }
    Phone phone{{.standInKelvo = false}};
};

TEST_F(LockedCall, TheCallerScreenCoversThePhonesDialogAndTheKnobAnswers)
{
    phone.Must({"contact", "add", "Office", "+15551234"});
    phone.Must({"call", "incoming", "+15551234"});
    phone.Advance(1000);
    const shot::Image screen = Shot();
    // vga: the name at the top, the number under it, the answer text on the bar.
    EXPECT_TRUE(HasBrightPixels(screen, 180, 44, 300, 84)) << "\"Office\"";
    EXPECT_TRUE(HasBrightPixels(screen, 140, 100, 340, 140)) << "the number";
    EXPECT_FALSE(HasBrightPixels(screen, 0, 160, 100, 190)) << "nothing beside the lines";
    bool answerText = false;
    for (int y = 560; y < 600 && !answerText; ++y)
        for (int x = 180; x < 400 && !answerText; ++x) {
            const uint32_t p = screen.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            answerText = r > 80 && std::abs(r - g) < 16 && std::abs(g - b) < 24;
        }
    EXPECT_TRUE(answerText) << "\"slide to answer\" on the bar";
    // kelvo in front and topmost; the phone's incoming dialog hidden.
    std::istringstream windows(Windows());
    bool kelvoOnTop = false, dialogHidden = false;
    for (std::string line; std::getline(windows, line);) {
        if (line.find("\"class\": \"Kelvo\"") != std::string::npos)
            kelvoOnTop = line.find("\"foreground\": true") != std::string::npos &&
                         line.find("\"topmost\": true") != std::string::npos;
        if (line.find("\"title\": \"Phone - Incoming...\"") != std::string::npos)
            dialogHidden = line.find("\"visible\": false") != std::string::npos;
    }
    EXPECT_TRUE(kelvoOnTop);
    EXPECT_TRUE(dialogHidden);

    phone.Must({"trace", "clear"});
    phone.Must({"drag", "88", "580", "440", "580", "--ms", "300"});
    phone.Advance(1000);
    const auto sent = phone.Messages("kelvo.exe", "Tarnel2");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "0x8006 112 0 post"), sent.end()) << "WM_PhoneKey 0x70";
    EXPECT_NE(phone.Must({"call", "status"}).find(" connected "), std::string::npos);
    EXPECT_NE(phone.Lines("windows", {"HHTaskBar"}).front().find("-1,-1--1,-1"), std::string::npos)
        << "the taskbar stays away";

    phone.Must({"trace", "clear"});
    phone.Must({"call", "end"});
    phone.Advance(1000);
    bool lastCall = false;
    for (const std::string& line : phone.Lines("trace", {" Kelvo 0x8025 "})) lastCall = !line.empty();
    EXPECT_TRUE(lastCall) << "WM_UpdateLastCall";
    EXPECT_NE(phone.Window("Kelvo").find(" foreground"), std::string::npos);

    phone.Must({"trace", "clear"});
    phone.Must({"call", "incoming", "+15550000"});
    phone.Advance(1000);
    phone.Must({"call", "end"});
    phone.Advance(1000);
    EXPECT_EQ(phone.Lines("trace", {" Kelvo 0x8008 1 "}).size(), 1u) << "WM_EndCaller 1";
    EXPECT_NE(phone.Window("Kelvo").find(" foreground"), std::string::npos);
    EXPECT_EQ(phone.RegGet("HKCU\\System\\State\\Phone", "Missed Call Count"), "REG_DWORD 1");
    phone.Advance(1000);
    EXPECT_TRUE(HasRedPixels(Shot(), 420, 465, 476, 520)) << "the missed-call icon with its 1";
}

}  // namespace
