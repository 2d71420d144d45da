// The personal information store's part of the protocol (kinds 270..279):
// the contact a phone number belongs to, and a contact's picture.
// Part of platform/protocol.h, which declares its kinds; include that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace proto {

// The contact whose number matches, with its name; contactId 0 when none does.
struct PimFindContact {
    static constexpr Kind kKind = Kind::PimFindContact;
    std::u16string number;
    template <class IO> void Fields(IO& io) { io(number); }
    struct Reply {
        uint32_t error = 0;
        uint64_t contactId = 0;
        bool hasPicture = false;
        std::u16string name;
        template <class IO> void Fields(IO& io) { io(error, contactId, hasPicture, name); }
    };
};

// The encoded picture file of a contact; error when it has none.
struct PimReadPicture {
    static constexpr Kind kKind = Kind::PimReadPicture;
    uint64_t contactId = 0;
    template <class IO> void Fields(IO& io) { io(contactId); }
    struct Reply {
        uint32_t error = 0;
        std::vector<uint8_t> picture;
        template <class IO> void Fields(IO& io) { io(error, picture); }
    };
};

}  // namespace proto
