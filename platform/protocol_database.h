// The property databases' part of the protocol (kinds 355..364): mounting a
// database volume and opening one of its databases, whose records come back
// whole, in the sort order asked for. Part of platform/protocol.h, which
// declares its kinds; include that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace proto {

// One property of a record: its tag (id in the high word, type in the low
// word), a number for the integer and time types, a text for the text type.
struct DbProperty {
    uint32_t tag = 0;
    uint64_t number = 0;
    std::u16string text;
    template <class IO> void Fields(IO& io) { io(tag, number, text); }
};

struct DbRecord {
    uint32_t oid = 0;
    std::vector<DbProperty> properties;
    template <class IO> void Fields(IO& io) { io(oid, properties); }
};

// A volume that exists already; its id names it in DbOpen.
struct DbMountVolume {
    static constexpr Kind kKind = Kind::DbMountVolume;
    std::u16string name;
    template <class IO> void Fields(IO& io) { io(name); }
    struct Reply {
        uint32_t error = 0;
        uint32_t volume = 0;
        template <class IO> void Fields(IO& io) { io(error, volume); }
    };
};

// Every record of the database, sorted on the property tag (records without
// it last); a sort property the database has no order for keeps the order
// in which the records were written.
struct DbOpen {
    static constexpr Kind kKind = Kind::DbOpen;
    uint32_t volume = 0;
    std::u16string name;
    uint32_t sortProperty = 0;
    uint8_t descending = 0;
    template <class IO> void Fields(IO& io) { io(volume, name, sortProperty, descending); }
    struct Reply {
        uint32_t error = 0;
        std::vector<DbRecord> records;
        template <class IO> void Fields(IO& io) { io(error, records); }
    };
};

}  // namespace proto
