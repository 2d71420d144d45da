// The screen: the frame buffer in shared memory (<root>/.device/framebuffer,
// in the panel's own order), the rotation and the turned size it gives, whether the display is
// powered, and the shell's screen effects the programs ask for (full-screen
// state per window, the all-keys switch). Programs draw into the frame
// buffer through the display back ends and GDI; the viewer and screenshots
// read it. Beside it lies the window map GDI clips to (window_map.h).
// Uncovered windows are told to repaint from here.
#pragma once

#include "device/server/device.h"
#include "device/server/window_map.h"
#include "platform/framebuffer.h"

#include <map>
#include <string>
#include <vector>

namespace dev {

struct ScreenState {
    int fd = -1;
    FramebufferHeader* header = nullptr;
    size_t mappedBytes = 0;
    // The panel as the device laid it out; the header is in memory the
    // programs can write, so the device goes by these.
    uint32_t panelWidth = 0, panelHeight = 0, pitch = 0;
    std::string path;
    std::map<uint32_t, uint32_t> fullScreen;  // hwnd -> the SHFS_* flags it asked for last
    uint32_t allKeysPid = 0;                  // the program that holds all keys, 0: none
    bool barsGiveWay = false;                 // the shell's bars are under a full-screen front window
    std::map<uint32_t, uint32_t> cursors;     // pid -> the system cursor it shows
    WindowMapState map;                       // which window shows at each pixel
};

// Creates the frame buffer for the device's profile, and the window map
// beside it.
bool OpenScreen(Device& d, std::string& error);
void CloseScreen(Device& d);

// The screen as programs see it now: width and height follow the rotation.
int ScreenWidth(Device& d);
int ScreenHeight(Device& d);
int ScreenRotationDegrees(Device& d);  // 0, 90, 180, 270
bool DisplayOn(Device& d);

// Turns the screen: the memory keeps the panel's order and goes black, the
// desktop is fitted to the turned size, loses DirectDraw surfaces and sends every
// top-level window WM_SETTINGCHANGE with wParam 0x3002. False for an angle
// other than 0, 90, 180, 270.
bool RotateScreen(Device& d, int degrees);
void SetDisplayPower(Device& d, bool on);
// Whether the program holds all hardware keys (the all-keys switch).
bool AllKeysHeldBy(Device& d, uint32_t pid);
// What the shell shows now: the full-screen flags of the foreground window.
uint32_t ForegroundFullScreenFlags(Device& d);

// Tells the owners of the visible windows that intersect area (screen
// coordinates) to repaint, except the window that moved away and its
// children.
void ExposeArea(Device& d, const proto::Rect& area, uint32_t except);
// Tells the owners of a window that came into view, and of its children on
// screen, to paint them.
void ExposeWindow(Device& d, uint32_t hwnd);
// The shell's taskbar and soft-key bar give way while the front window asked
// SHFullScreen to hide the taskbar: it covers the whole screen, they are
// neither drawn nor hit. Followed when the front window or its flags change.
bool GivesWayToFullScreen(Device& d, const Window& w);
void FollowFullScreen(Device& d);
// A window's rectangle in screen coordinates (children are kept relative to
// their parent).
proto::Rect ScreenRectOf(Device& d, const Window& w);

// Control commands: rotate 0|90|180|270, display [power on|off | lose-surface],
// screenshot FILE.png; and the screen's part of `status`.
ControlAnswer RotateCommand(Device& d, const std::vector<std::string>& args, bool json);
ControlAnswer DisplayCommand(Device& d, const std::vector<std::string>& args, bool json);
ControlAnswer ScreenshotCommand(Device& d, const std::vector<std::string>& args, bool json);
// Lines for the text status, or JSON members (", \"screen\": {...}") to add
// to the status object.
std::string ScreenStatus(Device& d, bool json);

// screenshot.cpp: the screen as the user sees it now (the panel's memory
// turned into the current orientation) as an 8-bit RGB PNG, black while
// the display is off.
bool WriteScreenshot(const FramebufferHeader& header, const std::string& path, std::string& error);

}  // namespace dev
