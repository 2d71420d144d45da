// The control interface: the commands a user or a test drives the phone
// with, answered in plain text or JSON. Commands that wait (idle, clock
// advance) answer once the device got there.
#include "device/server/requests.h"
#include "device/server/input.h"
#include "platform/error.h"
#include "platform/message.h"
#include "device/server/output.h"
#include "device/server/power.h"
#include "device/server/profile.h"
#include "device/server/screen.h"
#include "device/server/calendar.h"
#include "device/server/contacts.h"
#include "device/server/message_stores.h"
#include "device/server/reminders.h"
#include "device/server/schedule.h"
#include "device/server/notifications.h"
#include "device/server/state.h"
#include "device/server/call_log.h"
#include "device/server/telephony.h"
#include "device/server/sound.h"
#include "device/server/sensors.h"
#include "device/server/weather.h"
#include "platform/registry.h"
#include "platform/timeconv.h"
#include "platform/text.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace dev {

namespace {

// Checks who may send a control command, finds its handler by name and sends back an error code
// and a text. Handle looks the first word up in kCommands; a handler fills an Answer, which may
// also carry steps for work that takes device time. An Answer without steps is replied to at once,
// while steps, idle and clock advance become a PendingControl in d.pendingControls that
// FinishControl later answers under the stored sequence number. In the meantime the calling
// program's thread is parked in ServerWait. Clock times are read and printed as local time in the
// zone of the device's profile, but handled as UTC milliseconds.
TIME_ZONE_INFORMATION ZoneOf(Device& d) { return TimeZoneOf(ProfileNamed(d.options.profile)); }

// Local time as YYYY-MM-DDTHH:MM:SS.
std::string TimeText(Device& d, int64_t utcMs)
{
    SYSTEMTIME utc{}, local{};
    TIME_ZONE_INFORMATION zone = ZoneOf(d);
    // Both conversions can fail, for example on a time out of range; a question mark then stands
    // in, so the status text still has its time field.
    if (!SystemTimeFromMilliseconds(utcMs, &utc) || !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) return "?";
    return LocalTimeText(local);
}

// The reverse of TimeText: reads local time in the profile's zone and gives UTC milliseconds. On
// failure utcMs keeps its old value.
bool ParseTime(Device& d, const std::string& text, int64_t& utcMs)
{
    SYSTEMTIME local{}, utc{};
    TIME_ZONE_INFORMATION zone = ZoneOf(d);
    // LONGLONG and int64_t may be distinct types of the same size, so the result goes through a
    // local variable instead of passing the address of utcMs.
    LONGLONG ms = 0;
    if (!ParseLocalTime(text, local) || !TzSpecificLocalTimeToSystemTime(&zone, &local, &utc) ||
        !SystemTimeToMilliseconds(utc, &ms))
        return false;
    utcMs = ms;
    return true;
}

// "binary 01 02", "dword 5" or "dword 0x10", "sz text".
bool ParseRegData(const std::string& type, const std::vector<std::string>& words, uint32_t& regType,
                  std::vector<uint8_t>& data, std::string& error)
{
    // Bytes are appended below, so whatever the caller's vector held must go first. After a
    // failure it may hold the bytes read so far; use it only when the result is true.
    data.clear();
    if (type == "dword") {
        if (words.size() != 1) {
            error = "a dword takes one number";
            return false;
        }
        char* end = nullptr;
        // Base 0 takes the prefix into account: "16" and "0x10" both give 16, and a leading zero
        // means octal, so "010" gives 8.
        unsigned long long value = std::strtoull(words[0].c_str(), &end, 0);
        // Refuses words without digits, trailing characters as in "5x", and values over 32 bits.
        // strtoull accepts a minus sign and wraps, so "-1" becomes a huge number and fails the
        // range check.
        if (end == words[0].c_str() || *end != 0 || value > 0xFFFFFFFFull) {
            error = "not a 32-bit number: " + words[0];
            return false;
        }
        regType = REG_DWORD;
        data = DwordBytes(static_cast<uint32_t>(value));
        return true;
    }
    if (type == "binary") {
        regType = REG_BINARY;
        for (const std::string& word : words) {
            // Bytes may come as separate words or packed in one, with commas or spaces between:
            // "01 02", "01,02" and "0102" all give the bytes 01 and 02. No words at all give an
            // empty value.
            for (size_t i = 0; i < word.size();) {
                while (i < word.size() && (word[i] == ',' || word[i] == ' ')) ++i;
                // Separators at the end of a word, as in "01,", end it without an error.
                if (i >= word.size()) break;
                // Each byte needs exactly two digits, so "1" or "012" is refused. The length test
                // comes first and keeps the second digit inside the word.
                if (i + 2 > word.size() || !isxdigit(word[i]) || !isxdigit(word[i + 1])) {
                    error = "not hex bytes: " + word;
                    return false;
                }
                // stoul cannot throw here, since both characters were just checked to be hex
                // digits.
                data.push_back(static_cast<uint8_t>(std::stoul(word.substr(i, 2), nullptr, 16)));
                i += 2;
            }
        }
        return true;
    }
    if (type == "sz") {
        regType = REG_SZ;
        std::string text;
        // The command line was split into words, so the text is joined again with single spaces;
        // runs of spaces survive only inside one word.
        for (size_t i = 0; i < words.size(); ++i) text += (i ? " " : "") + words[i];
        data = TextBytes(WideFromUtf8(text));
        return true;
    }
    error = "type must be binary, dword or sz";
    return false;
}

// Formats a stored value by its type: a number for a dword, text for the string types, hex bytes
// for the rest. The JSON form must end in the closing brace, because Registry inserts the byte
// count just before it.
std::string RegDataText(uint32_t type, const std::vector<uint8_t>& data, bool json)
{
    std::string typeName, text;
    // The size is checked as well as the type, so a REG_DWORD with other than four bytes falls to
    // the last branch and prints as REG_TYPE_4 with its raw bytes.
    if (type == REG_DWORD && data.size() == 4) {
        // The lowest byte comes first: 10 00 00 00 in hex is 16. The top byte is cast before the
        // shift, because shifting a set high bit into a signed int would overflow.
        uint32_t v =
            static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
        typeName = "REG_DWORD";
        text = std::to_string(v);
        if (json) return "{\"type\": \"REG_DWORD\", \"data\": " + text + "}";
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        typeName = "REG_SZ";
        text = Utf8FromWide(TextOfBytes(data));
        if (json) return "{\"type\": \"REG_SZ\", \"data\": " + JsonQuote(text) + "}";
    } else {
        typeName = type == REG_BINARY ? "REG_BINARY" : Formatted("REG_TYPE_%u", type);
        for (size_t i = 0; i < data.size(); ++i) text += Formatted(i ? " %02x" : "%02x", data[i]);
        if (json) return "{\"type\": " + JsonQuote(typeName) + ", \"data\": " + JsonQuote(text) + "}";
    }
    return typeName + " " + text;
}

// Left and top, then right and bottom: a window from 0,26 to 240,294 prints as "0,26-240,294".
std::string RectText(const proto::Rect& r) { return Formatted("%d,%d-%d,%d", r.left, r.top, r.right, r.bottom); }

// Writes a window and then its children, depth first. Plain text shows the nesting by indenting
// two spaces for each level; JSON is one flat list in which the parent field carries the nesting.
// An unknown handle adds nothing, and its children are not visited.
void WindowLines(Device& d, uint32_t hwnd, int depth, bool json, std::string& out, bool& first)
{
    Window* w = FindWindow(d, hwnd);
    if (w == nullptr) return;
    // A minimized window is reported as not visible even when its visible flag is set; the
    // minimized field tells the two cases apart.
    bool onScreen = w->visible && !w->minimized;
    std::string process = ProcessName(d, w->pid);
    if (json) {
        out += first ? "\n  " : ",\n  ";
        // The flag is shared by the whole recursion and by the caller's loop, so exactly one entry
        // in the list goes without a leading comma.
        first = false;
        out += Formatted(
            "{\"hwnd\": \"0x%08x\", \"class\": %s, \"title\": %s, \"process\": %s, \"pid\": %u, "
            "\"visible\": %s, \"minimized\": %s, \"rect\": [%d, %d, %d, %d], \"foreground\": %s, "
            "\"parent\": \"0x%08x\", \"topmost\": %s}",
            w->hwnd, JsonQuote(Utf8FromWide(w->className)).c_str(), JsonQuote(Utf8FromWide(w->title)).c_str(),
            JsonQuote(process).c_str(), w->pid, onScreen ? "true" : "false", w->minimized ? "true" : "false",
            w->rect.left, w->rect.top, w->rect.right, w->rect.bottom, d.foreground == w->hwnd ? "true" : "false",
            w->parent, (w->exStyle & WS_EX_TOPMOST) ? "true" : "false");
    } else {
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        out += Formatted("0x%08x %s \"%s\" %s %s %s", w->hwnd, Utf8FromWide(w->className).c_str(),
                         Utf8FromWide(w->title).c_str(), process.c_str(), onScreen ? "visible" : "hidden",
                         RectText(w->rect).c_str());
        if (w->minimized) out += " minimized";
        if (d.foreground == w->hwnd) out += " foreground";
        out += "\n";
    }
    for (uint32_t child : w->children) WindowLines(d, child, depth + 1, json, out, first);
}

// One trace entry as a line or a JSON object. An entry with a note shows only tick, sender and
// note; other entries describe a message.
std::string TraceLine(const TraceEntry& e, bool json)
{
    std::string receiver = Utf8FromWide(e.receiverClass);
    if (json) {
        if (!e.note.empty())
            return Formatted("{\"tick\": %" PRId64 ", \"sender\": %s, \"note\": %s}", e.tick,
                             JsonQuote(e.sender).c_str(), JsonQuote(e.note).c_str());
        // The result depends on how far a sent message got: pending until it is answered, then
        // timeout, failed or the number returned. The answered flag is tested first, so the other
        // two count only once it is set. A posted message has no result and gives null.
        return Formatted("{\"tick\": %" PRId64
                         ", \"sender\": %s, \"class\": %s, \"message\": \"0x%04X\", "
                         "\"wParam\": %" PRIu64 ", \"lParam\": %" PRId64 ", \"kind\": \"%s\", \"result\": %s}",
                         e.tick, JsonQuote(e.sender).c_str(), JsonQuote(receiver).c_str(), e.message, e.wParam,
                         e.lParam, e.send ? "send" : "post",
                         !e.send       ? "null"
                         : !e.answered ? "\"pending\""
                         : e.timedOut  ? "\"timeout\""
                         : e.failed    ? "\"failed\""
                                       : std::to_string(e.result).c_str());
    }
    if (!e.note.empty()) return Formatted("%" PRId64 " %s note %s", e.tick, e.sender.c_str(), e.note.c_str());
    std::string line = Formatted("%" PRId64 " %s %s 0x%04X %" PRIu64 " %" PRId64 " %s", e.tick, e.sender.c_str(),
                                 receiver.c_str(), e.message, e.wParam, e.lParam, e.send ? "send" : "post");
    // The same choice as in JSON, except that a posted message adds nothing to the line.
    if (e.send)
        line += !e.answered  ? " pending"
                : e.timedOut ? " timeout"
                : e.failed   ? " failed"
                             : " " + std::to_string(e.result);
    return line;
}

using Answer = ControlAnswer;

// The answer to a wrongly written command. Handlers that pass on an error from the device put that
// code in the Answer themselves.
Answer Fail(const std::string& message) { return Answer{ERROR_INVALID_PARAMETER, message}; }

Answer Status(Device& d, const std::vector<std::string>&, bool json)
{
    // Exited processes can still be in d.processes, so the running ones are counted one by one
    // instead of taking the map's size.
    size_t running = 0;
    for (auto& [pid, p] : d.processes)
        if (!p.exited) ++running;
    std::string foreground = d.foreground ? Formatted("0x%08x", d.foreground) : std::string("none");
    // This value is UTC; TimeText turns it into local time below.
    int64_t local = UtcNowMs(d);
    if (json) {
        // The screen, sound, power and sensor parts follow the idle value with no separator in the
        // format, so each part that is not empty has to bring its own leading comma.
        return Answer{0, Formatted("{\"root\": %s, \"profile\": %s, \"clock\": \"%s\", \"tick\": %" PRId64
                                   ", \"time\": \"%s\", \"processes\": %zu, \"windows\": %zu, \"foreground\": \"%s\", "
                                   "\"idle\": %s%s%s%s%s}",
                                   JsonQuote(d.options.root).c_str(), JsonQuote(d.options.profile).c_str(),
                                   d.options.manualClock ? "manual" : "real", Now(d), TimeText(d, local).c_str(),
                                   running, d.windows.size(), foreground.c_str(), EverythingIdle(d) ? "true" : "false",
                                   ScreenStatus(d, true).c_str(), SoundStatus(d, true).c_str(),
                                   PowerStatus(d, true).c_str(), SensorStatus(d, true).c_str())};
    }
    // Here the four parts come after a line break and are joined directly, so each has to bring
    // its own line ends.
    return Answer{
        0, Formatted("root %s\nprofile %s\nclock %s, tick %" PRId64 " ms, time %s\nprocesses %zu\n"
                     "windows %zu\nforeground %s\nidle %s\n%s%s%s%s",
                     d.options.root.c_str(), d.options.profile.c_str(), d.options.manualClock ? "manual" : "real",
                     Now(d), TimeText(d, local).c_str(), running, d.windows.size(), foreground.c_str(),
                     EverythingIdle(d) ? "yes" : "no", ScreenStatus(d, false).c_str(), SoundStatus(d, false).c_str(),
                     PowerStatus(d, false).c_str(), SensorStatus(d, false).c_str())};
}

Answer Processes(Device& d, const std::vector<std::string>&, bool json)
{
    std::string out;
    bool first = true;
    for (auto& [pid, p] : d.processes) {
        if (p.exited) continue;
        std::string name = ProcessName(d, pid);
        size_t threads = 0;
        // Threads are kept in one map for the whole device, so a process's threads are found by
        // comparing their pid.
        for (auto& [tid, t] : d.threads)
            if (t.pid == pid) ++threads;
        if (json) {
            out += first ? "\n  " : ",\n  ";
            out += Formatted(
                "{\"pid\": %u, \"name\": %s, \"path\": %s, \"commandLine\": %s, \"hostPid\": %d, "
                "\"threads\": %zu}",
                pid, JsonQuote(name).c_str(), JsonQuote(Utf8FromWide(p.exePath)).c_str(),
                JsonQuote(Utf8FromWide(p.commandLine)).c_str(), p.hostPid, threads);
        } else {
            out += Formatted("%u %s \"%s\" host %d threads %zu\n", pid, name.c_str(),
                             Utf8FromWide(p.commandLine).c_str(), p.hostPid, threads);
        }
        // Cleared only after an entry was written. A skipped process does not reach this line, so
        // the list cannot start with a comma.
        first = false;
    }
    return Answer{0, json ? "[" + out + "\n]" : out};
}

Answer Windows(Device& d, const std::vector<std::string>&, bool json)
{
    std::string out;
    bool first = true;
    // Follows the z-order, with each window's children right after it. The one flag passed to
    // every call keeps the commas right across windows.
    for (uint32_t hwnd : d.zOrder) WindowLines(d, hwnd, 0, json, out, first);
    return Answer{0, json ? "[" + out + "\n]" : out};
}

// Prints the trace in stored order, or empties it with "trace clear". Printing leaves the entries
// in place, so a test that wants only new ones clears first.
Answer Trace(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() > 1 && args[1] == "clear") {
        d.trace.clear();
        return Answer{};
    }
    std::string out;
    for (size_t i = 0; i < d.trace.size(); ++i) {
        if (json) out += (i ? ",\n  " : "\n  ") + TraceLine(d.trace[i], true);
        else out += TraceLine(d.trace[i], false) + "\n";
    }
    return Answer{0, json ? "[" + out + "\n]" : out};
}

// The words are "reg", the verb, the key and then the value name. Every verb needs a key, so the
// length is checked once here and args[2] can be used below; each verb checks for itself what it
// needs beyond that.
Answer Registry(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() < 3) return Fail("usage: reg get|set|delete|export|deny|allow KEY [VALUE [TYPE DATA]]");
    const std::string& verb = args[1];
    std::u16string key = WideFromUtf8(args[2]);
    if (verb == "get") {
        if (args.size() != 4) return Fail("usage: reg get KEY VALUE");
        uint32_t type = 0;
        std::vector<uint8_t> data;
        uint32_t error = RegistryGet(d, key, WideFromUtf8(args[3]), type, data);
        if (error != 0) return Answer{error, "no value " + args[3] + " under " + args[2]};
        if (json) {
            // The byte count as stored: a text's terminator is part of it.
            std::string text = RegDataText(type, data, true);
            // Goes in before the closing brace: {"type": "REG_DWORD", "data": 5} becomes {"type":
            // "REG_DWORD", "data": 5, "bytes": 4}.
            text.insert(text.size() - 1, Formatted(", \"bytes\": %zu", data.size()));
            return Answer{0, text};
        }
        return Answer{0, RegDataText(type, data, false) + "\n"};
    }
    if (verb == "set") {
        if (args.size() < 5) return Fail("usage: reg set KEY VALUE binary|dword|sz DATA");
        uint32_t type = 0;
        std::vector<uint8_t> data;
        std::string error;
        // The data starts at the sixth word and may be empty: binary then stores no bytes and sz
        // an empty text, while dword is refused. For "reg set K V dword 0x10" the words are just
        // "0x10".
        if (!ParseRegData(args[4], std::vector<std::string>(args.begin() + 5, args.end()), type, data, error))
            return Fail(error);
        uint32_t result = RegistrySet(d, key, WideFromUtf8(args[3]), type, data);
        if (result != 0) return Answer{result, "cannot set " + args[3] + " under " + args[2]};
        return Answer{};
    }
    if (verb == "delete") {
        // With a value name only that value is deleted; with just a key the key itself goes.
        uint32_t result = args.size() == 4 ? RegistryDelete(d, key, WideFromUtf8(args[3])) : RegistryDeleteKey(d, key);
        if (result != 0)
            return Answer{result, "nothing to delete at " + args[2] + (args.size() == 4 ? " " + args[3] : "")};
        return Answer{};
    }
    if (verb == "deny" || verb == "allow") {
        if (args.size() != 3) return Fail("usage: reg " + verb + " KEY");
        // The same call serves both verbs: true denies the key, false lifts the denial.
        if (!RegistryDeny(d, key, verb == "deny")) return Fail("no such key root in " + args[2]);
        return Answer{};
    }
    if (verb == "export") {
        std::string text = RegistryExport(d, key, json);
        // An empty export is taken to mean that the key does not exist.
        if (text.empty()) return Answer{ERROR_FILE_NOT_FOUND, "no key " + args[2]};
        return Answer{0, text};
    }
    return Fail("unknown reg command: " + verb);
}

// Lists the open dialogs or presses a button in one. Both use the same list of windows that carry
// dialog data, gathered in z-order.
Answer Dialogs(Device& d, const std::vector<std::string>& args, bool json)
{
    std::vector<Window*> boxes;
    for (uint32_t hwnd : d.zOrder) {
        Window* w = FindWindow(d, hwnd);
        if (w != nullptr && w->dialog) boxes.push_back(w);
    }
    if (args.size() >= 2 && args[1] == "press") {
        if (args.size() < 3) return Fail("usage: dialog press BUTTON");
        std::u16string button = WideFromUtf8(args[2]);
        // The first match in z-order wins, so when two dialogs have an OK button, one call presses
        // only the one that comes first.
        for (Window* w : boxes) {
            for (size_t i = 0; i < w->dialog->buttons.size(); ++i) {
                std::u16string name = w->dialog->buttons[i];
                // Equal length is required first, which keeps button[k] in range below. Case is
                // ignored for plain letters, so "ok" presses "OK".
                bool same = name.size() == button.size();
                for (size_t k = 0; same && k < name.size(); ++k)
                    same = std::tolower(name[k] & 0x7F) == std::tolower(button[k] & 0x7F);
                if (same) {
                    // Labels and ids are parallel lists, so the index of the label picks the id.
                    // The dialog gets the WM_COMMAND a click would give: the id in wParam with
                    // notification code 0, which is BN_CLICKED.
                    PostFromDevice(d, w->hwnd, WM_COMMAND, w->dialog->buttonIds[i], 0, "device");
                    return Answer{};
                }
            }
        }
        return Answer{ERROR_FILE_NOT_FOUND,
                      boxes.empty() ? "no dialog is open" : "no open dialog has a button " + args[2]};
    }
    std::string out;
    bool first = true;
    for (Window* w : boxes) {
        std::string buttons;
        for (size_t i = 0; i < w->dialog->buttons.size(); ++i)
            buttons += (i ? (json ? ", " : " ") : "") +
                       (json ? JsonQuote(Utf8FromWide(w->dialog->buttons[i])) : Utf8FromWide(w->dialog->buttons[i]));
        if (json) {
            out +=
                Formatted("%s{\"hwnd\": \"0x%08x\", \"title\": %s, \"text\": %s, \"process\": %s, \"buttons\": [%s]}",
                          first ? "\n  " : ",\n  ", w->hwnd, JsonQuote(Utf8FromWide(w->title)).c_str(),
                          JsonQuote(Utf8FromWide(w->dialog->text)).c_str(), JsonQuote(ProcessName(d, w->pid)).c_str(),
                          buttons.c_str());
        } else {
            out += Formatted("0x%08x \"%s\" \"%s\" %s [%s]\n", w->hwnd, Utf8FromWide(w->title).c_str(),
                             Utf8FromWide(w->dialog->text).c_str(), ProcessName(d, w->pid).c_str(), buttons.c_str());
        }
        first = false;
    }
    return Answer{0, json ? "[" + out + "\n]" : out};
}

// Starts a program and answers with its pid without waiting for it to end. The words after the
// path become a single command line.
Answer Run(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() < 2) return Fail("usage: run DEVICEPATH [ARGS...]");
    std::string commandLine;
    for (size_t i = 2; i < args.size(); ++i) {
        // A word with a space is put in quotes so that it stays one argument: the words a and "b
        // c" become a "b c".
        bool quote = args[i].find(' ') != std::string::npos;
        commandLine += (i > 2 ? " " : "") + (quote ? "\"" + args[i] + "\"" : args[i]);
    }
    uint32_t pid = 0;
    uint32_t error = LaunchProgram(d, WideFromUtf8(args[1]), WideFromUtf8(commandLine), 0, pid);
    if (error != 0) return Answer{error, "cannot start " + args[1] + Formatted(" (error %u)", error)};
    return Answer{0, json ? Formatted("{\"pid\": %u}", pid) : Formatted("%u\n", pid)};
}

// The commands answered at once, each by its handler; the models of the
// device add theirs here.
struct Command {
    const char* name;
    Answer (*handler)(Device&, const std::vector<std::string>&, bool);
};
// Handle looks here before its own idle, clock and stop, so an entry with one of those names would
// take that command over.
constexpr Command kCommands[] = {
    {"status", Status},
    {"ps", Processes},
    {"windows", Windows},
    {"trace", Trace},
    {"reg", Registry},
    {"dialog", Dialogs},
    {"run", Run},
    {"rotate", RotateCommand},
    {"display", DisplayCommand},
    {"screenshot", ScreenshotCommand},
    {"tap", TapCommand},
    {"drag", DragCommand},
    {"key", KeyCommand},
    {"stylus", StylusCommand},
    {"battery", BatteryCommand},
    {"state", StateCommand},
    {"alarm", AlarmCommand},
    {"contact", ContactCommand},
    {"call", CallCommand},
    {"calllog", CallLogCommand},
    {"sim", SimCommand},
    {"sound", SoundCommand},
    {"power", PowerCommand},
    {"music", MusicCommand},
    {"notify", NotifyCommand},
    {"attrib", AttribCommand},
    {"appointment", AppointmentCommand},
    {"task", TaskCommand},
    {"sms", SmsCommand},
    {"mms", MmsCommand},
    {"email", EmailCommand},
    {"voicemail", VoicemailCommand},
    {"message", MessageCommand},
    {"schedule", ScheduleCommand},
    {"reminder", ReminderCommand},
    {"gsensor", GSensorCommand},
    {"wheel", WheelCommand},
    {"weather", WeatherCommand},
};

}  // namespace

// Fixed widths with leading zeros, so ParseLocalTime reads the text back: 5 March 2024, 7:04:09
// gives 2024-03-05T07:04:09. Milliseconds are dropped.
std::string LocalTimeText(const SYSTEMTIME& local)
{
    return Formatted("%04u-%02u-%02uT%02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                     local.wSecond);
}

// Accepts a date and time with nothing after it, and writes local only on success.
bool ParseLocalTime(const std::string& text, SYSTEMTIME& local)
{
    unsigned y, mo, day, h, mi, s;
    char tail;
    // The extra %c catches trailing text: a full time gives exactly 6 fields,
    // "2024-03-05T07:04:09Z" gives 7 and a time without seconds gives 5.
    if (std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%c", &y, &mo, &day, &h, &mi, &s, &tail) != 6) return false;
    // The fields follow the order of SYSTEMTIME, where the day of the week comes between month and
    // day. It is left 0, as the conversion to file time ignores it.
    const SYSTEMTIME parsed{
        static_cast<WORD>(y),  static_cast<WORD>(mo), 0, static_cast<WORD>(day), static_cast<WORD>(h),
        static_cast<WORD>(mi), static_cast<WORD>(s),  0};
    FILETIME check{};
    // The converted value is not used. The call is there because it fails on dates that do not
    // exist, such as month 13 or 30 February, which the scan lets through.
    if (!SystemTimeToFileTime(&parsed, &check)) return false;
    local = parsed;
    return true;
}

// Ends a command that had to wait: wakes the caller's thread and sends the reply under the
// sequence number of the original request.
void FinishControl(Device& d, PendingControl& pending, const std::string& text)
{
    // A tid of 0 means that no thread was parked. The wake-up does not depend on the connection,
    // so a thread is released even when the reply can no longer be sent.
    if (pending.tid != 0) {
        if (Thread* t = FindThread(d, pending.tid)) t->state = ThreadState::Running;
    }
    proto::ControlText reply;
    reply.text = text;
    // The client may have gone while the command waited; the reply is then dropped.
    if (pending.connection != nullptr && !pending.connection->dead)
        Reply(d, *pending.connection, pending.rpcSeq, reply);
}

// Refuses callers that may not give commands, then runs the command. Each path replies exactly
// once: at once for errors and quick commands, or through FinishControl for those queued in
// d.pendingControls.
void Handle(Device& d, Connection& c, uint32_t seq, const proto::ControlQuery& m)
{
    if (!d.options.controlCommands) {
        Reply(d, c, seq, proto::ControlText{ERROR_ACCESS_DENIED, "this device runs no control commands"});
        return;
    }
    if (c.kind == proto::ClientKind::Program) {
        // Only a test driving its own device may; a program the device
        // started may not steer the simulator.
        Process* p = FindProcess(d, c.pid);
        Thread* t = FindThread(d, m.tid);
        // The thread named in the request must belong to the calling process, because a waiting
        // command changes that thread's state; otherwise one process could park another's thread.
        if (p == nullptr || !p->launchToken.empty() || t == nullptr || t->pid != p->pid) {
            Reply(d, c, seq, proto::ControlText{ERROR_ACCESS_DENIED, "control commands are not for programs"});
            return;
        }
    }
    // What the host changed in watched folders comes before the command.
    TakeInHostFileChanges(d);
    const std::string& command = m.args[0];
    Answer answer;
    const Command* known = nullptr;
    // The loop does not stop at a match, so of two entries with the same name the later would win.
    // The c in the loop hides the connection only there.
    for (const Command& c : kCommands)
        if (command == c.name) known = &c;
    if (known != nullptr) {
        answer = known->handler(d, m.args, m.json);
        // Steps count only without an error; a handler that fails is answered at once with its
        // code and text.
        if (answer.error == 0 && answer.steps) {
            PendingControl pending;
            pending.connection = &c;
            pending.rpcSeq = seq;
            // Only a program has a thread to park; for other clients the 0 tells FinishControl to
            // leave thread states alone.
            pending.tid = c.kind == proto::ClientKind::Program ? m.tid : 0;
            pending.json = m.json;
            pending.what = PendingControl::What::Steps;
            pending.steps = std::move(answer.steps);
            if (pending.tid != 0) {
                // This must come before the control is progressed. If it finishes right away,
                // FinishControl sets the thread to Running, and parking it afterwards would leave
                // it waiting with no one to wake it.
                if (Thread* t = FindThread(d, pending.tid)) t->state = ThreadState::ServerWait;
            }
            d.pendingControls.push_back(std::move(pending));
            ProgressPendingControls(d);
            // No reply here: the request stays open until FinishControl answers it.
            return;
        }
    } else if (command == "idle" || (command == "clock" && m.args.size() >= 3 && m.args[1] == "advance")) {
        // For idle the kind of wait keeps the default of PendingControl; only clock advance sets
        // it, along with a target.
        PendingControl pending;
        pending.connection = &c;
        pending.rpcSeq = seq;
        pending.tid = c.kind == proto::ClientKind::Program ? m.tid : 0;
        pending.json = m.json;
        if (command == "clock") {
            // Only a manual clock can be advanced. This and the next check reply and return before
            // the thread is parked or anything is queued, so a refused command leaves nothing to
            // undo.
            if (!d.options.manualClock) {
                Reply(
                    d, c, seq,
                    proto::ControlText{ERROR_INVALID_PARAMETER, "the clock is not manual (start with --clock manual)"});
                return;
            }
            char* end = nullptr;
            long long ms = std::strtoll(m.args[2].c_str(), &end, 10);
            // Refuses words without digits, trailing characters and negative numbers, as the clock
            // may not go back this way; 0 is accepted.
            if (end == m.args[2].c_str() || *end != 0 || ms < 0) {
                Reply(d, c, seq,
                      proto::ControlText{ERROR_INVALID_PARAMETER, "not a number of milliseconds: " + m.args[2]});
                return;
            }
            pending.what = PendingControl::What::Advance;
            // The target is an absolute tick, not a remaining time: at tick 5000, "clock advance
            // 1500" waits for tick 6500.
            pending.target = Now(d) + ms;
        }
        if (pending.tid != 0) {
            if (Thread* t = FindThread(d, pending.tid)) t->state = ThreadState::ServerWait;
        }
        d.pendingControls.push_back(pending);
        ProgressPendingControls(d);
        return;
    } else if (command == "clock" && m.args.size() == 3 && m.args[1] == "set") {
        int64_t ms = 0;
        if (!ParseTime(d, m.args[2], ms)) {
            answer = Fail("time must be YYYY-MM-DDTHH:MM:SS: " + m.args[2]);
        } else {
            // The new time is set first, so that ScheduleClockSet already sees it.
            SetUtcNow(d, ms);
            ScheduleClockSet(d);
        }
    } else if (command == "clock") {
        answer.text = m.json ? Formatted("{\"tick\": %" PRId64 ", \"time\": \"%s\", \"manual\": %s}", Now(d),
                                         TimeText(d, UtcNowMs(d)).c_str(), d.options.manualClock ? "true" : "false")
                             : Formatted("tick %" PRId64 " ms, time %s\n", Now(d), TimeText(d, UtcNowMs(d)).c_str());
    } else if (command == "stop") {
        // Only sets a flag, so the handler goes on and the client still gets its reply below.
        d.stopping = true;
    } else {
        answer = Fail("unknown command: " + command);
    }
    // Reached by the commands that finish at once. An Answer nobody filled in, as after stop or a
    // successful clock set, goes out as it was constructed.
    proto::ControlText reply;
    reply.error = answer.error;
    reply.text = answer.text;
    Reply(d, c, seq, reply);
}

}  // namespace dev
