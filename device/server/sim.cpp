// The SIM card: its phonebook of up to 500 entries in device.db, numbered
// from 1 in the order they were stored, and the programs that opened it
// with card notifications, told of every stored or deleted entry.
#include "device/server/output.h"
#include "device/server/requests.h"
#include "device/server/telephony.h"
#include "platform/error.h"
#include "platform/sim.h"
#include "platform/text.h"

#include <sqlite3.h>

namespace dev {

namespace {

using proto::kSimEventMessage;
// Stores the phonebook as rows of a SQLite table and serves it to two sides: programs read it
// through a handle, and the control command lists, adds and deletes entries. A handle from SimOpen
// belongs to the process that opened it, and the later requests check that through Opened. Entry
// numbers are not stored; they are positions in the list that Entries reads anew for each request,
// so a deletion moves the later entries down by one. After a change to the table, Notify posts an
// event to the openers that gave a window.
constexpr uint32_t kMaxEntries = 500;
// Counted in bytes of UTF-8, not in letters: a name of 21 two-byte letters is 42 bytes long and is
// refused.
constexpr size_t kMaxText = 40;

// Can be called before every use, since an existing table is left as it is. SQLite gives a row
// inserted without an id one above the highest present, which puts new entries last in id order.
bool EnsureTable(Device& d)
{
    return d.db != nullptr && sqlite3_exec(d.db,
                                           "CREATE TABLE IF NOT EXISTS sim_phonebook(id INTEGER PRIMARY KEY,"
                                           " name TEXT NOT NULL, number TEXT NOT NULL)",
                                           nullptr, nullptr, nullptr) == SQLITE_OK;
}

struct Entry {
    int64_t id = 0;
    std::string name, number;
};

// Returns an empty list when the table cannot be opened or read, so callers see the same result as
// for an empty phonebook.
std::vector<Entry> Entries(Device& d)
{
    std::vector<Entry> entries;
    sqlite3_stmt* s = nullptr;
    if (!EnsureTable(d) || sqlite3_prepare_v2(d.db, "SELECT id, name, number FROM sim_phonebook ORDER BY id", -1, &s,
                                              nullptr) != SQLITE_OK)
        return entries;
    // The NOT NULL columns matter here: a stored null would come back as a null pointer, from
    // which no string can be built.
    while (sqlite3_step(s) == SQLITE_ROW)
        entries.push_back(Entry{sqlite3_column_int64(s, 0), reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                reinterpret_cast<const char*>(sqlite3_column_text(s, 2))});
    sqlite3_finalize(s);
    return entries;
}

void Notify(Device& d, uint32_t code)
{
    // A window of 0 marks an opener that did not ask for notifications.
    for (auto& [sim, opener] : SimOpeners(d))
        if (opener.window != 0) PostFromDevice(d, opener.window, kSimEventMessage, code, 0, "device");
}

// Compares the process as well as the handle, so a handle number obtained by one program does not
// work in another.
bool Opened(Device& d, uint32_t sim, uint32_t pid)
{
    auto it = SimOpeners(d).find(sim);
    return it != SimOpeners(d).end() && it->second.pid == pid;
}

ControlAnswer Fail(uint32_t error, const std::string& text) { return ControlAnswer{error, text}; }

// Answers a command that changed the phonebook. Unlike Fail and the answer to list, it carries a
// steps callback, which returns kNoDeadline each time it is called.
ControlAnswer Settled(std::string text)
{
    ControlAnswer answer;
    answer.text = std::move(text);
    answer.steps = [](Device&) { return proto::kNoDeadline; };
    return answer;
}

}  // namespace

proto::SimOpen::Reply Handle(Device& d, Process& sender, const proto::SimOpen& m)
{
    proto::SimOpen::Reply reply;
    if (m.notifications) {
        Window* w = FindWindow(d, m.window);
        // Checked before a handle is taken, so a refused open leaves no opener behind, and a
        // program cannot direct notifications at another's window.
        if (w == nullptr || w->pid != sender.pid) {
            reply.error = ERROR_INVALID_PARAMETER;
            return reply;
        }
    }
    reply.sim = NextSimHandle(d);
    SimOpeners(d)[reply.sim] = SimOpener{sender.pid, m.notifications ? m.window : 0};
    return reply;
}

proto::LineResult Handle(Device& d, Process& sender, const proto::SimClose& m)
{
    if (!Opened(d, m.sim, sender.pid)) return {ERROR_INVALID_HANDLE};
    // Removing the opener invalidates the handle and also ends its notifications, as Notify walks
    // this same map.
    SimOpeners(d).erase(m.sim);
    return {};
}

proto::SimPhonebookStatus::Reply Handle(Device& d, Process& sender, const proto::SimPhonebookStatus& m)
{
    proto::SimPhonebookStatus::Reply reply;
    if (!Opened(d, m.sim, sender.pid)) {
        // On this error the used and total counts keep their defaults; callers have to look at the
        // error first.
        reply.error = ERROR_INVALID_HANDLE;
    } else if (m.storage != SIM_PBSTORAGE_SIM) {
        // The card keeps no fixed-dialling or own-number lists.
        reply.total = 0;
    } else {
        reply.used = static_cast<uint32_t>(Entries(d).size());
        reply.total = kMaxEntries;
    }
    return reply;
}

proto::SimReadEntry::Reply Handle(Device& d, Process& sender, const proto::SimReadEntry& m)
{
    proto::SimReadEntry::Reply reply;
    if (!Opened(d, m.sim, sender.pid)) {
        reply.error = ERROR_INVALID_HANDLE;
        return reply;
    }
    // Any other storage is treated as an empty list, so every index in it ends in
    // ERROR_INVALID_INDEX.
    const std::vector<Entry> entries = m.storage == SIM_PBSTORAGE_SIM ? Entries(d) : std::vector<Entry>{};
    // Indexes run from 1 to the number of entries; 0 has to be refused because the lookup below
    // subtracts 1.
    if (m.index < 1 || m.index > entries.size()) {
        reply.error = ERROR_INVALID_INDEX;
        return reply;
    }
    reply.text = WideFromUtf8(entries[m.index - 1].name);
    reply.address = WideFromUtf8(entries[m.index - 1].number);
    return reply;
}

ControlAnswer SimCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage = "usage: sim add NAME NUMBER | sim delete INDEX | sim list";
    if (!EnsureTable(d)) return Fail(ERROR_BADDB, "the SIM's phonebook cannot be opened");
    if (args.size() == 2 && args[1] == "list") {
        std::string out;
        const std::vector<Entry> entries = Entries(d);
        // The separators go before each entry, the first without a comma, and the closing bracket
        // gets its own line only if there were entries. An empty phonebook gives "[]".
        for (size_t i = 0; i < entries.size(); ++i) {
            if (json)
                out += Formatted("%s{\"index\": %zu, \"name\": %s, \"number\": %s}", i ? ",\n  " : "\n  ", i + 1,
                                 JsonQuote(entries[i].name).c_str(), JsonQuote(entries[i].number).c_str());
            else out += Formatted("%zu \"%s\" %s\n", i + 1, entries[i].name.c_str(), entries[i].number.c_str());
        }
        if (json) return ControlAnswer{0, "[" + out + (entries.empty() ? "]" : "\n]")};
        return ControlAnswer{0, out};
    }
    if (args.size() == 4 && args[1] == "add") {
        if (args[2].size() > kMaxText || args[3].size() > kMaxText)
            return Fail(ERROR_INVALID_PARAMETER, Formatted("a name and a number take at most %zu bytes", kMaxText));
        // With 499 entries one more is accepted, with 500 it is refused. This check is the only
        // limit, as the table itself has none.
        if (Entries(d).size() >= kMaxEntries) return Fail(ERROR_NOT_ENOUGH_MEMORY, "the SIM's phonebook is full");
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(d.db, "INSERT INTO sim_phonebook(name, number) VALUES(?, ?)", -1, &s, nullptr) !=
            SQLITE_OK)
            return Fail(ERROR_BADDB, sqlite3_errmsg(d.db));
        // Bound as parameters, so quotes in a name are plain data and cannot change the statement.
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        sqlite3_bind_text(s, 1, args[2].data(), static_cast<int>(args[2].size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, args[3].data(), static_cast<int>(args[3].size()), SQLITE_TRANSIENT);
        const bool stored = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        if (!stored) return Fail(ERROR_BADDB, sqlite3_errmsg(d.db));
        Notify(d, SIM_NOTIFY_PBE_STORED);
        // The new row has the highest id and so the last position, which equals the count: added
        // to 3 entries, it is number 4.
        const size_t index = Entries(d).size();
        return Settled(json ? Formatted("{\"index\": %zu}", index) : Formatted("%zu\n", index));
    }
    if (args.size() == 3 && args[1] == "delete") {
        char* end = nullptr;
        const unsigned long index = std::strtoul(args[2].c_str(), &end, 10);
        const std::vector<Entry> entries = Entries(d);
        // Refuses text without digits (end has not moved), trailing characters as in "2x", and
        // numbers outside the list. "-1" wraps to a huge unsigned value and fails the upper bound.
        if (end == args[2].c_str() || *end != 0 || index < 1 || index > entries.size())
            return Fail(ERROR_INVALID_INDEX, "no SIM entry " + args[2]);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(d.db, "DELETE FROM sim_phonebook WHERE id = ?", -1, &s, nullptr) != SQLITE_OK)
            return Fail(ERROR_BADDB, sqlite3_errmsg(d.db));
        // Translates the position into the row's id, which differ once something was deleted: with
        // ids 1, 3 and 4, index 2 removes the row with id 3.
        sqlite3_bind_int64(s, 1, entries[index - 1].id);
        sqlite3_step(s);
        sqlite3_finalize(s);
        Notify(d, SIM_NOTIFY_PBE_DELETED);
        return Settled("");
    }
    return Fail(ERROR_INVALID_PARAMETER, usage);
}

}  // namespace dev
