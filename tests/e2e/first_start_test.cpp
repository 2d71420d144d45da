// The first-start boxes on a fresh boot: the service shows two in a row,
// and each is listed and on the screen in front of the shell, the second
// too, which comes up while the desktop repaints where the first one was.
#include "platform/tests/screenshot_reader.h"
#include "tests/e2e/e2e.h"

#include <cstdlib>

using e2e::Phone;

namespace {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The box's place as `windows --json` gives it.
Rect DialogRect(const Phone& phone)
{
    std::string list = phone.Must({"windows", "--json"});
    size_t at = list.find("\"class\": \"Dialog\"");
    Rect r;
    if (at == std::string::npos) return r;
    at = list.find("\"rect\": [", at);
    if (at == std::string::npos) return r;
    std::sscanf(list.c_str() + at, "\"rect\": [%d, %d, %d, %d]", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

testing::AssertionResult Near(const shot::Image& image, int x, int y, uint32_t rgb)
{
    uint32_t got = image.At(x, y);
    for (int shift : {16, 8, 0}) {
        int a = static_cast<int>(got >> shift & 0xFF), b = static_cast<int>(rgb >> shift & 0xFF);
        if (std::abs(a - b) > 8) {
            char text[80];
            std::snprintf(text, sizeof text, "at %d,%d: #%06x, not near #%06x", x, y, got, rgb);
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}

// The message box's look on the vga phone (twice the base size).
constexpr uint32_t kTitleBar = 0x181D26;
constexpr uint32_t kAccentButton = 0x4682DC;
constexpr int kMargin = 24, kButtonHeight = 60;

TEST(FirstStart, EachBoxIsListedAndShowsInFrontOfTheShell)
{
    Phone phone;
    phone.Must({"start", "--clock", "manual", "--headless"});
    phone.Idle();
    Rect previous;
    for (const char* caption : {"FREEWARE LICENSE", "DISCLAIMER"}) {
        SCOPED_TRACE(caption);
        std::string boxes = phone.Must({"dialog", "list"});
        EXPECT_NE(boxes.find(std::string("\"") + caption + "\""), std::string::npos) << boxes;
        Rect box = DialogRect(phone);
        ASSERT_GT(box.right, box.left);
        std::string file = phone.root() + "/box.png";
        phone.Must({"screenshot", file});
        shot::Image image = shot::Read(file);
        ASSERT_EQ(image.width, 480);
        // The title bar, and the OK button across the bottom in the accent
        // blue, beside its label.
        EXPECT_TRUE(Near(image, box.left + 4, box.top + 4, kTitleBar));
        int buttonTop = box.bottom - kMargin - kButtonHeight;
        EXPECT_TRUE(Near(image, box.left + kMargin + 8, buttonTop + 8, kAccentButton));
        EXPECT_TRUE(Near(image, box.right - kMargin - 8, box.bottom - kMargin - 8, kAccentButton));
        EXPECT_TRUE(Near(image, (box.left + box.right) / 2, buttonTop + 4, kAccentButton));
        // Where only the first box was, the desktop painted itself again.
        if (previous.top < box.top && previous.right > previous.left) {
            EXPECT_FALSE(Near(image, previous.left + 4, previous.top + 4, kTitleBar));
        }
        previous = box;
        phone.Must({"dialog", "press", "OK"});
        phone.Idle();
    }
    EXPECT_EQ(phone.Must({"dialog", "list"}), "");
}

}  // namespace
