// The device's side of the window map (platform/windowmap.h): the shared
// file beside the frame buffer, the small id each window has in it, and the
// recompute that the window and screen code run after every change of what
// shows where. The recompute runs before the repaints of uncovered windows
// are asked for, so a window that paints on such a request already finds
// its pixels in the map.
#pragma once

#include "platform/windowmap.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dev {

struct Device;

struct WindowMapState {
    int fd = -1;
    WindowMapHeader* header = nullptr;
    size_t mappedBytes = 0;
    std::map<uint32_t, uint16_t> ids;  // hwnd -> id
    std::vector<uint16_t> freeIds;
    uint32_t nextId = 1;  // never handed out yet
};

// Creates <deviceDir>/windowmap for a panel of the frame buffer's geometry.
bool OpenWindowMap(WindowMapState& map, const std::string& deviceDir, uint32_t panelWidth, uint32_t panelHeight,
                   uint32_t pitch, std::string& error);
void CloseWindowMap(WindowMapState& map);

// Recomputes the map from the windows and the rotation now and publishes it
// under the next generation.
void UpdateWindowMap(Device& d);

}  // namespace dev
