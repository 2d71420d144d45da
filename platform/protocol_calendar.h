// The calendar's and tasks' part of the protocol (kinds 272..279): a
// folder's change notifications, and the items of a folder as a collection
// asks for them. Part of platform/protocol.h, which declares its kinds;
// include that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace proto {

// The default folders (the store's own numbers).
constexpr uint32_t kCalendarFolder = 9;
constexpr uint32_t kTasksFolder = 13;

// One appointment, one occurrence of a recurring one, or one task. Times are
// local, in 100 ns units since 1601 (a FILETIME in local time).
struct PimItem {
    uint64_t id = 0;
    std::u16string subject;
    std::u16string location;
    int64_t start = 0;
    int64_t end = 0;
    bool allDay = false;
    bool recurring = false;
    int32_t recurrenceType = 0;  // the store's pattern types, 5 yearly
    int64_t patternStart = 0;
    int64_t due = 0;
    bool complete = false;
    int32_t importance = 1;  // 0 low, 1 normal, 2 high
    template <class IO> void Fields(IO& io)
    {
        io(id, subject, location, start, end, allDay, recurring, recurrenceType, patternStart, due, complete,
           importance);
    }
};

// Sets what changes of the folder are posted to the window (0: none).
struct PimSetFolderNotify {
    static constexpr Kind kKind = Kind::PimSetFolderNotify;
    uint32_t folder = 0;
    uint32_t hwnd = 0;
    uint32_t value = 0;
    template <class IO> void Fields(IO& io) { io(folder, hwnd, value); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

// The items of a folder, restricted and sorted as the texts say (empty:
// not at all); with occurrences, each occurrence of a recurring appointment
// up to 400 days ahead is an item. An error of E_INVALIDARG for a
// restriction or sort the store does not know.
struct PimQueryItems {
    static constexpr Kind kKind = Kind::PimQueryItems;
    uint32_t folder = 0;
    bool occurrences = false;
    std::u16string restriction;
    std::u16string sortProperty;
    bool descending = false;
    template <class IO> void Fields(IO& io) { io(folder, occurrences, restriction, sortProperty, descending); }
    struct Reply {
        uint32_t error = 0;
        std::vector<PimItem> items;
        template <class IO> void Fields(IO& io) { io(error, items); }
    };
};

}  // namespace proto
