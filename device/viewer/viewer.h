// The viewer: `kelvo-device view` shows the phone's screen live in an SDL2
// window, scaled to fit the host's display (a qvga screen doubled), dark
// while the display is off, with a strip of buttons for power and volume
// below it. The mouse is the stylus and the keyboard the hardware keys; both
// go to the device as a stream on a control connection. It reads the frame
// buffer from <root>/.device/framebuffer, mapped read-only, and plays the
// phone's sounds on the host (audio.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

enum class Button { None, Power, VolumeUp, VolumeDown };
constexpr int kButtonCount = 3;
constexpr int kStripHeight = 48;  // window pixels, whatever the scale

// Where the screen and the buttons are in the window.
struct Layout {
    int screenWidth = 0, screenHeight = 0;  // the device's, as the user sees it now
    double scale = 1;
    int windowWidth = 0, windowHeight = 0;
    SDL_Rect screen{};
    SDL_Rect buttons[kButtonCount]{};  // power, volume up, volume down
};

// A screen shown at scale 1 (2 for a qvga one), smaller when it does not
// fit the display's usable area with the strip below it.
Layout LayoutFor(int screenWidth, int screenHeight, int displayWidth, int displayHeight);
// The screen point under a window point, clamped to the screen (the pen
// keeps moving along the edge when the mouse leaves it).
void WindowToScreen(const Layout& layout, int windowX, int windowY, int& screenX, int& screenY);
bool OnScreen(const Layout& layout, int windowX, int windowY);
Button ButtonAt(const Layout& layout, int windowX, int windowY);
uint8_t ButtonKey(Button button);

// The hardware key a host key stands for; 0 for none.
uint8_t HardwareKeyOf(SDL_Keycode key, uint16_t modifiers);

// The help text of `view`, the key map included.
std::string Help();

// Runs the viewer of the device at root; args are the words after "view".
// Returns the process exit code.
int RunViewer(const std::string& root, const std::vector<std::string>& args);

// png_file.cpp: writes 8-bit RGB rows (3 bytes a pixel) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error);

}  // namespace viewer
