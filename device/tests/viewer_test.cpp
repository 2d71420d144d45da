// The viewer: its layout and key map, and what its window shows of a phone
// whose frame buffer holds a known picture, on an X server of its own
// (Xvfb; the tests that need one are skipped without it).
#include "device/viewer/viewer.h"
#include "platform/framebuffer.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <png.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- layout and keys --------------------------------------------------------

struct LayoutCase {
    const char* name;
    int screenWidth, screenHeight, displayWidth, displayHeight;
    double scale;
};

// A small screen is doubled where that fits. Otherwise the height decides: 64 pixels and the strip
// come off the display's height, and the rest is divided by the phone's. VGA stays at 1, since
// doubled it would be 1280 high on a 1080 display.
const LayoutCase kLayouts[] = {
    {"QvgaDoubled", 240, 320, 1024, 768, 2.0},
    {"QvgaLandscapeDoubled", 320, 240, 1024, 768, 2.0},
    {"VgaAsItIs", 480, 640, 1920, 1080, 1.0},
    {"WvgaShrunkToFit", 480, 800, 1024, 768, (768.0 - 64 - viewer::kStripHeight) / 800},
    {"QvgaOnASmallDisplay", 240, 320, 800, 480, (480.0 - 64 - viewer::kStripHeight) / 320},
};

class ViewerLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ViewerLayout, ScreenFitsTheDisplayWithTheStripBelow)
{
    const LayoutCase& c = GetParam();
    viewer::Layout layout = viewer::LayoutFor(c.screenWidth, c.screenHeight, c.displayWidth, c.displayHeight);
    EXPECT_DOUBLE_EQ(layout.scale, c.scale);
    EXPECT_LE(layout.windowWidth, c.displayWidth);
    EXPECT_LE(layout.windowHeight, c.displayHeight);
    EXPECT_EQ(layout.windowHeight, layout.screen.h + viewer::kStripHeight);
    // The corners of the window's screen are the corners of the phone's.
    int x = -1, y = -1;
    viewer::WindowToScreen(layout, 0, 0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Doubled QVGA maps window pixel 479 back to column 239; rounding up would give 240, which the
    // phone doesn't have.
    viewer::WindowToScreen(layout, layout.screen.w - 1, layout.screen.h - 1, x, y);
    EXPECT_EQ(x, c.screenWidth - 1);
    EXPECT_EQ(y, c.screenHeight - 1);
    // Past the edges the pen stays on the screen.
    viewer::WindowToScreen(layout, -50, layout.windowHeight + 50, x, y);
    // Each axis is held on its own: 50 left of the window gives column 0, and 50 below it, past
    // the strip, gives the last row.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, c.screenHeight - 1);
    // The buttons sit side by side in the strip.
    const SDL_Rect& volumeUp = layout.buttons[1];
    EXPECT_EQ(viewer::ButtonAt(layout, volumeUp.x + 1, volumeUp.y + 1), viewer::Button::VolumeUp);
    EXPECT_EQ(viewer::ButtonAt(layout, 1, 1), viewer::Button::None);
    // The spot that hits the button must not count as screen too, or a click on a button would
    // also be taken for the pen.
    EXPECT_FALSE(viewer::OnScreen(layout, volumeUp.x + 1, volumeUp.y + 1));
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerKeys, HostKeysAreTheHardwareKeys)
{
    // The modifiers matter for the digits: 8 and 3 become star and pound with Shift, tried with
    // the left one and the right one, and 8 alone stays a digit. Letters give their capital's
    // code, and a key with no counterpart gives 0.
    const struct {
        SDL_Keycode key;
        uint16_t modifiers;
        uint8_t vk;
    } cases[] = {
        {SDLK_UP, 0, VK_UP},
        {SDLK_RETURN, 0, VK_RETURN},
        {SDLK_F1, 0, VK_TSOFT1},
        {SDLK_F2, 0, VK_TSOFT2},
        {SDLK_F3, 0, VK_TTALK},
        {SDLK_F4, 0, VK_TEND},
        {SDLK_PAGEUP, 0, VK_TVOLUMEUP},
        {SDLK_F7, 0, VK_TVOLUMEDOWN},
        {SDLK_F12, 0, VK_OFF},
        {SDLK_8, KMOD_LSHIFT, VK_TSTAR},
        {SDLK_3, KMOD_RSHIFT, VK_TPOUND},
        {SDLK_KP_MULTIPLY, 0, VK_TSTAR},
        {SDLK_8, 0, '8'},
        {SDLK_KP_0, 0, '0'},
        {SDLK_q, 0, 'Q'},
        {SDLK_HOME, 0, VK_LWIN},
        {SDLK_ESCAPE, 0, VK_ESCAPE},
        {SDLK_LCTRL, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(viewer::HardwareKeyOf(c.key, c.modifiers), c.vk) << SDL_GetKeyName(c.key);
    EXPECT_EQ(viewer::ButtonKey(viewer::Button::Power), VK_OFF);
    EXPECT_EQ(viewer::ButtonKey(viewer::Button::VolumeDown), VK_TVOLUMEDOWN);
    std::string help = viewer::Help();
    for (const char* named : {"VK_TSOFT1", "VK_TEND", "VK_TVOLUMEUP", "VK_OFF", "VK_TSTAR", "VK_TPOUND", "VK_LWIN"})
        EXPECT_NE(help.find(named), std::string::npos) << named;
}

// ---- the window under Xvfb ------------------------------------------------------

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    // Letting start equal the size, and taking the size as the end when no colon is left, gets the
    // last entry tried too. For /usr/bin:/bin, 13 characters, start goes 0, 9, 14 and the loop
    // ends.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        if (::access((rest.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Gives 0xRRGGBB. The rows are packed, 3 bytes a pixel, and nothing checks the range, so
    // callers have to stay inside the picture.
    uint32_t At(int x, int y) const
    {
        const uint8_t* p =
            rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
};

// 565 colours widen to 8 bits a little differently from renderer to
// renderer.
::testing::AssertionResult Near(uint32_t seen, uint32_t expected)
{
    // Compares channel by channel, so that a small difference in red doesn't count as a huge one
    // in the whole number. 0xFB passes for 0xFF, 0xFA does not.
    for (int shift : {0, 8, 16}) {
        int a = static_cast<int>(seen >> shift & 0xFF), b = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - b) > 4)
            return ::testing::AssertionFailure() << std::hex << "0x" << seen << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

bool ReadPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 means rows without padding, as Picture::At expects.
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

// SetUp starts Xvfb, then the device in a temporary root, and last maps the frame buffer, so a
// test paints straight into the device's memory and View brings back what the window made of it.
// This can't move to a constructor: the ASSERT and skip macros return from the function they stand
// in.
class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        // Xvfb picks a free display and tells its number once it is ready.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        xvfb_ = ::fork();
        ASSERT_GE(xvfb_, 0);
        // The child only becomes Xvfb. Its output goes to /dev/null, while the pipe's write end
        // stays open across the exec for the display number.
        if (xvfb_ == 0) {
            ::close(ready[0]);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            // Reached only if the exec fails. _exit skips the exit handlers copied from the test
            // process, and the closing pipe ends the parent's read with 0 bytes.
            _exit(127);
        }
        ::close(ready[1]);
        char number[16] = {};
        ssize_t n = ::read(ready[0], number, sizeof number - 1);
        ::close(ready[0]);
        ASSERT_GT(n, 0) << "Xvfb did not start";
        // Drops a trailing newline: 99 and a newline are 3 bytes read and become :99.
        display_ = ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n' ? 1 : 0)));

        char pattern[] = "/tmp/kelvo-view.XXXXXX";
        root_ = mkdtemp(pattern);
        ASSERT_EQ(Cli("start --clock manual --profile qvga"), 0);
        ASSERT_EQ(Cli("idle"), 0);
        int fd = ::open((root_ + "/.device/framebuffer").c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ::fstat(fd, &st);
        mapped_ = static_cast<size_t>(st.st_size);
        // Shared, so that what a test paints is seen by the other processes that map the file; the
        // mapping outlives the descriptor closed next.
        void* memory = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(memory, MAP_FAILED);
        header_ = static_cast<FramebufferHeader*>(memory);
    }
    // Runs after a skipped or failed SetUp as well, so each step checks that its part was made.
    // The device is stopped before its root is deleted, and waitpid reaps the X server so that no
    // zombie stays behind.
    void TearDown() override
    {
        if (header_ != nullptr) ::munmap(header_, mapped_);
        if (!root_.empty()) {
            Cli("stop");
            std::system(("rm -rf " + root_).c_str());
        }
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGTERM);
            ::waitpid(xvfb_, nullptr, 0);
        }
    }

    // environment goes in front of the command as shell assignments and needs its own trailing
    // space, as View gives it after DISPLAY. Returns the exit code, or -1 if the shell didn't exit
    // normally.
    int Cli(const std::string& words, const std::string& environment = "")
    {
        std::string command = environment + std::string(KELVO_BUILD_BIN) + "/kelvo-device --root '" + root_ + "' " +
                              words + " >/dev/null 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Four bands of 565 colours down the panel: red, green, blue, white
    // from its left edge.
    void PaintBands()
    {
        const uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
        uint8_t* pixels = FramebufferPixels(header_);
        for (uint32_t y = 0; y < header_->height; ++y) {
            // pitch counts bytes, so the row is found before the cast to 16-bit pixels.
            auto* row = reinterpret_cast<uint16_t*>(pixels + y * header_->pitch);
            // With 240 columns each band is 60 wide: column 59 gives 236 / 240 = 0, red, and
            // column 60 gives 1, green.
            for (uint32_t x = 0; x < header_->width; ++x) row[x] = colours[x * 4 / header_->width];
        }
    }

    bool View(Picture& picture)
    {
        std::string file = root_ + "/view.png";
        return Cli("view --once '" + file + "'", "DISPLAY=" + display_ + " ") == 0 && ReadPng(file, picture);
    }

    pid_t xvfb_ = -1;
    std::string display_;
    std::string root_;
    FramebufferHeader* header_ = nullptr;
    size_t mapped_ = 0;
};

TEST_F(ViewerWindow, ShowsTheScreenDoubledWithTheButtonsBelow)
{
    PaintBands();
    Picture picture;
    ASSERT_TRUE(View(picture));
    ASSERT_EQ(picture.width, 480);
    ASSERT_EQ(picture.height, 640 + viewer::kStripHeight);
    // Screen pixel (x, y) covers window pixels (2x, 2y) to (2x+1, 2y+1).
    EXPECT_TRUE(Near(picture.At(2 * 10, 2 * 5), 0xFF0000u));
    EXPECT_TRUE(Near(picture.At(2 * 59 + 1, 2 * 319 + 1), 0xFF0000u));
    EXPECT_TRUE(Near(picture.At(2 * 60, 2 * 100), 0x00FF00u));
    EXPECT_TRUE(Near(picture.At(2 * 150, 2 * 200), 0x0000FFu));
    EXPECT_TRUE(Near(picture.At(2 * 239 + 1, 0), 0xFFFFFFu));
    // The strip is neither the screen's colours nor black.
    uint32_t strip = picture.At(5, 640 + viewer::kStripHeight / 2);
    EXPECT_NE(strip, 0xFFFFFFu);
    EXPECT_NE(strip, 0u);
}

TEST_F(ViewerWindow, DarkWhileTheDisplayIsOff)
{
    PaintBands();
    // The bands stay in the buffer, so black can come only from the viewer heeding this flag.
    header_->displayOn.store(0);
    Picture picture;
    ASSERT_TRUE(View(picture));
    for (int x = 0; x < 480; x += 37)
        for (int y = 0; y < 640; y += 41) ASSERT_EQ(picture.At(x, y), 0u) << x << "," << y;
}

TEST_F(ViewerWindow, FollowsATurnedScreen)
{
    ASSERT_EQ(Cli("rotate 90"), 0);
    ASSERT_EQ(Cli("idle"), 0);  // the shell has repainted for the turn
    // The panel's columns are the turned screen's rows, its left edge on top.
    PaintBands();
    Picture picture;
    ASSERT_TRUE(View(picture));
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480 + viewer::kStripHeight);
    // The bands now lie as 60 rows each across the full width: rows 10, 100, 150 and 239 fall in
    // red, green, blue and white, whatever the column.
    EXPECT_TRUE(Near(picture.At(2 * 100, 2 * 10), 0xFF0000u));
    EXPECT_TRUE(Near(picture.At(2 * 300, 2 * 100), 0x00FF00u));
    EXPECT_TRUE(Near(picture.At(2 * 5, 2 * 150), 0x0000FFu));
    EXPECT_TRUE(Near(picture.At(2 * 319, 2 * 239), 0xFFFFFFu));
}

TEST_F(ViewerWindow, RefusesARootWithoutADevice)
{
    std::string other = root_ + "-none";
    std::string command = "DISPLAY=" + display_ + " " + std::string(KELVO_BUILD_BIN) + "/kelvo-device --root '" +
                          other + "' view --once /dev/null >/dev/null 2>&1";
    int status = std::system(command.c_str());
    EXPECT_NE(WEXITSTATUS(status), 0);
}

}  // namespace
