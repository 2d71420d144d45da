// The scheduled notifications' part of the protocol (kinds 330..339):
// setting, listing, reading and clearing a time trigger the device keeps in
// device.db. Part of platform/protocol.h, which declares its kinds; include
// that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace proto {

// Times are local, in milliseconds since 1601.
struct ScheduledTrigger {
    uint32_t type = 0;
    uint32_t event = 0;
    std::u16string application;
    std::u16string arguments;
    int64_t start = 0;
    int64_t end = 0;
    template <class IO> void Fields(IO& io) { io(type, event, application, arguments, start, end); }
};

struct ScheduleSet {
    static constexpr Kind kKind = Kind::ScheduleSet;
    ScheduledTrigger trigger;
    template <class IO> void Fields(IO& io) { io(trigger); }
    struct Reply {
        uint32_t error = 0;
        uint32_t handle = 0;
        template <class IO> void Fields(IO& io) { io(error, handle); }
    };
};

struct ScheduleHandles {
    static constexpr Kind kKind = Kind::ScheduleHandles;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t error = 0;
        std::vector<uint32_t> handles;
        template <class IO> void Fields(IO& io) { io(error, handles); }
    };
};

struct ScheduleGet {
    static constexpr Kind kKind = Kind::ScheduleGet;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    struct Reply {
        uint32_t error = 0;
        ScheduledTrigger trigger;
        template <class IO> void Fields(IO& io) { io(error, trigger); }
    };
};

struct ScheduleClear {
    static constexpr Kind kKind = Kind::ScheduleClear;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

}  // namespace proto
