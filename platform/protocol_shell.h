// The shell's change notifications' part of the protocol (kinds 280..289):
// a window registers for the renames, creations and deletions in a folder
// of the device's root, and the device delivers each event to the window's
// thread as a record, which the program turns into WM_FILECHANGEINFO.
// Part of platform/protocol.h, which declares its kinds; include that.
#pragma once

#include <cstdint>
#include <string>

namespace proto {

// One registration a window: a second one replaces the first. Fails with
// ERROR_PATH_NOT_FOUND for a folder that does not exist.
struct ShellNotifyRegister {
    static constexpr Kind kKind = Kind::ShellNotifyRegister;
    uint32_t hwnd = 0;
    uint32_t eventMask = 0;  // SHCNE_* bits
    std::u16string folder;   // device path
    uint8_t recursive = 0;
    template <class IO> void Fields(IO& io) { io(hwnd, eventMask, folder, recursive); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

// Fails with ERROR_INVALID_PARAMETER when the window has no registration.
struct ShellNotifyDeregister {
    static constexpr Kind kKind = Kind::ShellNotifyDeregister;
    uint32_t hwnd = 0;
    template <class IO> void Fields(IO& io) { io(hwnd); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

// One event for a registered window; item1 is the file (a renamed file's
// old name), item2 a renamed file's new name, both device paths.
struct DeliverFileChange {
    static constexpr Kind kKind = Kind::DeliverFileChange;
    uint32_t tid = 0;
    uint32_t hwnd = 0;
    int32_t eventId = 0;
    std::u16string item1;
    std::u16string item2;
    uint32_t attributes = 0;
    uint64_t modified = 0;  // FILETIME
    uint32_t size = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd, eventId, item1, item2, attributes, modified, size); }
};

}  // namespace proto
