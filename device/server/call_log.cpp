// The call log's table in device.db and its `calllog` command.
#include "device/server/call_log.h"

#include "device/server/output.h"
#include "device/server/store_helpers.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cinttypes>

namespace dev {

namespace {

// Keeps call records in one SQLite table and answers the command that lists, adds and clears them.
// The command's add path writes through AddCallLogRecord and its list path reads through
// ReadCallLog, so the column order and the conversion between UTF-16 fields and UTF-8 text sit in
// those two functions. The table is created on demand before it is read, written or cleared, so
// callers need no set-up call. Adding a missed call by command also raises a count in the
// registry, which AddCallLogRecord alone does not do.
constexpr char16_t kUserPhoneState[] = u"HKCU\\System\\State\\Phone";
// A FILETIME counts units of 100 ns, while the device clock gives milliseconds: 1,500 ms becomes
// 15,000,000 units.
constexpr int64_t kUnitsPerMs = 10000;
constexpr char kUsage[] =
    "usage: calllog list | calllog add NUMBER [--name N] [--label L] [--missed|--answered|--outgoing] "
    "[--at YYYY-MM-DDTHH:MM:SS] | calllog clear";

// IF NOT EXISTS leaves a table that is already there untouched, so a column added here would not
// reach an existing device.db.
bool EnsureCallLog(Device& d)
{
    return d.db != nullptr &&
           sqlite3_exec(d.db,
                        "CREATE TABLE IF NOT EXISTS call_log(id INTEGER PRIMARY KEY, start INTEGER NOT NULL,"
                        " flags INTEGER NOT NULL, number TEXT NOT NULL, name TEXT NOT NULL, label TEXT NOT NULL,"
                        " duration INTEGER NOT NULL)",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

ControlAnswer Fail(uint32_t error, const std::string& text) { return ControlAnswer{error, text}; }

std::string ListText(const std::vector<CallLogRecord>& records, bool json)
{
    std::string out;
    for (const CallLogRecord& r : records) {
        const std::string number = Utf8FromWide(r.number), name = Utf8FromWide(r.name), label = Utf8FromWide(r.label);
        if (json) {
            // The still empty output marks the first record, which gets no comma before it.
            out += Formatted("%s{\"id\": %u, \"start\": %" PRId64
                             ", \"flags\": %u, \"number\": %s, "
                             "\"name\": %s, \"label\": %s, \"seconds\": %" PRId64 "}",
                             out.empty() ? "\n  " : ",\n  ", r.id, r.start, r.flags, JsonQuote(number).c_str(),
                             JsonQuote(name).c_str(), JsonQuote(label).c_str(), r.seconds);
        } else {
            // The two bits are tested separately: flags 3 prints "outgoing connected", 0 prints
            // "incoming missed".
            out += Formatted("%u %s %s %s \"%s\" \"%s\" %" PRId64 " s\n", r.id,
                             r.flags & kCallOutgoing ? "outgoing" : "incoming",
                             r.flags & kCallConnected ? "connected" : "missed",
                             number.empty() ? "withheld" : number.c_str(), name.c_str(), label.c_str(), r.seconds);
        }
    }
    if (json) return "[" + out + (out.empty() ? "]" : "\n]");
    return out;
}

// Expects the caller to have checked that args[2] exists. Options are read left to right and a
// later one replaces an earlier one; nothing is written until all of them have parsed.
ControlAnswer Add(Device& d, const std::vector<std::string>& args)
{
    CallLogRecord record;
    record.number = WideFromUtf8(args[2]);
    record.start = UtcNowMs(d) * kUnitsPerMs;
    record.flags = kCallConnected;
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--missed") record.flags = 0;
        else if (option == "--answered") record.flags = kCallConnected;
        else if (option == "--outgoing") record.flags = kCallOutgoing | kCallConnected;
        else if (i + 1 >= args.size()) return Fail(ERROR_INVALID_PARAMETER, "an option without its value: " + option);
        else if (option == "--name") record.name = WideFromUtf8(args[++i]);
        else if (option == "--label") record.label = WideFromUtf8(args[++i]);
        else if (option == "--at") {
            int64_t local = 0;
            if (!ParseLocalMs(args[++i], local))
                return Fail(ERROR_INVALID_PARAMETER, "time must be YYYY-MM-DDTHH:MM:SS: " + args[i]);
            // The option is given in device local time, but the log stores UTC.
            record.start = UtcMsOfLocal(d, local) * kUnitsPerMs;
        } else {
            return Fail(ERROR_INVALID_PARAMETER, "unknown option: " + option);
        }
    }
    if (!AddCallLogRecord(d, record)) return Fail(ERROR_BADDB, "the call log cannot be written");
    // A missed call counts as the phone counts the ones it rang for.
    if (record.flags == 0) {
        uint32_t count = 0;
        RegistryGetDword(d, kUserPhoneState, u"Missed Call Count", count);
        RegistrySet(d, kUserPhoneState, u"Missed Call Count", REG_DWORD, DwordBytes(count + 1));
    }
    return ControlAnswer{};
}

}  // namespace

// The id in the record is ignored: SQLite assigns one on insert, starting again at 1 once the
// table has been emptied.
bool AddCallLogRecord(Device& d, const CallLogRecord& record)
{
    if (!EnsureCallLog(d)) return false;
    Statement add(d.db, "INSERT INTO call_log(start, flags, number, name, label, duration) VALUES(?, ?, ?, ?, ?, ?)");
    // Parameters count from 1 here, whereas the result columns in ReadCallLog count from 0.
    add.Int(1, record.start);
    add.Int(2, record.flags);
    add.Text(3, Utf8FromWide(record.number));
    add.Text(4, Utf8FromWide(record.name));
    add.Text(5, Utf8FromWide(record.label));
    add.Int(6, record.seconds);
    return add.Done();
}

// Appends to the vector without clearing it, so pass an empty one to get just the log.
bool ReadCallLog(Device& d, CallLogOrder order, std::vector<CallLogRecord>& records)
{
    if (!EnsureCallLog(d)) return false;
    // The id settles ties between calls with the same start time. All three queries must name the
    // columns in the same order, because the reads below go by position.
    const char* sql = order == CallLogOrder::StartDescending
                          ? "SELECT id, start, flags, number, name, label, duration FROM call_log"
                            " ORDER BY start DESC, id DESC"
                      : order == CallLogOrder::StartAscending
                          ? "SELECT id, start, flags, number, name, label, duration FROM call_log ORDER BY start, id"
                          : "SELECT id, start, flags, number, name, label, duration FROM call_log ORDER BY id";
    Statement all(d.db, sql);
    if (all.s == nullptr) return false;
    while (all.Row()) {
        CallLogRecord r;
        r.id = static_cast<uint32_t>(all.IntAt(0));
        r.start = all.IntAt(1);
        r.flags = static_cast<uint32_t>(all.IntAt(2));
        r.number = WideFromUtf8(all.TextAt(3));
        r.name = WideFromUtf8(all.TextAt(4));
        r.label = WideFromUtf8(all.TextAt(5));
        r.seconds = all.IntAt(6);
        records.push_back(std::move(r));
    }
    return true;
}

ControlAnswer CallLogCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() == 2 && args[1] == "list") {
        std::vector<CallLogRecord> records;
        if (!ReadCallLog(d, CallLogOrder::Written, records)) return Fail(ERROR_BADDB, "the call log cannot be opened");
        return ControlAnswer{0, ListText(records, json)};
    }
    if (args.size() == 2 && args[1] == "clear") {
        if (!EnsureCallLog(d) || sqlite3_exec(d.db, "DELETE FROM call_log", nullptr, nullptr, nullptr) != SQLITE_OK)
            return Fail(ERROR_BADDB, "the call log cannot be cleared");
        return ControlAnswer{};
    }
    if (args.size() >= 3 && args[1] == "add") return Add(d, args);
    return Fail(ERROR_INVALID_PARAMETER, kUsage);
}

}  // namespace dev
