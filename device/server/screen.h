// The screen: the frame buffer in shared memory (<root>/.device/framebuffer),
// its size in the current orientation, the rotation, and whether the display
// is powered. Programs draw into it through the display back ends and GDI;
// the viewer and screenshots read it.
#pragma once

#include "platform/framebuffer.h"

#include <string>

namespace dev {

struct Device;

struct ScreenState {
    int fd = -1;
    FramebufferHeader* header = nullptr;
    size_t mappedBytes = 0;
    std::string path;
};

// Creates the frame buffer for the device's profile.
bool OpenScreen(Device& d, std::string& error);
void CloseScreen(Device& d);

// The screen as programs see it now: width and height follow the rotation.
int ScreenWidth(Device& d);
int ScreenHeight(Device& d);
int ScreenRotationDegrees(Device& d);   // 0, 90, 180, 270
bool DisplayOn(Device& d);

}  // namespace dev
