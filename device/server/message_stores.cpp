// The message stores in device.db, their requests and commands, and the
// unread counts they publish.
#include "device/server/message_stores.h"
#include "device/server/notifications.h"
#include "device/server/output.h"
#include "device/server/requests.h"
#include "device/server/store_helpers.h"

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/messaging.h"
#include "platform/notification.h"
#include "platform/text.h"

#include <cinttypes>
#include <cstdlib>

namespace dev {

namespace {

// Keeps messages in SQLite tables and mirrors what is unread into registry counts and shell
// notifications. The sms, mms and email commands share AddMessage, while display requests and the
// read command share MarkRead. Each change follows the same order: alter the table, add or remove
// the notification, then call PublishCounts, which counts again from the table. The functions that
// open the stores call EnsureTables first, and the helpers below rely on that having succeeded.
// The voicemail count stands apart, as it is written straight to the registry and has no messages
// behind it.
constexpr char16_t kMessagesState[] = u"HKCU\\System\\State\\Messages";
constexpr char16_t kMessagingProgram[] = u"\\Windows\\tmail.exe";
// Delivery times are stored in units of 100 ns, so 5 ms becomes 50000.
constexpr int64_t kUnitsPerMs = 10000;

// Can be called before every request: the tables are created and the SMS and MMS stores added only
// where they are missing. It returns false without a database or when any of the statements fails.
bool EnsureTables(Device& d)
{
    return d.db != nullptr &&
           sqlite3_exec(d.db,
                        "CREATE TABLE IF NOT EXISTS message_stores(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY, store INTEGER NOT NULL,"
                        " sender TEXT NOT NULL, subject TEXT NOT NULL, delivery INTEGER, flags INTEGER);"
                        "INSERT INTO message_stores(name) SELECT 'SMS' WHERE NOT EXISTS"
                        " (SELECT 1 FROM message_stores WHERE name = 'SMS');"
                        "INSERT INTO message_stores(name) SELECT 'MMS' WHERE NOT EXISTS"
                        " (SELECT 1 FROM message_stores WHERE name = 'MMS');",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

ControlAnswer Fail(const std::string& text) { return ControlAnswer{ERROR_INVALID_PARAMETER, text}; }

// The first store of the name, made when there is none.
int64_t StoreNamed(Device& d, const std::string& name)
{
    Statement find(d.db, "SELECT id FROM message_stores WHERE name = ? ORDER BY id LIMIT 1");
    find.Text(1, name);
    if (find.Row()) return find.IntAt(0);
    Statement add(d.db, "INSERT INTO message_stores(name) VALUES(?)");
    add.Text(1, name);
    // Zero stands for failure, since SQLite gives automatic row ids from 1 upwards. AddMessage
    // checks for it before inserting.
    return add.Done() ? sqlite3_last_insert_rowid(d.db) : 0;
}

// Counts messages whose read bit is clear, with missing flags taken as unread: flags of none, 0, 1
// and 3 give 2. The where text becomes part of the SQL and must be a fixed clause with one
// placeholder, while the name is bound. A failed query counts as 0.
uint32_t UnreadIn(Device& d, const char* where, const std::string& name)
{
    std::string sql =
        "SELECT count(*) FROM messages m JOIN message_stores s ON s.id = m.store WHERE (m.flags IS NULL OR"
        " (m.flags & 1) = 0) AND ";
    Statement count(d.db, (sql + where).c_str());
    count.Text(1, name);
    return count.Row() ? static_cast<uint32_t>(count.IntAt(0)) : 0u;
}

void SetCount(Device& d, const std::u16string& key, uint32_t count)
{
    uint32_t published = 0;
    const std::u16string path = std::u16string(kMessagesState) + u"\\" + key;
    // An unchanged count is not written again. A missing value is written even when the count is
    // 0, so the key exists after the first call.
    if (RegistryGetDword(d, path, u"Count", published) && published == count) return;
    RegistrySet(d, path, u"Count", REG_DWORD, DwordBytes(count));
}

void PublishCounts(Device& d)
{
    SetCount(d, u"SMS\\Unread", UnreadIn(d, "s.name = ?", "SMS"));
    SetCount(d, u"MMS\\Unread", UnreadIn(d, "s.name = ?", "MMS"));
    // Every store not named SMS or MMS adds to the e-mail total. The clause needs its own
    // placeholder because UnreadIn binds parameter 1 each time.
    SetCount(d, u"TotalEmail\\Unread", UnreadIn(d, "s.name NOT IN ('SMS', 'MMS', ?)", ""));
}

std::string ClassNameOf(const std::string& store) { return store == "SMS" ? "sms" : store == "MMS" ? "mms" : "email"; }

void ForgetNotification(Device& d, const std::string& store, int64_t id)
{
    std::u16string clsid;
    // The class and id must match those AddMessage used, or the notification would stay. Nothing
    // happens if the store's class has no registered name.
    if (NamedNotificationClass(ClassNameOf(store), clsid)) RemoveNotification(d, clsid, static_cast<uint32_t>(id));
}

std::string StoreOfMessage(Device& d, int64_t id)
{
    Statement find(d.db, "SELECT s.name FROM messages m JOIN message_stores s ON s.id = m.store WHERE m.id = ?");
    find.Int(1, id);
    return find.Row() ? find.TextAt(0) : "";
}

// Marks a message read; false when there is none of the id.
bool MarkRead(Device& d, int64_t id)
{
    const std::string store = StoreOfMessage(d, id);
    if (store.empty()) return false;
    // Only the read bit is set and the others stay: missing flags become 1, and 4 becomes 5. The
    // counts are published after this, so they already leave the message out.
    Statement read(d.db, "UPDATE messages SET flags = coalesce(flags, 0) | 1 WHERE id = ?");
    read.Int(1, id);
    read.Done();
    ForgetNotification(d, store, id);
    PublishCounts(d);
    return true;
}

// Adds one message and answers with its id. The options are name and value pairs starting at index
// options; if one is repeated, the last counts. All of them are checked before anything is
// inserted, so a bad option leaves no message and creates no store.
ControlAnswer AddMessage(Device& d, const std::string& store, const std::string& sender, const std::string& subject,
                         const std::vector<std::string>& args, size_t options, bool json)
{
    if (!EnsureTables(d)) return ControlAnswer{ERROR_BADDB, "the message stores cannot be opened"};
    bool hasDelivery = true, hasFlags = true;
    int64_t delivery = UtcNowMs(d) * kUnitsPerMs, flags = 0;
    for (size_t i = options; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Fail("an option without its value: " + args[i]);
        const std::string& value = args[i + 1];
        if (args[i] == "--at") {
            int64_t local = 0;
            if (value == "none") hasDelivery = false;
            else if (ParseLocalMs(value, local)) delivery = UtcMsOfLocal(d, local) * kUnitsPerMs;
            else return Fail("time must be YYYY-MM-DDTHH:MM:SS or none: " + value);
        } else if (args[i] == "--flags") {
            char* end = nullptr;
            // Base 0 accepts decimal, hexadecimal and octal, so 16, 0x10 and 020 are the same. The
            // word none also goes through strtoul, but the next test catches it before the parse
            // result matters.
            flags = static_cast<int64_t>(std::strtoul(value.c_str(), &end, 0));
            if (value == "none") hasFlags = false;
            else if (end == value.c_str() || *end != 0) return Fail("not a number of flags: " + value);
        } else {
            return Fail("unknown option: " + args[i]);
        }
    }
    const int64_t storeId = StoreNamed(d, store);
    Statement add(d.db, "INSERT INTO messages(store, sender, subject, delivery, flags) VALUES(?, ?, ?, ?, ?)");
    add.Int(1, storeId);
    add.Text(2, sender);
    add.Text(3, subject);
    // A parameter left unbound is stored as NULL, which is how a missing delivery time or missing
    // flags are kept apart from 0.
    if (hasDelivery) add.Int(4, delivery);
    if (hasFlags) add.Int(5, flags);
    if (storeId == 0 || !add.Done()) return ControlAnswer{ERROR_BADDB, sqlite3_errmsg(d.db)};
    // The id is read straight after the insert, because another insert on this connection would
    // replace it.
    const int64_t id = sqlite3_last_insert_rowid(d.db);
    if (store != "SMS" && store != "MMS")
        RegistrySet(d, kMessagesState, u"Last Received Account", REG_SZ, TextBytes(WideFromUtf8(store)));
    std::u16string clsid;
    // A message that arrives already read raises no notification. Its row id serves as the
    // notification id, by which ForgetNotification later finds it.
    if ((!hasFlags || (flags & MSGFLAG_READ) == 0) && NamedNotificationClass(ClassNameOf(store), clsid)) {
        proto::NotificationContent content{SHNF_DISPLAYON, WideFromUtf8(sender), WideFromUtf8(subject)};
        // Title and text are cut to their limits in UTF-16 units; the stored message keeps its
        // full length.
        if (content.title.size() > kNotificationTitleLength) content.title.resize(kNotificationTitleLength);
        if (content.text.size() > kNotificationTextLength) content.text.resize(kNotificationTextLength);
        AddNotification(d, clsid, static_cast<uint32_t>(id), content);
    }
    PublishCounts(d);
    return ControlAnswer{0, json ? Formatted("{\"id\": %" PRId64 "}", id) : Formatted("%" PRId64 "\n", id)};
}

}  // namespace

proto::MessageStores::Reply Handle(Device& d, Process&, const proto::MessageStores&)
{
    proto::MessageStores::Reply reply;
    if (!EnsureTables(d)) {
        reply.error = ERROR_BADDB;
        return reply;
    }
    Statement all(d.db, "SELECT id, name FROM message_stores ORDER BY id");
    while (all.Row()) reply.stores.push_back({static_cast<uint64_t>(all.IntAt(0)), WideFromUtf8(all.TextAt(1))});
    return reply;
}

proto::MessageInbox::Reply Handle(Device& d, Process&, const proto::MessageInbox& m)
{
    proto::MessageInbox::Reply reply;
    if (!EnsureTables(d)) {
        reply.error = ERROR_BADDB;
        return reply;
    }
    Statement store(d.db, "SELECT 1 FROM message_stores WHERE id = ?");
    store.Int(1, static_cast<int64_t>(m.store));
    // An unknown store is an error, whereas a known store without messages gives an empty list and
    // no error.
    if (!store.Row()) {
        reply.error = ERROR_FILE_NOT_FOUND;
        return reply;
    }
    Statement all(d.db, "SELECT id, sender, subject, delivery, flags FROM messages WHERE store = ? ORDER BY id");
    all.Int(1, static_cast<int64_t>(m.store));
    while (all.Row()) {
        proto::InboxMessage message;
        message.entryId = static_cast<uint64_t>(all.IntAt(0));
        message.sender = WideFromUtf8(all.TextAt(1));
        message.subject = WideFromUtf8(all.TextAt(2));
        // SQLite reads NULL as 0, so the has flags tell a missing value from a real zero.
        message.hasDelivery = !all.NullAt(3);
        message.delivery = static_cast<uint64_t>(all.IntAt(3));
        message.hasFlags = !all.NullAt(4);
        message.flags = static_cast<uint32_t>(all.IntAt(4));
        reply.messages.push_back(std::move(message));
    }
    return reply;
}

proto::MessageDisplay::Reply Handle(Device& d, Process& sender, const proto::MessageDisplay& m)
{
    proto::MessageDisplay::Reply reply;
    const auto id = static_cast<int64_t>(m.entryId);
    // An unavailable database and an unknown id give the same error. The message is marked read
    // before the program starts, so it stays read even if the launch fails.
    if (!EnsureTables(d) || !MarkRead(d, id)) {
        reply.error = ERROR_FILE_NOT_FOUND;
        return reply;
    }
    AddTraceNote(d, ProcessName(d, sender.pid), Formatted("show message %" PRId64, id));
    uint32_t pid = 0;
    reply.error = LaunchProgram(d, kMessagingProgram, WideFromUtf8(Formatted("-show %" PRId64, id)), sender.pid, pid);
    return reply;
}

ControlAnswer SmsCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    // args[0] is the command word, so FROM is args[1], TEXT is args[2] and the options start at 3.
    if (args.size() < 3) return Fail("usage: sms FROM TEXT [--at TIME|none] [--flags F|none]");
    return AddMessage(d, "SMS", args[1], args[2], args, 3, json);
}

ControlAnswer MmsCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() < 3) return Fail("usage: mms FROM SUBJECT [--at TIME|none] [--flags F|none]");
    return AddMessage(d, "MMS", args[1], args[2], args, 3, json);
}

ControlAnswer EmailCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    // SMS and MMS are refused as accounts because those names select the other stores and decide
    // the notification class and the count.
    if (args.size() < 4 || args[1].empty() || args[1] == "SMS" || args[1] == "MMS")
        return Fail("usage: email ACCOUNT FROM SUBJECT [--at TIME|none] [--flags F|none] (ACCOUNT not SMS or MMS)");
    return AddMessage(d, args[1], args[2], args[3], args, 4, json);
}

ControlAnswer VoicemailCommand(Device& d, const std::vector<std::string>& args, bool)
{
    char* end = nullptr;
    if (args.size() != 2) return Fail("usage: voicemail COUNT");
    const unsigned long count = std::strtoul(args[1].c_str(), &end, 10);
    // The whole argument must be a number that fits the registry's 32-bit value; 12x is refused
    // because parsing stops at the x.
    if (end == args[1].c_str() || *end != 0 || count > 0xFFFFFFFFul) return Fail("not a count: " + args[1]);
    SetCount(d, u"VMail\\Total\\Unread", static_cast<uint32_t>(count));
    return ControlAnswer{};
}

ControlAnswer MessageCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (!EnsureTables(d)) return ControlAnswer{ERROR_BADDB, "the message stores cannot be opened"};
    if (args.size() == 2 && args[1] == "list") {
        Statement list(d.db,
                       "SELECT m.id, s.name, m.sender, m.subject, m.delivery, m.flags FROM messages m"
                       " JOIN message_stores s ON s.id = m.store ORDER BY m.id");
        std::string out;
        bool first = true;
        while (list.Row()) {
            // The stored units are turned back into milliseconds for printing. Flags are shown
            // with at least two hex digits, so 1 appears as 0x01.
            const std::string at = list.NullAt(4) ? "none" : LocalMsText(list.IntAt(4) / kUnitsPerMs);
            const std::string flags = list.NullAt(5) ? "none" : Formatted("0x%02" PRIx64, list.IntAt(5));
            if (json) {
                // The separator goes before each element, which avoids a trailing comma; an empty
                // list still gives a valid array.
                out += Formatted("%s{\"id\": %" PRId64
                                 ", \"store\": %s, \"from\": %s, \"subject\": %s,"
                                 " \"deliveredUtc\": \"%s\", \"flags\": \"%s\"}",
                                 first ? "\n  " : ",\n  ", list.IntAt(0), JsonQuote(list.TextAt(1)).c_str(),
                                 JsonQuote(list.TextAt(2)).c_str(), JsonQuote(list.TextAt(3)).c_str(), at.c_str(),
                                 flags.c_str());
            } else {
                out += Formatted("%" PRId64 " %s \"%s\" \"%s\" delivered %s UTC flags %s\n", list.IntAt(0),
                                 list.TextAt(1).c_str(), list.TextAt(2).c_str(), list.TextAt(3).c_str(), at.c_str(),
                                 flags.c_str());
            }
            first = false;
        }
        return ControlAnswer{0, json ? "[" + out + "\n]" : out};
    }
    char* end = nullptr;
    const int64_t id = args.size() == 3 ? std::strtoll(args[2].c_str(), &end, 10) : 0;
    // The count is tested first, so args[2] and end are not touched unless there is an ID.
    if (args.size() != 3 || end == args[2].c_str() || *end != 0 || (args[1] != "read" && args[1] != "delete"))
        return Fail("usage: message list | message read ID | message delete ID");
    if (args[1] == "read") return MarkRead(d, id) ? ControlAnswer{} : Fail("no message " + args[2]);
    // The store's name is found through the message's row, so it must be read before the delete;
    // the notification class depends on it.
    const std::string store = StoreOfMessage(d, id);
    if (store.empty()) return Fail("no message " + args[2]);
    Statement remove(d.db, "DELETE FROM messages WHERE id = ?");
    remove.Int(1, id);
    remove.Done();
    ForgetNotification(d, store, id);
    PublishCounts(d);
    return ControlAnswer{};
}

}  // namespace dev
