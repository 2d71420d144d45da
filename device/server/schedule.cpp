// The scheduled notifications' store in device.db, their requests, and the
// server timers that fire them.
#include "device/server/schedule.h"
#include "device/server/output.h"
#include "device/server/power.h"
#include "device/server/requests.h"
#include "device/server/store_helpers.h"

#include "platform/error.h"
#include "platform/path.h"
#include "platform/text.h"

#include <cinttypes>

namespace dev {

namespace {

// Notification handles stay clear of the numbers kernel handles take.
constexpr int64_t kFirstHandle = 0x40000000;
// The part of an application's name before the event's own name; Fire compares it without regard
// to the folding of names and cuts it off.
constexpr char16_t kNamedEvents[] = u"\\\\.\\Notifications\\NamedEvents\\";

// Each entry point calls this before it touches the tables, and a missing database counts as
// failure. The triggers are in a lasting table, but the timer numbers are in a TEMP one, which
// SQLite drops with the connection, so numbers from an earlier run are not taken for live timers.
bool EnsureTable(Device& d)
{
    return d.db != nullptr &&
           sqlite3_exec(d.db,
                        "CREATE TABLE IF NOT EXISTS user_notifications(handle INTEGER PRIMARY KEY, type INTEGER NOT"
                        " NULL, event INTEGER NOT NULL, application TEXT NOT NULL, arguments TEXT NOT NULL,"
                        " start INTEGER NOT NULL, finish INTEGER NOT NULL);"
                        "CREATE TEMP TABLE IF NOT EXISTS armed_notifications(handle INTEGER PRIMARY KEY,"
                        " timer INTEGER NOT NULL);",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Declared ahead because Arm and Fire need each other: Arm's timer calls Fire, and Fire arms a
// trigger that is not due yet.
void Fire(Device& d, int64_t handle);

// One server timer per trigger: arming again replaces it.
void Arm(Device& d, int64_t handle, int64_t startLocalMs)
{
    Statement armed(d.db, "SELECT timer FROM armed_notifications WHERE handle = ?");
    armed.Int(1, handle);
    if (armed.Row()) CancelTimer(d, static_cast<uint64_t>(armed.IntAt(0)));
    // The timer carries only the handle. Fire reads the trigger again from the database, so what
    // counts is its state when the timer runs, not when it was armed.
    const uint64_t timer =
        AddTimer(d, TickOfLocalMs(d, startLocalMs), [handle](Device& device) { Fire(device, handle); });
    Statement remember(d.db, "INSERT OR REPLACE INTO armed_notifications(handle, timer) VALUES(?, ?)");
    remember.Int(1, handle);
    remember.Int(2, static_cast<int64_t>(timer));
    remember.Done();
}

// Arm writes only to armed_notifications, so the rows being read here do not change under the
// loop.
void ArmAll(Device& d)
{
    Statement all(d.db, "SELECT handle, start FROM user_notifications");
    while (all.Row()) Arm(d, all.IntAt(0), all.IntAt(1));
}

// A trigger's timer may outlive it (cleared): it acts only on a trigger
// that is still there and due.
void Fire(Device& d, int64_t handle)
{
    // The timer that led here has run, so its number is forgotten first; otherwise the next Arm
    // for this handle would cancel a number that is already spent.
    Statement disarm(d.db, "DELETE FROM armed_notifications WHERE handle = ?");
    disarm.Int(1, handle);
    disarm.Done();
    Statement find(d.db, "SELECT application, start FROM user_notifications WHERE handle = ?");
    find.Int(1, handle);
    // ScheduleClear deletes the trigger but leaves its timer running; such a timer ends here.
    if (!find.Row()) return;
    const std::u16string application = WideFromUtf8(find.TextAt(0));
    const int64_t start = find.IntAt(1);
    // A trigger for 09:00 whose timer runs when the local clock reads 08:59 is kept and armed
    // again for its own time.
    if (start > LocalNowMs(d)) {
        Arm(d, handle, start);
        return;
    }
    // Deleted before the application is looked at, so a trigger is gone after its time even when
    // it names no event that can be set.
    Statement remove(d.db, "DELETE FROM user_notifications WHERE handle = ?");
    remove.Int(1, handle);
    remove.Done();
    const std::u16string prefix = kNamedEvents;
    // A name no longer than the prefix has no event name after it and is refused too. Both sides
    // are folded, so the prefix matches in whatever case FoldName treats as equal.
    if (application.size() <= prefix.size() || FoldName(application.substr(0, prefix.size())) != FoldName(prefix)) {
        Log(d, "scheduled notification 0x%" PRIx64 " for %s: only named events are set", handle,
            Utf8FromWide(application).c_str());
        return;
    }
    const std::u16string name = application.substr(prefix.size());
    WakeUnattended(d);
    AddTraceNote(d, "device", "scheduled event " + Utf8FromWide(name));
    auto named = d.namedObjects.find(FoldName(name));
    // The lookup is tested first, since only a found entry gives an object to index; a named
    // object of another type is logged and not signalled.
    if (named == d.namedObjects.end() || d.objects[named->second].type != ObjectType::Event) {
        Log(d, "scheduled notification 0x%" PRIx64 ": no event %s", handle, Utf8FromWide(name).c_str());
        return;
    }
    SignalObject(d, named->second);
}

}  // namespace

bool OpenSchedule(Device& d, std::string& error)
{
    if (!EnsureTable(d)) {
        error = "the scheduled notifications cannot be opened";
        return false;
    }
    ArmAll(d);
    return true;
}

// A timer is set for a tick worked out from the local time, and that tick is wrong once the clock
// moves. Arming each trigger again replaces its timer with one for the new tick.
void ScheduleClockSet(Device& d)
{
    if (EnsureTable(d)) ArmAll(d);
}

proto::ScheduleSet::Reply Handle(Device& d, Process&, const proto::ScheduleSet& m)
{
    proto::ScheduleSet::Reply reply;
    if (!EnsureTable(d)) {
        reply.error = ERROR_BADDB;
        return reply;
    }
    // The handle is chosen inside the insert: an empty table gives max(0x40000000, 0) =
    // 0x40000000, and a highest handle of 0x40000005 gives 0x40000006. The handle of a cleared
    // highest trigger can come back; Arm then cancels the timer left over from the old one.
    Statement add(d.db,
                  "INSERT INTO user_notifications(handle, type, event, application, arguments, start, finish)"
                  " VALUES((SELECT max(?, coalesce(max(handle) + 1, 0)) FROM user_notifications), ?, ?, ?, ?, ?, ?)");
    add.Int(1, kFirstHandle);
    add.Int(2, m.trigger.type);
    add.Int(3, m.trigger.event);
    add.Text(4, Utf8FromWide(m.trigger.application));
    add.Text(5, Utf8FromWide(m.trigger.arguments));
    add.Int(6, m.trigger.start);
    add.Int(7, m.trigger.end);
    if (!add.Done()) {
        reply.error = ERROR_BADDB;
        return reply;
    }
    // An INTEGER PRIMARY KEY is SQLite's rowid, so the last inserted rowid is the handle the
    // statement chose.
    const int64_t handle = sqlite3_last_insert_rowid(d.db);
    reply.handle = static_cast<uint32_t>(handle);
    Arm(d, handle, m.trigger.start);
    return reply;
}

proto::ScheduleHandles::Reply Handle(Device& d, Process&, const proto::ScheduleHandles&)
{
    proto::ScheduleHandles::Reply reply;
    if (!EnsureTable(d)) {
        reply.error = ERROR_BADDB;
        return reply;
    }
    Statement all(d.db, "SELECT handle FROM user_notifications ORDER BY handle");
    while (all.Row()) reply.handles.push_back(static_cast<uint32_t>(all.IntAt(0)));
    return reply;
}

proto::ScheduleGet::Reply Handle(Device& d, Process&, const proto::ScheduleGet& m)
{
    proto::ScheduleGet::Reply reply;
    if (!EnsureTable(d)) {
        reply.error = ERROR_BADDB;
        return reply;
    }
    Statement find(
        d.db, "SELECT type, event, application, arguments, start, finish FROM user_notifications WHERE handle = ?");
    find.Int(1, m.handle);
    if (!find.Row()) {
        reply.error = ERROR_INVALID_HANDLE;
        return reply;
    }
    // Filled by position: the columns of the SELECT must stay in the order of the trigger's
    // fields.
    reply.trigger = proto::ScheduledTrigger{static_cast<uint32_t>(find.IntAt(0)),
                                            static_cast<uint32_t>(find.IntAt(1)),
                                            WideFromUtf8(find.TextAt(2)),
                                            WideFromUtf8(find.TextAt(3)),
                                            find.IntAt(4),
                                            find.IntAt(5)};
    return reply;
}

proto::ScheduleClear::Reply Handle(Device& d, Process&, const proto::ScheduleClear& m)
{
    proto::ScheduleClear::Reply reply;
    if (!EnsureTable(d)) {
        reply.error = ERROR_BADDB;
        return reply;
    }
    Statement remove(d.db, "DELETE FROM user_notifications WHERE handle = ?");
    remove.Int(1, m.handle);
    // Deleting no row is still a success for SQLite, so the count of changed rows is what tells an
    // unknown handle. The timer is left to Fire, which finds no trigger and returns.
    if (!remove.Done() || sqlite3_changes(d.db) != 1) reply.error = ERROR_INVALID_HANDLE;
    return reply;
}

ControlAnswer ScheduleCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() != 2 || args[1] != "list") return ControlAnswer{ERROR_INVALID_PARAMETER, "usage: schedule list"};
    if (!EnsureTable(d)) return ControlAnswer{ERROR_BADDB, "the scheduled notifications cannot be opened"};
    // In the order the triggers come due; those with the same start are ordered by handle.
    Statement all(d.db, "SELECT handle, start, application, arguments FROM user_notifications ORDER BY start, handle");
    std::string out;
    bool first = true;
    while (all.Row()) {
        const std::string at = LocalMsText(all.IntAt(1));
        if (json) {
            // The separator goes before each entry, so there is no comma after the last one, and
            // an empty list closes as a bracket, a newline and a bracket.
            out += Formatted("%s{\"handle\": \"0x%08" PRIx64
                             "\", \"time\": \"%s\", \"application\": %s,"
                             " \"arguments\": %s}",
                             first ? "\n  " : ",\n  ", all.IntAt(0), at.c_str(), JsonQuote(all.TextAt(2)).c_str(),
                             JsonQuote(all.TextAt(3)).c_str());
        } else {
            out += Formatted("0x%08" PRIx64 " %s \"%s\" \"%s\"\n", all.IntAt(0), at.c_str(), all.TextAt(2).c_str(),
                             all.TextAt(3).c_str());
        }
        first = false;
    }
    return ControlAnswer{0, json ? "[" + out + "\n]" : out};
}

}  // namespace dev
