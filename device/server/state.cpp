// The status values as registry values: their defaults, and the battery,
// state and alarm commands that change them the way the device's models
// would.
#include "device/server/state.h"
#include "device/server/telephony.h"
#include "device/server/output.h"

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/timeconv.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace dev {

namespace {

// Keeps the status values in the registry alone: a command turns its word into a DWORD, a string
// or eight binary bytes and writes it, and showing a value reads the registry again, so there is
// no cached copy to keep in step. PublishStateDefaults fills in what is missing and leaves the
// rest. A command checks its arguments before it writes, so a refused one changes nothing. The
// phone's Status value is shared with the telephony code, which rewrites the call bits from the
// calls it holds; `state call` therefore gives way while there is one.
constexpr char16_t kSignal[] = u"Signal Strength Raw";
constexpr char16_t kStatus[] = u"Status";
constexpr char16_t kOperator[] = u"Current Operator Name";
constexpr char16_t kCellular[] = u"Cellular System Connected";
constexpr char16_t kBluetooth[] = u"Bluetooth";
constexpr char16_t kWifi[] = u"Wifi";
constexpr char16_t kHeadset[] = u"Headset";
constexpr char16_t kCount[] = u"Count";
constexpr char16_t kConnectionStatus[] = u"Connection Status";
constexpr char16_t kBatteryPercent[] = u"Main Battery Percent";
constexpr char16_t kAcLine[] = u"AC Line Status";
constexpr char16_t kMode[] = u"Mode";
constexpr char16_t kNextAlarm[] = u"Next";

constexpr uint32_t kWifiOn = 0x03;  // powered and connected
// The bits `state call` replaces as a group: 0x4000, 0x10000 and 0x20000000, together 0x20014000.
// The radio bit 0x10 is outside it, so flight mode survives a call change.
constexpr uint32_t kCallBits = kPhoneCallOnHold | kPhoneIncomingCall | kPhoneCallTalking;

void SetDword(Device& d, const char16_t* key, const char16_t* name, uint32_t value)
{
    RegistrySet(d, key, name, REG_DWORD, DwordBytes(value));
}

// The value, or fallback when it is missing or not 4 bytes.
uint32_t GetDword(Device& d, const char16_t* key, const char16_t* name, uint32_t fallback)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (RegistryGet(d, key, name, type, data) != 0 || data.size() != 4) return fallback;
    // Little-endian: bytes 50 00 00 00 in hex give 80. The top byte is widened before its shift,
    // because as a signed int a byte of 0x80 or more would move into the sign bit.
    return static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16) | static_cast<uint32_t>(data[3]) << 24;
}

// Asks for presence only. A value of another type or size still counts, so the defaults never
// replace it.
bool HasValue(Device& d, const char16_t* key, const char16_t* name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    return RegistryGet(d, key, name, type, data) == 0;
}

std::string OperatorName(Device& d)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (RegistryGet(d, kPhoneState, kOperator, type, data) != 0) return "";
    std::u16string text;
    // Takes whole UTF-16 units, low byte first; an odd last byte is left out, and the text ends at
    // the first zero unit.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    return Utf8FromWide(text);
}

bool ParseNumber(const std::string& text, uint32_t most, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
    // strtoul would accept a minus sign and wrap the number, so the sign is refused by hand. With
    // most 100, "80" passes, "80%" fails on the character left over, and a number too long for
    // strtoul comes back as the largest value and fails the range. On failure value keeps what it
    // had.
    if (text.empty() || end == text.c_str() || *end != 0 || text[0] == '-' || parsed > most) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// The state's words for the values, as `state` prints and takes them.
const char* CallWord(uint32_t status)
{
    // Several bits can be set at once and one word is printed, so the order decides: 0x20010000, a
    // second call ringing during a talk, reads "incoming".
    if (status & kPhoneIncomingCall) return "incoming";
    if (status & kPhoneCallTalking) return "talking";
    if (status & kPhoneCallOnHold) return "held";
    return "idle";
}

// The whole value has to match: 0x11 is "handsfree" and 0x05 is "stereo", while both profiles
// together, 0x15, print as "0x15".
std::string BluetoothWord(uint32_t bits)
{
    switch (bits) {
    case 0: return "off";
    case kBluetoothPowered: return "on";
    case kBluetoothPowered | kBluetoothHandsFree: return "handsfree";
    case kBluetoothPowered | kBluetoothStereo: return "stereo";
    default: return Formatted("0x%x", bits);
    }
}

std::string DataWord(uint32_t status)
{
    switch (status) {
    case kConnectionConnected: return "on";
    case kConnectionDisconnected: return "off";
    case kConnectionWaiting: return "waiting";
    case kConnectionWaitingDisconnect: return "disconnecting";
    default: return Formatted("0x%x", status);
    }
}

// Every mode from 2 up reads as "silent"; StateCommand writes 2 for it.
const char* ProfileWord(uint32_t mode) { return mode == 0 ? "ring" : mode == 1 ? "vibrate" : "silent"; }

// Searches from the top, so the highest of the low seven bits wins: 0x05 gives level 3. A value
// with none of them gives 0. StateCommand stores a level as its single bit, 3 as 0x04.
uint32_t NetworkLevel(uint32_t bits)
{
    for (uint32_t level = 7; level > 0; --level)
        if (bits & (1u << (level - 1))) return level;
    return 0;
}

ControlAnswer Fail(const std::string& message) { return ControlAnswer{ERROR_INVALID_PARAMETER, message}; }

ControlAnswer ShowState(Device& d, bool json)
{
    const uint32_t status = GetDword(d, kPhoneState, kStatus, 0);
    const std::string op = OperatorName(d);
    struct Line {
        const char* name;
        std::string value;
        // Decides the JSON form: a number goes out bare, other values pass through JsonQuote.
        bool number;
    };
    // The radio bit means off, so its test is the reverse of the others. Wi-Fi looks at bit 0x02
    // alone: 0x03 is on, 0x01 is off. A missing data status falls back to disconnected and prints
    // "off", where 0 would print "0x0".
    const Line lines[] = {
        {"signal", std::to_string(GetDword(d, kPhoneState, kSignal, 0)), true},
        {"operator", op, false},
        {"radio", status & kPhoneRadioOff ? "off" : "on", false},
        {"call", CallWord(status), false},
        {"network", std::to_string(NetworkLevel(GetDword(d, kPhoneState, kCellular, 0))), true},
        {"bluetooth", BluetoothWord(GetDword(d, kHardwareState, kBluetooth, 0)), false},
        {"wifi", GetDword(d, kHardwareState, kWifi, 0) & 0x02 ? "on" : "off", false},
        {"headset", GetDword(d, kHardwareState, kHeadset, 0) ? "on" : "off", false},
        {"data", DataWord(GetDword(d, kConnectionsState, kConnectionStatus, kConnectionDisconnected)), false},
        {"profile", ProfileWord(GetDword(d, kShellOverrides, kMode, 0)), false},
    };
    std::string out;
    for (const Line& line : lines) {
        // An empty out marks the first entry, which opens the brace; later entries start with a
        // comma. The closing brace is added after the loop.
        if (json)
            out += Formatted("%s\"%s\": %s", out.empty() ? "{" : ", ", line.name,
                             line.number ? line.value.c_str() : JsonQuote(line.value).c_str());
        else out += Formatted("%s %s\n", line.name, line.value.c_str());
    }
    return ControlAnswer{0, json ? out + "}" : out};
}

bool OnOff(const std::string& word, bool& on)
{
    // Other words, "On" included, are refused and leave the caller's flag as it was.
    if (word != "on" && word != "off") return false;
    on = word == "on";
    return true;
}

// The next alarm's local time, when an 8-byte binary value holds one.
bool NextAlarm(Device& d, SYSTEMTIME& local)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (RegistryGet(d, kShellAlarms, kNextAlarm, type, data) != 0 || type != REG_BINARY || data.size() != 8)
        return false;
    uint64_t value = 0;
    // Byte 0 is the lowest, the order in which AlarmCommand writes them.
    for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(data[i]) << (8 * i);
    const FILETIME file{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
    // No time zone is applied: the FILETIME already holds local time, so the fields come out as
    // the local clock shows them.
    return FileTimeToSystemTime(&file, &local) != 0;
}

ControlAnswer ShowAlarm(Device& d, bool json)
{
    SYSTEMTIME local{};
    // A missing value, one of the wrong type or size, and one that does not convert all read as no
    // alarm, with error 0.
    if (!NextAlarm(d, local)) return ControlAnswer{0, json ? "{\"next\": null}" : "no alarm\n"};
    const std::string text = LocalTimeText(local);
    return ControlAnswer{0, json ? Formatted("{\"next\": \"%s\"}", text.c_str()) : "next alarm " + text + "\n"};
}

}  // namespace

void PublishStateDefaults(Device& d)
{
    struct Default {
        const char16_t* key;
        const char16_t* name;
        uint32_t value;
    };
    // The connection status starts at 0x20, disconnected, since 0 is none of the four statuses
    // DataWord knows.
    const Default defaults[] = {
        {kPhoneState, kSignal, 80},
        {kPhoneState, kStatus, 0},
        {kPhoneState, kCellular, 0},
        {kHardwareState, kBluetooth, 0},
        {kHardwareState, kWifi, 0},
        {kHardwareState, kHeadset, 0},
        {kConnectionsState, kCount, 0},
        {kConnectionsState, kConnectionStatus, kConnectionDisconnected},
        {kBatteryState, kBatteryPercent, 100},
        {kBatteryState, kAcLine, 0},
        {kShellOverrides, kMode, 0},
    };
    // Each value is tested by itself: a stored battery of 40 stays 40 while a missing headset
    // value becomes 0.
    for (const Default& value : defaults)
        if (!HasValue(d, value.key, value.name)) SetDword(d, value.key, value.name, value.value);
    // `state operator --none` deletes this value, so the next run of the defaults puts the name
    // back.
    if (!HasValue(d, kPhoneState, kOperator))
        RegistrySet(d, kPhoneState, kOperator, REG_SZ, TextBytes(u"Kelvo Mobile"));
}

// Stores the percent as given; the caller keeps it within 0..100, as BatteryCommand does through
// ParseNumber.
void SetBattery(Device& d, uint32_t percent, bool acOnline)
{
    SetDword(d, kBatteryState, kBatteryPercent, percent);
    SetDword(d, kBatteryState, kAcLine, acOnline ? 1 : 0);
}

ControlAnswer BatteryCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage = "usage: battery [PERCENT [--ac on|off]]";
    // Starts from the stored line status, so `battery 40` without --ac changes the level and keeps
    // the power source.
    bool ac = GetDword(d, kBatteryState, kAcLine, 0) != 0;
    if (args.size() >= 2) {
        uint32_t percent = 0;
        if (!ParseNumber(args[1], 100, percent)) return Fail("the battery level is a percent 0..100: " + args[1]);
        if (args.size() == 4 && args[2] == "--ac") {
            if (!OnOff(args[3], ac)) return Fail(usage);
        } else if (args.size() != 2) {
            return Fail(usage);
        }
        SetBattery(d, percent, ac);
    }
    const uint32_t percent = GetDword(d, kBatteryState, kBatteryPercent, 0);
    return ControlAnswer{0, json ? Formatted("{\"percent\": %u, \"ac\": %s}", percent, ac ? "true" : "false")
                                 : Formatted("battery %u%% %s\n", percent, ac ? "on external power" : "on battery")};
}

ControlAnswer StateCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() == 1) return ShowState(d, json);
    const std::string& name = args[1];
    if (args.size() < 3) return Fail("usage: state NAME VALUE (kelvo-device --help lists them)");
    // args[0] is the command's own name, so a plain setting has three entries. The operator may
    // have more, because its name can hold several words.
    if (name != "operator" && args.size() != 3) return Fail("usage: state " + name + " VALUE");
    const std::string& word = args[2];
    bool on = false;
    if (name == "signal") {
        uint32_t raw = 0;
        if (!ParseNumber(word, 100, raw)) return Fail("the signal strength is 0..100: " + word);
        SetDword(d, kPhoneState, kSignal, raw);
    } else if (name == "operator") {
        // Deletes the value only when --none stands alone; followed by other words it is part of
        // the name.
        if (word == "--none" && args.size() == 3) {
            RegistryDelete(d, kPhoneState, kOperator);
        } else {
            std::string text;
            // Joins the words with single spaces: `state operator North Line` stores "North Line".
            for (size_t i = 2; i < args.size(); ++i) text += (i > 2 ? " " : "") + args[i];
            RegistrySet(d, kPhoneState, kOperator, REG_SZ, TextBytes(WideFromUtf8(text)));
        }
    } else if (name == "radio") {
        if (!OnOff(word, on)) return Fail("usage: state radio on|off");
        const uint32_t status = GetDword(d, kPhoneState, kStatus, 0);
        // Changes one bit and keeps the rest: a talking phone at 0x20000000 becomes 0x20000010
        // with the radio off.
        SetDword(d, kPhoneState, kStatus, on ? status & ~kPhoneRadioOff : status | kPhoneRadioOff);
    } else if (name == "call") {
        // Publish would overwrite these bits at the next change of a voice call, so they are not
        // set by hand while one is held.
        if (PhoneHoldsCall(d)) return Fail("the phone holds a call: its status follows the call (call status)");
        uint32_t bit = 0;
        if (word == "incoming") bit = kPhoneIncomingCall;
        else if (word == "talking") bit = kPhoneCallTalking;
        else if (word == "held") bit = kPhoneCallOnHold;
        else if (word != "idle") return Fail("usage: state call idle|incoming|talking|held");
        // Clears all three call bits before setting one, so the words exclude each other; idle
        // sets none.
        SetDword(d, kPhoneState, kStatus, (GetDword(d, kPhoneState, kStatus, 0) & ~kCallBits) | bit);
    } else if (name == "network") {
        uint32_t level = 0;
        if (!ParseNumber(word, 7, level)) return Fail("the network type is 0 (none) to 7: " + word);
        // Level 0 needs its own case: level - 1 would wrap to a shift far beyond 32 bits, which is
        // undefined.
        SetDword(d, kPhoneState, kCellular, level ? 1u << (level - 1) : 0);
    } else if (name == "bluetooth") {
        uint32_t bits = 0;
        if (word == "on") bits = kBluetoothPowered;
        else if (word == "handsfree") bits = kBluetoothPowered | kBluetoothHandsFree;
        else if (word == "stereo") bits = kBluetoothPowered | kBluetoothStereo;
        else if (word != "off") return Fail("usage: state bluetooth on|off|handsfree|stereo");
        SetDword(d, kHardwareState, kBluetooth, bits);
    } else if (name == "wifi") {
        if (!OnOff(word, on)) return Fail("usage: state wifi on|off");
        SetDword(d, kHardwareState, kWifi, on ? kWifiOn : 0);
    } else if (name == "headset") {
        if (!OnOff(word, on)) return Fail("usage: state headset on|off");
        SetDword(d, kHardwareState, kHeadset, on ? 1 : 0);
    } else if (name == "data") {
        uint32_t status = 0;
        if (word == "on") status = kConnectionConnected;
        else if (word == "off") status = kConnectionDisconnected;
        else if (word == "waiting") status = kConnectionWaiting;
        else if (word == "disconnecting") status = kConnectionWaitingDisconnect;
        else return Fail("usage: state data on|off|waiting|disconnecting");
        // A connection waiting to disconnect still counts as one; a waiting one does not count
        // yet.
        const bool counted = status == kConnectionConnected || status == kConnectionWaitingDisconnect;
        SetDword(d, kConnectionsState, kCount, counted ? 1 : 0);
        // Written after the count, so a program woken by the new status finds the count that goes
        // with it.
        SetDword(d, kConnectionsState, kConnectionStatus, status);
    } else if (name == "profile") {
        uint32_t mode = 0;
        if (word == "vibrate") mode = 1;
        else if (word == "silent") mode = 2;
        else if (word != "ring") return Fail("usage: state profile ring|vibrate|silent");
        SetDword(d, kShellOverrides, kMode, mode);
    } else {
        return Fail("unknown state: " + name + " (kelvo-device --help lists them)");
    }
    return ControlAnswer{};
}

ControlAnswer AlarmCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage = "usage: alarm [set YYYY-MM-DDTHH:MM:SS | clear]";
    if (args.size() == 3 && args[1] == "set") {
        SYSTEMTIME local{};
        FILETIME file{};
        if (!ParseLocalTime(args[2], local) || !SystemTimeToFileTime(&local, &file))
            return Fail("the alarm's local time is YYYY-MM-DDTHH:MM:SS: " + args[2]);
        // The local time is packed as it is, with no shift to UTC; NextAlarm reads it back the
        // same way.
        const uint64_t value = static_cast<uint64_t>(file.dwHighDateTime) << 32 | file.dwLowDateTime;
        std::vector<uint8_t> data(8);
        for (size_t i = 0; i < 8; ++i) data[i] = static_cast<uint8_t>(value >> (8 * i));
        RegistrySet(d, kShellAlarms, kNextAlarm, REG_BINARY, data);
    } else if (args.size() == 2 && args[1] == "clear") {
        RegistryDelete(d, kShellAlarms, kNextAlarm);
    } else if (args.size() != 1) {
        return Fail(usage);
    }
    // Setting and clearing also end here, so the answer comes from the stored value and not from
    // the argument.
    return ShowAlarm(d, json);
}

}  // namespace dev
