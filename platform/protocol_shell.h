// The shell's change notifications' part of the protocol (kinds 280..289):
// a window registers for the renames, creations and deletions in a folder
// of the device's root, and the device delivers each event to the window's
// thread as a record, which the program turns into WM_FILECHANGEINFO.
#pragma once

#include <cstdint>
#include <string>

namespace proto {

enum class Kind : uint16_t;

constexpr Kind kShellNotifyRegister = static_cast<Kind>(280);
constexpr Kind kShellNotifyDeregister = static_cast<Kind>(281);
constexpr Kind kDeliverFileChange = static_cast<Kind>(0x4050);

// One registration a window: a second one replaces the first. Fails with
// ERROR_PATH_NOT_FOUND for a folder that does not exist.
struct ShellNotifyRegister {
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
