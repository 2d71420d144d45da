// The calendar and task store in device.db, its collections' queries and
// its change notifications.
#include "device/server/calendar.h"
#include "device/server/output.h"
#include "device/server/requests.h"
#include "device/server/store_helpers.h"

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/pim_calendar.h"
#include "platform/text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace dev {

namespace {

constexpr int64_t kDayMs = 86400000;
// A pattern has no end of its own, so this many days after the current time are listed.
constexpr int64_t kOccurrenceDays = 400;
// The tables hold milliseconds and the items sent to programs hold units of 100 ns, so 1 ms is
// 10000 of them.
constexpr int64_t kUnitsPerMs = 10000;
// Zero cannot stand for no pattern, because olRecursDaily is 0.
constexpr int32_t kNoPattern = -1;
// What the store gives a task without a due date: 4501-01-01.
constexpr int64_t kNoDueMs = 90518400000000;
constexpr char16_t kTasksState[] = u"HKCU\\System\\State\\Tasks";

// Each entry point calls this before its first statement, and repeating it changes nothing. The
// watches are in a temporary table, which ends with the database connection, while appointments
// and tasks stay in the file.
bool EnsureTables(Device& d)
{
    return d.db != nullptr &&
           sqlite3_exec(d.db,
                        "CREATE TABLE IF NOT EXISTS appointments(id INTEGER PRIMARY KEY, subject TEXT NOT NULL,"
                        " location TEXT NOT NULL, start INTEGER NOT NULL, end INTEGER NOT NULL,"
                        " all_day INTEGER NOT NULL, recurrence INTEGER NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS tasks(id INTEGER PRIMARY KEY, subject TEXT NOT NULL,"
                        " due INTEGER NOT NULL, importance INTEGER NOT NULL, complete INTEGER NOT NULL);"
                        "CREATE TEMP TABLE IF NOT EXISTS folder_watches(folder INTEGER NOT NULL, hwnd INTEGER NOT NULL,"
                        " value INTEGER NOT NULL, PRIMARY KEY(folder, hwnd));",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The same wall-clock time a number of months later; false when that month
// lacks the day.
bool MonthsLater(int64_t localMs, int months, int64_t& later)
{
    SYSTEMTIME t{};
    if (!SystemTimeFromMilliseconds(localMs, &t)) return false;
    // Counted from January as 0, so that division gives the years to add. November plus 3 is 10 +
    // 3 = 13: one year on, and 13 % 12 + 1 = 2, February.
    int month = t.wMonth - 1 + months;
    t.wYear = static_cast<WORD>(t.wYear + month / 12);
    t.wMonth = static_cast<WORD>(month % 12 + 1);
    LONGLONG ms = 0;
    // The day was left as it is, so a date such as 31 April reaches this conversion, which refuses
    // it.
    if (!SystemTimeToMilliseconds(t, &ms)) return false;
    later = ms;
    return true;
}

// Cuts a time to its midnight: 90000000 loses 90000000 % 86400000 = 3600000 and becomes 86400000.
int64_t DateOnly(int64_t localMs) { return localMs - localMs % kDayMs; }

// Reads the columns by position, so the row must come from a query that selects them in the order
// Appointments uses. The times are passed in because an occurrence has its own, while patternStart
// always comes from the row's first start.
proto::PimItem AppointmentOf(const Statement& row, int64_t startMs, int64_t endMs)
{
    proto::PimItem item;
    item.id = static_cast<uint64_t>(row.IntAt(0));
    item.subject = WideFromUtf8(row.TextAt(1));
    item.location = WideFromUtf8(row.TextAt(2));
    item.start = startMs * kUnitsPerMs;
    item.end = endMs * kUnitsPerMs;
    item.allDay = row.IntAt(5) != 0;
    const auto pattern = static_cast<int32_t>(row.IntAt(6));
    item.recurring = pattern != kNoPattern;
    // A single appointment also gets 0 here, the value of a daily pattern, so recurring has to be
    // looked at first.
    item.recurrenceType = item.recurring ? pattern : 0;
    item.patternStart = DateOnly(row.IntAt(3)) * kUnitsPerMs;
    return item;
}

// Every appointment; with occurrences, each occurrence of a pattern from its
// first up to 400 days from now.
std::vector<proto::PimItem> Appointments(Device& d, bool occurrences)
{
    std::vector<proto::PimItem> items;
    // Measured from the device's own clock, so setting or advancing a manual clock moves the
    // horizon as well.
    const int64_t horizon = LocalNowMs(d) + kOccurrenceDays * kDayMs;
    Statement all(d.db, "SELECT id, subject, location, start, end, all_day, recurrence FROM appointments ORDER BY id");
    while (all.Row()) {
        // The length is kept apart from the start, so each occurrence lasts as long as the first.
        const int64_t start = all.IntAt(3), length = all.IntAt(4) - start;
        const auto pattern = static_cast<int32_t>(all.IntAt(6));
        if (!occurrences || pattern == kNoPattern) {
            items.push_back(AppointmentOf(all, start, start + length));
            continue;
        }
        // Every occurrence is counted from the first start and not from the one before. A monthly
        // appointment on 31 January skips February and is back on 31 March; stepping from a
        // shortened date would lose the 31st.
        for (int n = 0;; ++n) {
            int64_t at = start;
            bool exists = true;
            switch (pattern) {
            case olRecursDaily: at = start + n * kDayMs; break;
            case olRecursWeekly: at = start + n * 7 * kDayMs; break;
            case olRecursMonthly: exists = MonthsLater(start, n, at); break;
            // A yearly pattern is twelve months at a time, so one on 29 February appears in leap
            // years only.
            default: exists = MonthsLater(start, 12 * n, at); break;
            }
            // An occurrence exactly on the horizon is still listed. A pattern that first starts
            // beyond it gives no item at all.
            if (exists && at > horizon) break;
            // A date that does not exist has no time to compare with the horizon. The limit of 12
            // * 500 = 6000 steps ends the loop if the conversion goes on failing.
            if (!exists && n > 12 * 500) break;
            if (exists) items.push_back(AppointmentOf(all, at, at + length));
        }
    }
    return items;
}

std::vector<proto::PimItem> Tasks(Device& d)
{
    std::vector<proto::PimItem> items;
    Statement all(d.db, "SELECT id, subject, due, importance, complete FROM tasks ORDER BY id");
    while (all.Row()) {
        proto::PimItem item;
        item.id = static_cast<uint64_t>(all.IntAt(0));
        item.subject = WideFromUtf8(all.TextAt(1));
        item.due = all.IntAt(2) * kUnitsPerMs;
        item.importance = static_cast<int32_t>(all.IntAt(3));
        item.complete = all.IntAt(4) != 0;
        items.push_back(item);
    }
    return items;
}

// Removes spaces at the end only; a text of nothing but spaces becomes empty.
std::u16string Trimmed(const std::u16string& text)
{
    size_t end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.substr(0, end);
}

// The restrictions the store knows; false for any other text.
bool Restrict(const std::u16string& text, std::vector<proto::PimItem>& items)
{
    const std::string restriction = Utf8FromWide(Trimmed(text));
    // No restriction is a valid one and keeps every item.
    if (restriction.empty()) return true;
    if (restriction == "[Complete] = FALSE") {
        std::erase_if(items, [](const proto::PimItem& item) { return item.complete; });
        return true;
    }
    double date = 0;
    int used = 0;
    // The %n stores how many characters were read and does not count as a conversion. "[End] >
    // 39000" reads all of its 13 characters and passes; with " x" behind it the size is 15, and
    // the text is refused.
    if (std::sscanf(restriction.c_str(), "[End] > %lf%n", &date, &used) != 1 ||
        used != static_cast<int>(restriction.size()))
        return false;
    SYSTEMTIME limit{};
    LONGLONG limitMs = 0;
    // The number is a variant date, in days with the time as a fraction, and goes through a
    // calendar date to reach the store's milliseconds.
    if (!VariantTimeToSystemTime(date, &limit) || !SystemTimeToMilliseconds(limit, &limitMs)) return false;
    // An item that ends exactly at the limit is removed too, since the restriction asks for a
    // later end.
    std::erase_if(items, [&](const proto::PimItem& item) { return item.end <= limitMs * kUnitsPerMs; });
    return true;
}

// Property names are expected in their brackets. An empty name keeps the order of the ids, and any
// other unknown name is an error.
bool Sort(const std::u16string& property, bool descending, std::vector<proto::PimItem>& items)
{
    const std::string name = Utf8FromWide(property);
    // Points to the member to compare, so that one comparison serves all three properties.
    int64_t proto::PimItem::*key = nullptr;
    if (name == "[Start]") key = &proto::PimItem::start;
    else if (name == "[End]") key = &proto::PimItem::end;
    else if (name == "[DueDate]") key = &proto::PimItem::due;
    else if (!name.empty()) return false;
    if (key == nullptr) return true;
    // Being stable, the sort leaves items with equal times in the order of their ids, in both
    // directions.
    std::stable_sort(items.begin(), items.end(), [&](const proto::PimItem& a, const proto::PimItem& b) {
        return descending ? a.*key > b.*key : a.*key < b.*key;
    });
    return true;
}

// Tells every window that watches the folder with the remote flag set. Callers change the row
// first, so that a program which queries on the message finds the new state.
void NotifyChange(Device& d, uint32_t folder, uint32_t message, uint64_t id)
{
    Statement watches(d.db, "SELECT hwnd FROM folder_watches WHERE folder = ? AND (value & ?) != 0");
    watches.Int(1, folder);
    watches.Int(2, PIMFOLDERNOTIFICATION_REMOTE);
    // The windows are collected before the first message is posted, so no posting happens while
    // the query is still being stepped through.
    std::vector<uint32_t> windows;
    while (watches.Row()) windows.push_back(static_cast<uint32_t>(watches.IntAt(0)));
    for (uint32_t hwnd : windows) PostFromDevice(d, hwnd, message, id, folder, "device");
}

void PublishOpenTasks(Device& d)
{
    Statement open(d.db, "SELECT count(*) FROM tasks WHERE complete = 0");
    const auto count = open.Row() ? static_cast<uint32_t>(open.IntAt(0)) : 0u;
    uint32_t published = 0;
    // A count that is already published is not written again, so a change that leaves it the same
    // causes no registry write.
    if (RegistryGetDword(d, kTasksState, u"Active", published) && published == count) return;
    RegistrySet(d, kTasksState, u"Active", REG_DWORD, DwordBytes(count));
}

ControlAnswer Fail(const std::string& text) { return ControlAnswer{ERROR_INVALID_PARAMETER, text}; }

// The JSON form has no newline at its end, as the command-line program adds one; the plain form
// brings its own.
ControlAnswer Added(uint64_t id, bool json)
{
    return ControlAnswer{0, json ? Formatted("{\"id\": %" PRIu64 "}", id) : Formatted("%" PRIu64 "\n", id)};
}

bool ParseId(const std::string& text, int64_t& id)
{
    char* end = nullptr;
    id = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number above zero: "12x", an empty text, "0" and "-3" are all
    // refused.
    return end != text.c_str() && *end == 0 && id > 0;
}

// Deletes (or completes) one row; false when it is not there.
bool ChangeRow(Device& d, const char* sql, int64_t id)
{
    Statement change(d.db, sql);
    change.Int(1, id);
    // A statement that matches no row still succeeds, so the count of changed rows tells whether
    // the id exists. Completing a task that is already complete counts as one change and succeeds.
    return change.Done() && sqlite3_changes(d.db) == 1;
}

const char* PatternName(int64_t pattern)
{
    switch (pattern) {
    case olRecursDaily: return "daily";
    case olRecursWeekly: return "weekly";
    case olRecursMonthly: return "monthly";
    case olRecursYearly: return "yearly";
    // Reached by appointments without a pattern, which are stored with -1.
    default: return "once";
    }
}

}  // namespace

proto::PimSetFolderNotify::Reply Handle(Device& d, Process& sender, const proto::PimSetFolderNotify& m)
{
    proto::PimSetFolderNotify::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    // The window must belong to the process that asks, so no program can sign up another's window.
    // The null test has to stand before the read of its pid.
    if ((m.folder != olFolderCalendar && m.folder != olFolderTasks) || w == nullptr || w->pid != sender.pid) {
        reply.error = ERROR_INVALID_PARAMETER;
    } else if (!EnsureTables(d)) {
        reply.error = ERROR_BADDB;
    } else {
        // Folder and window form the key, so a second request replaces the flags of the first. A
        // value of 0 ends the watch, and ending one that does not exist is no error.
        Statement set(d.db, m.value != 0 ? "INSERT OR REPLACE INTO folder_watches(folder, hwnd, value) VALUES(?, ?, ?)"
                                         : "DELETE FROM folder_watches WHERE folder = ? AND hwnd = ?");
        set.Int(1, m.folder);
        set.Int(2, m.hwnd);
        // The DELETE statement has only two parameters, so the third is bound for the INSERT
        // alone.
        if (m.value != 0) set.Int(3, m.value);
        if (!set.Done()) reply.error = ERROR_BADDB;
    }
    return reply;
}

proto::PimQueryItems::Reply Handle(Device& d, Process&, const proto::PimQueryItems& m)
{
    proto::PimQueryItems::Reply reply;
    if (m.folder != olFolderCalendar && m.folder != olFolderTasks) {
        // Queries answer with HRESULT values, unlike the notification request above, which answers
        // with Win32 errors.
        reply.error = static_cast<uint32_t>(E_INVALIDARG);
        return reply;
    }
    if (!EnsureTables(d)) {
        reply.error = static_cast<uint32_t>(E_FAIL);
        return reply;
    }
    // Patterns are expanded before the restriction is applied, so a limit on the end is tested
    // against each occurrence and not against the first appointment.
    reply.items = m.folder == olFolderCalendar ? Appointments(d, m.occurrences) : Tasks(d);
    if (!Restrict(m.restriction, reply.items) || !Sort(m.sortProperty, m.descending, reply.items)) {
        // Either step may fail after items have been loaded or filtered, and an error must not
        // carry a partial list.
        reply.items.clear();
        reply.error = static_cast<uint32_t>(E_INVALIDARG);
    }
    return reply;
}

ControlAnswer AppointmentCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage =
        "usage: appointment add SUBJECT START END [--location TEXT] [--all-day] "
        "[--yearly|--monthly|--weekly|--daily] | appointment delete ID | appointment list";
    if (!EnsureTables(d)) return ControlAnswer{ERROR_BADDB, "the calendar cannot be opened"};
    // The forms are told apart by their exact number of words. A list or delete with a word too
    // many goes on to the add form below and ends in the usage text.
    if (args.size() == 2 && args[1] == "list") {
        Statement list(d.db,
                       "SELECT id, subject, location, start, end, all_day, recurrence FROM appointments ORDER BY id");
        std::string out;
        bool first = true;
        while (list.Row()) {
            const std::string start = LocalMsText(list.IntAt(3)), end = LocalMsText(list.IntAt(4));
            if (json) {
                out += Formatted("%s{\"id\": %" PRId64
                                 ", \"subject\": %s, \"location\": %s, \"start\": \"%s\", \"end\": \"%s\","
                                 " \"allDay\": %s, \"recurs\": \"%s\"}",
                                 first ? "\n  " : ",\n  ", list.IntAt(0), JsonQuote(list.TextAt(1)).c_str(),
                                 JsonQuote(list.TextAt(2)).c_str(), start.c_str(), end.c_str(),
                                 list.IntAt(5) ? "true" : "false", PatternName(list.IntAt(6)));
            } else {
                out += Formatted("%" PRId64 " \"%s\" %s %s \"%s\"%s %s\n", list.IntAt(0), list.TextAt(1).c_str(),
                                 start.c_str(), end.c_str(), list.TextAt(2).c_str(), list.IntAt(5) ? " all-day" : "",
                                 PatternName(list.IntAt(6)));
            }
            first = false;
        }
        return ControlAnswer{0, json ? "[" + out + "\n]" : out};
    }
    if (args.size() == 3 && args[1] == "delete") {
        int64_t id = 0;
        if (!ParseId(args[2], id)) return Fail("not an appointment id: " + args[2]);
        if (!ChangeRow(d, "DELETE FROM appointments WHERE id = ?", id)) return Fail("no appointment " + args[2]);
        // Sent only after the row is gone; an id that was not found has already returned.
        NotifyChange(d, olFolderCalendar, PIM_ITEM_DELETED_REMOTE, static_cast<uint64_t>(id));
        return ControlAnswer{};
    }
    if (args.size() < 5 || args[1] != "add") return Fail(usage);
    int64_t start = 0, end = 0;
    if (!ParseLocalMs(args[3], start) || !ParseLocalMs(args[4], end))
        return Fail("times must be YYYY-MM-DDTHH:MM:SS: " + args[3] + " " + args[4]);
    // An end equal to the start is accepted and gives an appointment of no length.
    if (end < start) return Fail("the end " + args[4] + " is before the start " + args[3]);
    std::string location;
    bool allDay = false;
    int64_t pattern = kNoPattern;
    // The options may come in any order, and of several patterns the last one counts. A --location
    // without a text behind it ends in the usage text.
    for (size_t i = 5; i < args.size(); ++i) {
        if (args[i] == "--location" && i + 1 < args.size()) location = args[++i];
        else if (args[i] == "--all-day") allDay = true;
        else if (args[i] == "--yearly") pattern = olRecursYearly;
        else if (args[i] == "--monthly") pattern = olRecursMonthly;
        else if (args[i] == "--weekly") pattern = olRecursWeekly;
        else if (args[i] == "--daily") pattern = olRecursDaily;
        else return Fail(usage);
    }
    Statement add(
        d.db, "INSERT INTO appointments(subject, location, start, end, all_day, recurrence) VALUES(?, ?, ?, ?, ?, ?)");
    // The texts are bound as parameters, so quotes in a subject or location are stored as they are
    // and cannot change the statement.
    add.Text(1, args[2]);
    add.Text(2, location);
    add.Int(3, start);
    add.Int(4, end);
    add.Int(5, allDay);
    add.Int(6, pattern);
    if (!add.Done()) return ControlAnswer{ERROR_BADDB, sqlite3_errmsg(d.db)};
    // Read before anything else is inserted on this connection, because the value is that of the
    // latest insert.
    const auto id = static_cast<uint64_t>(sqlite3_last_insert_rowid(d.db));
    NotifyChange(d, olFolderCalendar, PIM_ITEM_CREATED_REMOTE, id);
    return Added(id, json);
}

ControlAnswer TaskCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage =
        "usage: task add SUBJECT [--due TIME] [--importance low|normal|high] | task complete|delete ID | task list";
    if (!EnsureTables(d)) return ControlAnswer{ERROR_BADDB, "the task store cannot be opened"};
    if (args.size() == 2 && args[1] == "list") {
        Statement list(d.db, "SELECT id, subject, due, importance, complete FROM tasks ORDER BY id");
        std::string out;
        bool first = true;
        while (list.Row()) {
            // The stored value for no due date is shown as "none" and not as a date far in the
            // future.
            const std::string due = list.IntAt(2) == kNoDueMs ? "none" : LocalMsText(list.IntAt(2));
            if (json) {
                out += Formatted("%s{\"id\": %" PRId64 ", \"subject\": %s, \"due\": \"%s\", \"importance\": %" PRId64
                                 ", \"complete\": %s}",
                                 first ? "\n  " : ",\n  ", list.IntAt(0), JsonQuote(list.TextAt(1)).c_str(),
                                 due.c_str(), list.IntAt(3), list.IntAt(4) ? "true" : "false");
            } else {
                out += Formatted("%" PRId64 " \"%s\" due %s importance %" PRId64 "%s\n", list.IntAt(0),
                                 list.TextAt(1).c_str(), due.c_str(), list.IntAt(3), list.IntAt(4) ? " complete" : "");
            }
            first = false;
        }
        return ControlAnswer{0, json ? "[" + out + "\n]" : out};
    }
    if (args.size() == 3 && (args[1] == "complete" || args[1] == "delete")) {
        int64_t id = 0;
        if (!ParseId(args[2], id)) return Fail("not a task id: " + args[2]);
        const bool complete = args[1] == "complete";
        if (!ChangeRow(d, complete ? "UPDATE tasks SET complete = 1 WHERE id = ?" : "DELETE FROM tasks WHERE id = ?",
                       id))
            return Fail("no task " + args[2]);
        // The count is published before the message goes out, so a program woken by it already
        // reads the new number.
        PublishOpenTasks(d);
        NotifyChange(d, olFolderTasks, complete ? PIM_ITEM_CHANGED_REMOTE : PIM_ITEM_DELETED_REMOTE,
                     static_cast<uint64_t>(id));
        return ControlAnswer{};
    }
    if (args.size() < 3 || args[1] != "add") return Fail(usage);
    int64_t due = kNoDueMs, importance = olImportanceNormal;
    for (size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--due" && i + 1 < args.size()) {
            // The index moves on while the time is parsed, so args[i] in the error text is the
            // time and no longer the option.
            if (!ParseLocalMs(args[++i], due)) return Fail("time must be YYYY-MM-DDTHH:MM:SS: " + args[i]);
        } else if (args[i] == "--importance" && i + 1 < args.size()) {
            const std::string& level = args[++i];
            if (level == "low") importance = olImportanceLow;
            else if (level == "normal") importance = olImportanceNormal;
            else if (level == "high") importance = olImportanceHigh;
            else return Fail("importance is low, normal or high: " + level);
        } else {
            return Fail(usage);
        }
    }
    // A new task is always open, which is why complete is a fixed 0, and it raises the count
    // published below.
    Statement add(d.db, "INSERT INTO tasks(subject, due, importance, complete) VALUES(?, ?, ?, 0)");
    add.Text(1, args[2]);
    add.Int(2, due);
    add.Int(3, importance);
    if (!add.Done()) return ControlAnswer{ERROR_BADDB, sqlite3_errmsg(d.db)};
    const auto id = static_cast<uint64_t>(sqlite3_last_insert_rowid(d.db));
    PublishOpenTasks(d);
    NotifyChange(d, olFolderTasks, PIM_ITEM_CREATED_REMOTE, id);
    return Added(id, json);
}

}  // namespace dev
