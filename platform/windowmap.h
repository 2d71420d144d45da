// The window map: beside the frame buffer (<root>/.device/windowmap) the
// device keeps, for every panel pixel, the small id of the window that shows
// there, in the panel's own memory order like the frame buffer (the same
// pitch, two bytes a pixel, so a ScreenView's byte offsets fit both), and a
// table that tells each id's window. The device rewrites it whenever a window
// is shown, hidden, moved, resized, restacked, created or destroyed, or the
// screen turns; GDI lets a window's device context write only the pixels the
// map gives to that window (or to its children). Programs map it read-only.
//
// There are two copies. The device writes the one not in use, then bumps the
// generation, whose low bit names the copy to read: a reader that took the
// generation before a change keeps a whole, consistent copy until the next.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline constexpr uint32_t kWindowMapMaxIds = 65535;  // windows at once; id 0 is no window
inline constexpr const char* kWindowMapName = "windowmap";

struct WindowMapEntry {
    static constexpr uint16_t kClipChildren = 1;  // the window has WS_CLIPCHILDREN
    uint32_t hwnd;                                // 0: the id is free
    uint16_t parent;                              // the parent's id, 0 for a top-level window
    uint16_t flags;
    uint32_t pixels;                   // how many pixels of the map are this window's
    int32_t left, top, right, bottom;  // the window on the turned screen
};

struct WindowMapCopy {
    uint32_t rotation;   // of the screen this copy was made for
    uint32_t highestId;  // entries above it are free
    WindowMapEntry entries[kWindowMapMaxIds + 1];
};

struct WindowMapHeader {
    static constexpr uint64_t kMagic = 0x4B454C564F574D31ull;  // "KELVOWM1"
    static constexpr uint32_t kCopiesOffset = 4096;
    uint64_t magic;
    uint32_t width;  // the panel's, as in the frame buffer's header
    uint32_t height;
    uint32_t pitch;
    uint32_t copyBytes;  // one copy: its WindowMapCopy, then the pixel ids
    std::atomic<uint32_t> generation;
};

inline size_t WindowMapCopyBytes(uint32_t height, uint32_t pitch)
{
    size_t bytes = sizeof(WindowMapCopy) + static_cast<size_t>(height) * pitch;
    return (bytes + 4095) / 4096 * 4096;
}

inline size_t WindowMapFileBytes(const WindowMapHeader& header)
{
    return WindowMapHeader::kCopiesOffset + 2 * static_cast<size_t>(header.copyBytes);
}

// The copy a generation names.
inline const WindowMapCopy* WindowMapCopyOf(const WindowMapHeader* header, uint32_t generation)
{
    return reinterpret_cast<const WindowMapCopy*>(reinterpret_cast<const uint8_t*>(header) +
                                                  WindowMapHeader::kCopiesOffset +
                                                  (generation & 1) * static_cast<size_t>(header->copyBytes));
}
inline WindowMapCopy* WindowMapCopyOf(WindowMapHeader* header, uint32_t generation)
{
    return const_cast<WindowMapCopy*>(WindowMapCopyOf(static_cast<const WindowMapHeader*>(header), generation));
}

// A copy's pixel ids, at panel (0, 0).
inline const uint8_t* WindowMapIds(const WindowMapCopy* copy) { return reinterpret_cast<const uint8_t*>(copy + 1); }
inline uint8_t* WindowMapIds(WindowMapCopy* copy) { return reinterpret_cast<uint8_t*>(copy + 1); }

inline uint16_t WindowMapIdAt(const uint8_t* at)
{
    uint16_t id;
    std::memcpy(&id, at, sizeof id);
    return id;
}

// The map of the device whose frame buffer file is given.
inline std::string WindowMapPathBeside(const std::string& framebufferFile)
{
    size_t slash = framebufferFile.rfind('/');
    return (slash == std::string::npos ? std::string() : framebufferFile.substr(0, slash + 1)) + kWindowMapName;
}
