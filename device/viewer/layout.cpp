// The viewer's window layout and the host keys it turns into hardware keys.
#include "device/viewer/viewer.h"
#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

// A window title bar and a panel take some of the display.
constexpr int kDisplayMargin = 64;

// A null host still maps its key in HardwareKeyOf; Help only skips the row, because the text of a
// row with the same vk already names that key.
struct HostKey {
    SDL_Keycode key;
    uint8_t vk;
    const char* host;  // for the help text; null: listed on another row
};

// HardwareKeyOf takes the first row whose key matches, and Help prints the rows in this order, so
// moving a row also moves its line in the help text.
const HostKey kHostKeys[] = {
    {SDLK_UP, VK_UP, "Up"},
    {SDLK_DOWN, VK_DOWN, "Down"},
    {SDLK_LEFT, VK_LEFT, "Left"},
    {SDLK_RIGHT, VK_RIGHT, "Right"},
    {SDLK_RETURN, VK_RETURN, "Enter"},
    {SDLK_KP_ENTER, VK_RETURN, nullptr},
    {SDLK_F1, VK_TSOFT1, "F1"},
    {SDLK_F2, VK_TSOFT2, "F2"},
    {SDLK_F3, VK_TTALK, "F3"},
    {SDLK_F4, VK_TEND, "F4"},
    {SDLK_F5, VK_F5, "F5"},
    {SDLK_F6, VK_TVOLUMEUP, "F6, Page Up"},
    {SDLK_PAGEUP, VK_TVOLUMEUP, nullptr},
    {SDLK_F7, VK_TVOLUMEDOWN, "F7, Page Down"},
    {SDLK_PAGEDOWN, VK_TVOLUMEDOWN, nullptr},
    {SDLK_F8, VK_TSTAR, "F8, *"},
    {SDLK_KP_MULTIPLY, VK_TSTAR, nullptr},
    {SDLK_ASTERISK, VK_TSTAR, nullptr},
    {SDLK_F9, VK_TPOUND, "F9, #"},
    {SDLK_HASH, VK_TPOUND, nullptr},
    {SDLK_F10, VK_TRECORD, "F10"},
    {SDLK_F12, VK_OFF, "F12"},
    {SDLK_HOME, VK_LWIN, "Home"},
    {SDLK_ESCAPE, VK_ESCAPE, "Escape"},
    {SDLK_BACKSPACE, VK_BACK, "Backspace"},
    {SDLK_DELETE, VK_CLEAR, "Delete"},
    {SDLK_SPACE, VK_SPACE, "Space"},
};

// Joins the name and the description from kKeyNames, or gives the name alone when there is no
// description; a key not in that table falls back to VirtualKeyName.
std::string KeyWhat(uint8_t vk)
{
    for (const KeyName& key : kKeyNames)
        if (key.vk == vk) return key.what != nullptr ? std::string(key.name) + ", " + key.what : key.name;
    return VirtualKeyName(vk);
}

}  // namespace

Layout LayoutFor(int screenWidth, int screenHeight, int displayWidth, int displayHeight)
{
    Layout layout;
    // At least one pixel per axis, since both sizes are divisors below and the upper bounds of the
    // clamp in WindowToScreen.
    layout.screenWidth = std::max(screenWidth, 1);
    layout.screenHeight = std::max(screenHeight, 1);
    double scale = std::max(layout.screenWidth, layout.screenHeight) <= 320 ? 2.0 : 1.0;
    // A display size of 0 means unknown and skips the fitting. For 480x800 on a display 768 high,
    // fitHeight is (768 - 64 - 48) / 800 = 0.82, which gives a drawn screen of 394x656. The floor
    // of 0.25 wins over the fit, so a tiny display cannot make the scale zero or negative.
    if (displayWidth > 0 && displayHeight > 0) {
        double fitWidth = static_cast<double>(displayWidth) / layout.screenWidth;
        double fitHeight = static_cast<double>(displayHeight - kDisplayMargin - kStripHeight) / layout.screenHeight;
        scale = std::max(0.25, std::min({scale, fitWidth, fitHeight}));
    }
    layout.scale = scale;
    int width = static_cast<int>(std::lround(layout.screenWidth * scale));
    int height = static_cast<int>(std::lround(layout.screenHeight * scale));
    layout.windowWidth = width;
    layout.windowHeight = height + kStripHeight;
    layout.screen = SDL_Rect{0, 0, width, height};
    for (int i = 0; i < kButtonCount; ++i) {
        // Both edges come from the full width, so the rounding remainder is spread and no gap is
        // left at the right: a width of 394 splits at 0, 131, 262 and 394.
        int left = width * i / kButtonCount, right = width * (i + 1) / kButtonCount;
        layout.buttons[i] = SDL_Rect{left + 4, height + 6, right - left - 8, kStripHeight - 12};
    }
    return layout;
}

void WindowToScreen(const Layout& layout, int windowX, int windowY, int& screenX, int& screenY)
{
    // The screen pixel under the window pixel's centre, per axis, as the
    // drawn screen was rounded to whole pixels.
    auto toScreen = [](int offset, int drawn, int size) {
        // At scale 2, window offset 5 gives 5.5 * 240 / 480 = 2.75, so pixel 2. Offsets left of or
        // above the screen come out negative and are clamped to 0 below.
        return static_cast<int>(std::floor((offset + 0.5) * size / std::max(drawn, 1)));
    };
    screenX = toScreen(windowX - layout.screen.x, layout.screen.w, layout.screenWidth);
    screenY = toScreen(windowY - layout.screen.y, layout.screen.h, layout.screenHeight);
    screenX = std::clamp(screenX, 0, layout.screenWidth - 1);
    screenY = std::clamp(screenY, 0, layout.screenHeight - 1);
}

bool OnScreen(const Layout& layout, int windowX, int windowY)
{
    SDL_Point point{windowX, windowY};
    return SDL_PointInRect(&point, &layout.screen) == SDL_TRUE;
}

Button ButtonAt(const Layout& layout, int windowX, int windowY)
{
    SDL_Point point{windowX, windowY};
    // The buttons array follows the order of the Button enum, where None is 0, so index i is the
    // value i + 1. Changing one order means changing the other, and the icons in DrawButton too.
    for (int i = 0; i < kButtonCount; ++i)
        if (SDL_PointInRect(&point, &layout.buttons[i])) return static_cast<Button>(i + 1);
    return Button::None;
}

uint8_t ButtonKey(Button button)
{
    switch (button) {
    case Button::Power: return VK_OFF;
    case Button::VolumeUp: return VK_TVOLUMEUP;
    case Button::VolumeDown: return VK_TVOLUMEDOWN;
    case Button::None: break;
    }
    // 0 stands for no key, as in HardwareKeyOf.
    return 0;
}

uint8_t HardwareKeyOf(SDL_Keycode key, uint16_t modifiers)
{
    // SDL reports Shift+8 as SDLK_8 with a modifier, so these two tests must come before the digit
    // range, which would return '8'.
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    // The star and pound keys where a US keyboard types them.
    if (shift && key == SDLK_8) return VK_TSTAR;
    if (shift && key == SDLK_3) return VK_TPOUND;
    for (const HostKey& host : kHostKeys)
        if (host.key == key) return host.vk;
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint8_t>('0' + (key - SDLK_0));
    // SDL numbers the keypad from 1 to 9 and puts 0 after 9, so 0 needs its own test; SDLK_KP_3
    // gives '1' + 2 = '3'.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint8_t>('1' + (key - SDLK_KP_1));
    if (key == SDLK_KP_0) return '0';
    // SDL letter keycodes are lower case, while the virtual key codes are the upper case letters.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint8_t>('A' + (key - SDLK_a));
    return 0;
}

std::string Help()
{
    std::string text =
        "usage: kelvo-device [--root DIR] view [--once FILE.png]\n"
        "\n"
        "Shows the phone's screen in a window, live. --once renders one frame, saves\n"
        "what the window shows as a PNG and exits. The sounds the phone plays are\n"
        "heard on the host's audio output, when it has one.\n"
        "\n"
        "  mouse on the screen    the stylus: press, drag, release\n"
        "  buttons below it       power (VK_OFF), volume up, volume down\n";
    for (const HostKey& host : kHostKeys) {
        if (host.host == nullptr) continue;
        std::string row = std::string("  ") + host.host;
        // Pads to column 25, where the descriptions of the fixed rows start; a longer row still
        // gets one space before its description.
        row.resize(std::max<size_t>(row.size() + 1, 25), ' ');
        text += row + KeyWhat(host.vk) + "\n";
    }
    text +=
        "  0-9, keypad digits     the digit keys\n"
        "  A-Z                    the letter keys\n"
        "  Shift+8, Shift+3       star, pound\n"
        "  Ctrl+Q                 close the viewer\n";
    return text;
}

}  // namespace viewer
