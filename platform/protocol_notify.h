// The shell notifications' part of the protocol (kinds 240..249): adding,
// updating, removing and reading one notification of the device's store.
// A notification is named by its class, a GUID as text in braces, and its
// id; the device checks and writes the class in one form.
// Part of platform/protocol.h, which declares its kinds; include that.
#pragma once

#include <cstdint>
#include <string>

namespace proto {

// What a notification shows and how.
struct NotificationContent {
    uint32_t flags = 0;  // SHNF_* bits
    std::u16string title;
    std::u16string text;
    template <class IO> void Fields(IO& io) { io(flags, title, text); }
};

// Fails with ERROR_ALREADY_EXISTS when the class has a notification of the id.
struct NotifyAdd {
    static constexpr Kind kKind = Kind::NotifyAdd;
    std::u16string clsid;
    uint32_t id = 0;
    NotificationContent content;
    template <class IO> void Fields(IO& io) { io(clsid, id, content); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

// Changes the parts of the content that the mask (SHNUM_* bits) names.
struct NotifyUpdate {
    static constexpr Kind kKind = Kind::NotifyUpdate;
    std::u16string clsid;
    uint32_t id = 0;
    uint32_t mask = 0;
    NotificationContent content;
    template <class IO> void Fields(IO& io) { io(clsid, id, mask, content); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

struct NotifyRemove {
    static constexpr Kind kKind = Kind::NotifyRemove;
    std::u16string clsid;
    uint32_t id = 0;
    template <class IO> void Fields(IO& io) { io(clsid, id); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

struct NotifyGetData {
    static constexpr Kind kKind = Kind::NotifyGetData;
    std::u16string clsid;
    uint32_t id = 0;
    template <class IO> void Fields(IO& io) { io(clsid, id); }
    struct Reply {
        uint32_t error = 0;
        NotificationContent content;
        template <class IO> void Fields(IO& io) { io(error, content); }
    };
};

}  // namespace proto
