// The message stores' part of the protocol (kinds 320..329): the stores,
// the messages of a store's inbox, and showing one in the messaging
// program. Part of platform/protocol.h, which declares its kinds; include
// that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace proto {

struct MessageStoreEntry {
    uint64_t id = 0;
    std::u16string name;
    template <class IO> void Fields(IO& io) { io(id, name); }
};

// One message of an inbox; a property the message lacks has its has-flag clear.
struct InboxMessage {
    uint64_t entryId = 0;
    std::u16string sender;
    std::u16string subject;
    bool hasDelivery = false;
    uint64_t delivery = 0;  // FILETIME in UTC
    bool hasFlags = false;
    uint32_t flags = 0;
    template <class IO> void Fields(IO& io) { io(entryId, sender, subject, hasDelivery, delivery, hasFlags, flags); }
};

struct MessageStores {
    static constexpr Kind kKind = Kind::MessageStores;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t error = 0;
        std::vector<MessageStoreEntry> stores;
        template <class IO> void Fields(IO& io) { io(error, stores); }
    };
};

// The inbox of a store, in the store's order (oldest first).
struct MessageInbox {
    static constexpr Kind kKind = Kind::MessageInbox;
    uint64_t store = 0;
    template <class IO> void Fields(IO& io) { io(store); }
    struct Reply {
        uint32_t error = 0;
        std::vector<InboxMessage> messages;
        template <class IO> void Fields(IO& io) { io(error, messages); }
    };
};

// Shows the message in the messaging program and marks it read.
struct MessageDisplay {
    static constexpr Kind kKind = Kind::MessageDisplay;
    uint64_t entryId = 0;
    template <class IO> void Fields(IO& io) { io(entryId); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

}  // namespace proto
