// The shell notifications' part of the protocol (kinds 240..249): adding,
// updating, removing and reading one notification of the device's store.
// A notification is named by its class, a GUID as text in braces, and its
// id; the device checks and writes the class in one form.
#pragma once

#include <cstdint>
#include <string>

namespace proto {

enum class Kind : uint16_t;

constexpr Kind kNotifyAdd = static_cast<Kind>(240);
constexpr Kind kNotifyUpdate = static_cast<Kind>(241);
constexpr Kind kNotifyRemove = static_cast<Kind>(242);
constexpr Kind kNotifyGetData = static_cast<Kind>(243);

// What a notification shows and how.
struct NotificationContent {
    uint32_t flags = 0;  // SHNF_* bits
    std::u16string title;
    std::u16string text;
    template <class IO> void Fields(IO& io) { io(flags, title, text); }
};

// Fails with ERROR_ALREADY_EXISTS when the class has a notification of the id.
struct NotifyAdd {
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
    std::u16string clsid;
    uint32_t id = 0;
    template <class IO> void Fields(IO& io) { io(clsid, id); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

struct NotifyGetData {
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
