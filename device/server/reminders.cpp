// The shell's reminders in the registry, with their notifications.
#include "device/server/reminders.h"
#include "device/server/notifications.h"
#include "device/server/output.h"
#include "device/server/store_helpers.h"

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/notification.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdlib>

namespace dev {

namespace {

constexpr char16_t kReminders[] = u"HKCU\\System\\State\\Shell\\Reminders";
// A FILETIME counts steps of 100 nanoseconds, so one millisecond is 10000 of them; the "Time"
// value is stored in these steps.
constexpr int64_t kUnitsPerMs = 10000;

ControlAnswer Fail(const std::string& text) { return ControlAnswer{ERROR_INVALID_PARAMETER, text}; }

// The ids of the reminders there are, lowest first.
std::vector<uint32_t> ReminderIds(Device& d)
{
    std::vector<std::u16string> names;
    std::vector<uint32_t> ids;
    RegistrySubKeys(d, kReminders, names);
    for (const std::u16string& name : names) {
        const std::string text = Utf8FromWide(name);
        char* end = nullptr;
        const unsigned long id = std::strtoul(text.c_str(), &end, 10);
        // Takes only a name that is wholly a decimal number above zero: for "12x" the parse stops
        // at the x and the name is skipped.
        if (end != text.c_str() && *end == 0 && id > 0) ids.push_back(static_cast<uint32_t>(id));
    }
    // Sorted as numbers, so 10 comes after 9; both callers rely on back() being the highest id.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The highest id counts as the newest. The ids are read back from the registry, so this must run
// after a sub-key is added or deleted, not before.
void NameTheNewest(Device& d)
{
    const std::vector<uint32_t> ids = ReminderIds(d);
    if (ids.empty()) RegistryDelete(d, kReminders, u"Active");
    else RegistrySet(d, kReminders, u"Active", REG_SZ, TextBytes(WideFromUtf8(std::to_string(ids.back()))));
}

}  // namespace

ControlAnswer ReminderCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage = "usage: reminder add TEXT [--time YYYY-MM-DDTHH:MM:SS] [--location L] | reminder dismiss ID";
    std::u16string clsid;
    NamedNotificationClass("reminder", clsid);
    if (args.size() == 3 && args[1] == "dismiss") {
        const std::u16string key = std::u16string(kReminders) + u"\\" + WideFromUtf8(args[2]);
        char* end = nullptr;
        const unsigned long id = std::strtoul(args[2].c_str(), &end, 10);
        // The parse is checked first, so the key is deleted only for a number. An empty ID would
        // otherwise leave a path that ends right after the parent key's backslash.
        if (end == args[2].c_str() || *end != 0 || RegistryDeleteKey(d, key) != ERROR_SUCCESS)
            return Fail("no reminder " + args[2]);
        RemoveNotification(d, clsid, static_cast<uint32_t>(id));
        NameTheNewest(d);
        return ControlAnswer{};
    }
    if (args.size() < 3 || args[1] != "add") return Fail(usage);
    int64_t at = LocalNowMs(d);
    std::string location;
    for (size_t i = 3; i < args.size(); i += 2) {
        // Options come in pairs from index 3, so a last option without its value, as in four
        // arguments, gets the usage text.
        if (i + 1 >= args.size()) return Fail(usage);
        if (args[i] == "--time") {
            if (!ParseLocalMs(args[i + 1], at)) return Fail("time must be YYYY-MM-DDTHH:MM:SS: " + args[i + 1]);
        } else if (args[i] == "--location") {
            location = args[i + 1];
        } else {
            return Fail(usage);
        }
    }
    const std::vector<uint32_t> ids = ReminderIds(d);
    // One above the highest, so gaps are not filled: ids 1 and 3 give 4. The number of a dismissed
    // highest reminder is given out again.
    const uint32_t id = ids.empty() ? 1 : ids.back() + 1;
    const std::u16string key = std::u16string(kReminders) + u"\\" + WideFromUtf8(std::to_string(id));
    const uint64_t units = static_cast<uint64_t>(at) * kUnitsPerMs;
    std::vector<uint8_t> time(sizeof units);
    // Lowest byte first, the order of a FILETIME in memory: 0x0102 becomes 02 01 and six zero
    // bytes.
    for (size_t i = 0; i < sizeof units; ++i) time[i] = static_cast<uint8_t>(units >> (8 * i));
    RegistrySet(d, key, u"Description", REG_SZ, TextBytes(WideFromUtf8(args[2])));
    RegistrySet(d, key, u"Time", REG_BINARY, time);
    RegistrySet(d, key, u"Location", REG_SZ, TextBytes(WideFromUtf8(location)));
    NameTheNewest(d);
    proto::NotificationContent content{SHNF_DISPLAYON, u"Reminder", WideFromUtf8(args[2])};
    // Only the notification's text is cut to the limit; the "Description" written above keeps the
    // whole text.
    if (content.text.size() > kNotificationTextLength) content.text.resize(kNotificationTextLength);
    AddNotification(d, clsid, id, content);
    return ControlAnswer{0, json ? Formatted("{\"id\": %u}", id) : Formatted("%u\n", id)};
}

}  // namespace dev
