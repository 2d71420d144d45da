// The notification store as registry keys, the requests of the platform's
// notification calls and the notify command. The registry is the store:
// nothing is kept beside it, so what a program reads there is all there is.
#include "device/server/notifications.h"
#include "device/server/requests.h"

#include "device/server/output.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/notification.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace dev {

namespace {

// Adds, changes, removes and reads notifications as registry values, one key per class and id.
// Program requests and the notify command both end in the same public functions, so both meet the
// same checks. Class texts pass through CanonicalClass before a key path is built from them, which
// lets the helpers work with one spelling per class. Adding or setting flags also decides whether
// the notification goes to the bubble; if so it draws a number from NextOrder, and TellBubble
// posts a message once all values are written.
constexpr char16_t kBubbleWindow[] = u"WinCENotify";

// The classes the suite names, as `notify` takes them.
struct NamedClass {
    const char* name;
    const char16_t* clsid;
};
// The GUIDs here must already be in the form CanonicalClass produces, upper case and in braces:
// ClassOfArgument hands them out without a check and NameOfClass compares them exactly.
constexpr NamedClass kNamedClasses[] = {
    {"sms", u"{A877D65B-239C-47A7-9304-0D347F580408}"},
    {"mms", u"{C3465585-39EF-4C9B-B2A3-5558BF27BFB0}"},
    {"email", u"{A877D65A-239C-47A7-9304-0D347F580408}"},
    {"reminder", u"{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}"},
};

// This key holds two things: the last order given out, as a value, and the class keys below it.
std::u16string RootPath() { return std::u16string(u"HKLM\\") + kNotificationsKey; }
std::u16string ClassPath(const std::u16string& clsid) { return RootPath() + u"\\" + clsid; }
// The id is written in plain decimal, so id 7 becomes the subkey "7". ParseId reads back just this
// form; change the two together.
std::u16string KeyPath(const std::u16string& clsid, uint32_t id)
{
    return ClassPath(clsid) + u"\\" + WideFromUtf8(std::to_string(id));
}

// Listing the subkeys serves only as a probe, and the names are dropped. A result other than
// success counts as no key.
bool KeyExists(Device& d, const std::u16string& path)
{
    std::vector<std::u16string> ignored;
    return RegistrySubKeys(d, path, ignored) == ERROR_SUCCESS;
}

// Only the form the store writes: decimal without leading zeros.
bool ParseId(const std::u16string& name, uint32_t& id)
{
    // Ten characters are enough for 4294967295, the highest id. "0" passes but "007" does not: it
    // would parse as 7, and KeyPath would then lead to the key "7" instead of the one that was
    // listed.
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == u'0')) return false;
    // Ten digits can exceed 32 bits, so the sum is kept in 64 bits and checked afterwards:
    // "4294967296" gets through the loop and is refused below.
    uint64_t value = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + static_cast<uint64_t>(c - u'0');
    }
    if (value > 0xFFFFFFFFull) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// A notification's value, 0 or empty when it is missing or of another form.
uint32_t ReadDword(Device& d, const std::u16string& path, const char16_t* name)
{
    uint32_t value = 0;
    RegistryGetDword(d, path, name, value);
    return value;
}

std::u16string ReadText(Device& d, const std::u16string& path, const char16_t* name)
{
    std::u16string text;
    RegistryGetText(d, path, name, text);
    return text;
}

// Both limits are inclusive and count UTF-16 units, so a character outside the basic plane counts
// as two.
bool TextsFit(const proto::NotificationContent& content)
{
    return content.title.size() <= kNotificationTitleLength && content.text.size() <= kNotificationTextLength;
}

// The ids of a class in the store, rising.
std::vector<uint32_t> IdsOf(Device& d, const std::u16string& clsid)
{
    std::vector<std::u16string> names;
    std::vector<uint32_t> ids;
    RegistrySubKeys(d, ClassPath(clsid), names);
    for (const std::u16string& name : names) {
        uint32_t id = 0;
        // Subkeys whose names are not ids are passed over, so a foreign key under the class does
        // no more than stay out of the list.
        if (ParseId(name, id)) ids.push_back(id);
    }
    // Sorted as numbers, so 9 comes before 10, which sorting the names as text would turn round.
    // AddCommand relies on the last element being the highest id.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Orders only rise, also across removals and restarts: the bubble leaves out
// what is not newer than what it was dismissed over.
uint32_t NextOrder(Device& d)
{
    // With no value stored yet this reads 0 and gives 1, which keeps 0 free to mean "not in the
    // bubble". After 41 comes 42. The counter sits outside the class keys, so RemoveNotification
    // leaves it alone.
    uint32_t next = ReadDword(d, RootPath(), kNotificationLastOrderValue) + 1;
    RegistrySet(d, RootPath(), kNotificationLastOrderValue, REG_DWORD, DwordBytes(next));
    return next;
}

// Whether a notification of the class with these flags goes to the bubble.
bool GoesToBubble(Device& d, const std::u16string& clsid, uint32_t flags)
{
    // A forced message skips the user's options for the class; one that is merely to be displayed
    // still has to pass them below.
    if (flags & SHNF_FORCEMESSAGE) return true;
    if (!(flags & SHNF_DISPLAYON)) return false;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    std::u16string options = std::u16string(u"HKCU\\") + kNotificationOptionsKey + u"\\" + clsid;
    // A class without a usable options value counts as allowed, so the bubble is the default and
    // the user's options can only take it away.
    if (RegistryGet(d, options, kNotificationOptionsValue, type, data) != ERROR_SUCCESS || type != REG_DWORD ||
        data.size() != 4)
        return true;
    // A registry DWORD is stored low byte first, so data[0] holds bits 0 to 7, and the option is
    // tested among those.
    return (data[0] & kOptionsScreenMessage) != 0;
}

// Tells the shell's bubble, when it runs, of a notification that went to it.
void TellBubble(Device& d, uint32_t id)
{
    const std::u16string bubble = FoldName(kBubbleWindow);
    for (uint32_t hwnd : d.zOrder) {
        Window* w = FindWindow(d, hwnd);
        // Class name and title must both match, compared after folding. The handle in the z-order
        // may have no window, hence the null check.
        if (w != nullptr && FoldName(w->className) == bubble && FoldName(w->title) == bubble) {
            // The message carries the id but not the class. Only the first matching window from
            // the start of the z-order is told.
            PostFromDevice(d, hwnd, WM_NOTIFY, id, 0, "device");
            return;
        }
    }
}

// The class of a name `notify` takes or of a GUID in braces.
bool ClassOfArgument(const std::string& argument, std::u16string& clsid)
{
    // The short names are tried first and without regard to case, so "SMS" works like "sms".
    // Whatever matches none of them must be a GUID.
    for (const NamedClass& named : kNamedClasses) {
        if (strcasecmp(argument.c_str(), named.name) == 0) {
            clsid = named.clsid;
            return true;
        }
    }
    return CanonicalClass(WideFromUtf8(argument), clsid);
}

const char* NameOfClass(const std::u16string& clsid)
{
    for (const NamedClass& named : kNamedClasses)
        if (clsid == named.clsid) return named.name;
    return nullptr;
}

// Base 0 lets the prefix decide: "0x10" gives 16 and "010" gives 8. With base 10, "0x10" stops at
// the x and is refused, because the whole text has to be used up.
bool ParseNumber(const std::string& text, uint32_t& value, int base)
{
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would make
    // a good number look bad.
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str(), &end, base);
    if (text.empty() || text[0] == '-' || end == text.c_str() || *end != 0 || errno != 0 || parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

ControlAnswer Fail(const std::string& message) { return ControlAnswer{ERROR_INVALID_PARAMETER, message}; }

// Parses the options, picks an id for the class and leaves storing and the bubble to
// AddNotification. The answer is the new id, which the caller needs for a later remove.
ControlAnswer AddCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage =
        "usage: notify add CLASS --title T --text X [--flags F] (CLASS: {GUID}, sms, mms, email, "
        "reminder; F defaults to 0x10, shown in the bubble)";
    if (args.size() < 3) return Fail(usage);
    std::u16string clsid;
    if (!ClassOfArgument(args[2], clsid))
        return Fail("not a class: " + args[2] + " (a GUID in braces, sms, mms, email or reminder)");
    proto::NotificationContent content;
    content.flags = SHNF_DISPLAYON;
    bool title = false, text = false, flags = false;
    // Options come in pairs after the class, at args[3] and args[4], then args[5] and args[6]. The
    // second of a pair is taken as it stands, so a title may itself begin with dashes.
    for (size_t i = 3; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Fail(usage);
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        // The flag in each condition makes a repeated option fall through to the usage message
        // instead of overwriting the first value.
        if (option == "--title" && !title) {
            content.title = WideFromUtf8(value);
            title = true;
        } else if (option == "--text" && !text) {
            content.text = WideFromUtf8(value);
            text = true;
        } else if (option == "--flags" && !flags) {
            if (!ParseNumber(value, content.flags, 0)) return Fail("not a 32-bit number of flags: " + value);
            flags = true;
        } else {
            return Fail(usage);
        }
    }
    if (!title || !text) return Fail(usage);
    // AddNotification checks the lengths too, but would answer with a bare error number; checking
    // here lets the message name the limits.
    if (!TextsFit(content))
        return Fail(Formatted("the title is at most %zu characters, the text at most %zu", kNotificationTitleLength,
                              kNotificationTextLength));
    std::vector<uint32_t> ids = IdsOf(d, clsid);
    // Adding 1 to the highest 32-bit id would wrap round to 0, so this case is refused before the
    // sum.
    if (!ids.empty() && ids.back() == 0xFFFFFFFFu) return Fail("the class has no free id above its last");
    // The new id follows the highest one and gaps are not filled: 1, 2 and 5 give 6. An empty
    // class starts at 1.
    uint32_t id = ids.empty() ? 1 : ids.back() + 1;
    uint32_t error = AddNotification(d, clsid, id, content);
    if (error != 0) return ControlAnswer{error, Formatted("cannot add the notification (error %u)", error)};
    if (json)
        return ControlAnswer{0, Formatted("{\"class\": %s, \"id\": %u}", JsonQuote(Utf8FromWide(clsid)).c_str(), id)};
    return ControlAnswer{0, Formatted("%u\n", id)};
}

ControlAnswer ListCommand(Device& d, bool json)
{
    std::string out;
    bool first = true;
    for (const Notification& n : ListNotifications(d)) {
        const char* name = NameOfClass(n.clsid);
        std::string clsid = Utf8FromWide(n.clsid), title = Utf8FromWide(n.content.title),
                    text = Utf8FromWide(n.content.text);
        if (json) {
            // The separator goes before each entry, not after it, so no comma trails the last one.
            // An empty list comes out as "[", a line break and "]", which is still valid JSON.
            out += Formatted(
                "%s{\"class\": %s, \"name\": %s, \"id\": %u, \"flags\": %u, \"order\": %u, \"title\": %s, "
                "\"text\": %s}",
                first ? "\n  " : ",\n  ", JsonQuote(clsid).c_str(), name != nullptr ? JsonQuote(name).c_str() : "null",
                n.id, n.content.flags, n.order, JsonQuote(title).c_str(), JsonQuote(text).c_str());
        } else {
            out += Formatted("%s %u %s flags 0x%X order %u \"%s\" \"%s\"\n", clsid.c_str(), n.id,
                             name != nullptr ? name : "-", n.content.flags, n.order, title.c_str(), text.c_str());
        }
        first = false;
    }
    return ControlAnswer{0, json ? "[" + out + "\n]" : out};
}

ControlAnswer RemoveCommand(Device& d, const std::vector<std::string>& args)
{
    if (args.size() != 4) return Fail("usage: notify remove CLASS ID");
    std::u16string clsid;
    uint32_t id = 0;
    if (!ClassOfArgument(args[2], clsid))
        return Fail("not a class: " + args[2] + " (a GUID in braces, sms, mms, email or reminder)");
    if (!ParseNumber(args[3], id, 10)) return Fail("not an id: " + args[3]);
    uint32_t error = RemoveNotification(d, clsid, id);
    // The class has already been resolved to its canonical form, so the one error left to
    // RemoveNotification is a missing notification, and the text can say so.
    if (error != 0) return ControlAnswer{error, "no notification " + args[3] + " of " + Utf8FromWide(clsid)};
    return ControlAnswer{};
}

}  // namespace

bool NamedNotificationClass(const std::string& name, std::u16string& clsid) { return ClassOfArgument(name, clsid); }

bool CanonicalClass(const std::u16string& text, std::u16string& clsid)
{
    // 38 is 32 hex digits, 4 hyphens and 2 braces. The hyphens sit at 9, 14, 19 and 24, which
    // gives groups of 8, 4, 4, 4 and 12 digits.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return false;
    // The work is done on a copy and clsid is assigned at the end, so a refused text leaves the
    // caller's string as it was.
    std::u16string canonical = text;
    for (size_t i = 1; i < 37; ++i) {
        char16_t& c = canonical[i];
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != u'-') return false;
        } else if (c >= u'a' && c <= u'f') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    clsid = canonical;
    return true;
}

// Refuses an id that exists instead of overwriting it, then writes title, text, flags and order in
// turn. The first write that fails stops the later ones and is the error returned.
uint32_t AddNotification(Device& d, const std::u16string& clsidText, uint32_t id,
                         const proto::NotificationContent& content)
{
    std::u16string clsid;
    if (!CanonicalClass(clsidText, clsid) || !TextsFit(content)) return ERROR_INVALID_PARAMETER;
    const std::u16string path = KeyPath(clsid, id);
    if (KeyExists(d, path)) return ERROR_ALREADY_EXISTS;
    uint32_t error = RegistrySet(d, path, kNotificationTitleValue, REG_SZ, TextBytes(content.title));
    if (error == 0) error = RegistrySet(d, path, kNotificationTextValue, REG_SZ, TextBytes(content.text));
    if (error == 0) error = RegistrySet(d, path, kNotificationFlagsValue, REG_DWORD, DwordBytes(content.flags));
    const bool bubble = GoesToBubble(d, clsid, content.flags);
    // NextOrder runs only when the writes before it succeeded, so a failure up to here uses up no
    // number.
    if (error == 0)
        error = RegistrySet(d, path, kNotificationOrderValue, REG_DWORD, DwordBytes(bubble ? NextOrder(d) : 0));
    if (error != 0) return error;
    // Posted last, so that a bubble which looks the id up on receiving the message finds its
    // values in the store.
    if (bubble) TellBubble(d, id);
    Log(d, "notification %s\\%u added, flags 0x%X", Utf8FromWide(clsid).c_str(), id, content.flags);
    return ERROR_SUCCESS;
}

uint32_t UpdateNotification(Device& d, const std::u16string& clsidText, uint32_t id, uint32_t mask,
                            const proto::NotificationContent& content)
{
    std::u16string clsid;
    // Both texts are measured even when the mask leaves them out, so an overlong title fails an
    // update that changes only the flags.
    if (!CanonicalClass(clsidText, clsid) || !TextsFit(content)) return ERROR_INVALID_PARAMETER;
    const std::u16string path = KeyPath(clsid, id);
    if (!KeyExists(d, path)) return ERROR_FILE_NOT_FOUND;
    uint32_t error = 0;
    if (mask & SHNUM_TITLE) error = RegistrySet(d, path, kNotificationTitleValue, REG_SZ, TextBytes(content.title));
    // SHNUM_HTML is the bit that selects the body text.
    if (error == 0 && (mask & SHNUM_HTML))
        error = RegistrySet(d, path, kNotificationTextValue, REG_SZ, TextBytes(content.text));
    if (error == 0 && (mask & SHNUM_FLAGS))
        error = RegistrySet(d, path, kNotificationFlagsValue, REG_DWORD, DwordBytes(content.flags));
    // The bubble is considered only when flags are set. A change of title or text alone keeps the
    // old order and posts nothing, while setting the same flags again draws a new order and posts
    // again.
    const bool bubble = (mask & SHNUM_FLAGS) && GoesToBubble(d, clsid, content.flags);
    if (error == 0 && (mask & SHNUM_FLAGS))
        error = RegistrySet(d, path, kNotificationOrderValue, REG_DWORD, DwordBytes(bubble ? NextOrder(d) : 0));
    if (error != 0) return error;
    if (bubble) TellBubble(d, id);
    return ERROR_SUCCESS;
}

uint32_t RemoveNotification(Device& d, const std::u16string& clsidText, uint32_t id)
{
    std::u16string clsid;
    if (!CanonicalClass(clsidText, clsid)) return ERROR_INVALID_PARAMETER;
    if (RegistryDeleteKey(d, KeyPath(clsid, id)) != ERROR_SUCCESS) return ERROR_FILE_NOT_FOUND;
    std::vector<std::u16string> left;
    // The class key goes only when the listing worked and came back empty. Any subkey keeps it,
    // also one whose name is not an id.
    if (RegistrySubKeys(d, ClassPath(clsid), left) == ERROR_SUCCESS && left.empty())
        RegistryDeleteKey(d, ClassPath(clsid));
    Log(d, "notification %s\\%u removed", Utf8FromWide(clsid).c_str(), id);
    return ERROR_SUCCESS;
}

// Fills the notification only once the key is known to exist; on an error the caller's object is
// left untouched. A value missing from an existing key is no error and reads as 0 or empty.
uint32_t GetNotification(Device& d, const std::u16string& clsidText, uint32_t id, Notification& notification)
{
    std::u16string clsid;
    if (!CanonicalClass(clsidText, clsid)) return ERROR_INVALID_PARAMETER;
    const std::u16string path = KeyPath(clsid, id);
    if (!KeyExists(d, path)) return ERROR_FILE_NOT_FOUND;
    notification.clsid = clsid;
    notification.id = id;
    notification.content.title = ReadText(d, path, kNotificationTitleValue);
    notification.content.text = ReadText(d, path, kNotificationTextValue);
    notification.content.flags = ReadDword(d, path, kNotificationFlagsValue);
    notification.order = ReadDword(d, path, kNotificationOrderValue);
    return ERROR_SUCCESS;
}

std::vector<Notification> ListNotifications(Device& d)
{
    std::vector<Notification> all;
    std::vector<std::u16string> classes;
    RegistrySubKeys(d, RootPath(), classes);
    for (const std::u16string& name : classes) {
        std::u16string clsid;
        // Keys below the root that are not named by a GUID are skipped, not reported.
        if (!CanonicalClass(name, clsid)) continue;
        for (uint32_t id : IdsOf(d, clsid)) {
            Notification n;
            if (GetNotification(d, clsid, id, n) == ERROR_SUCCESS) all.push_back(n);
        }
    }
    return all;
}

// The process is not used in these handlers: the store belongs to the device, so a program can
// change or read what another one added.
proto::NotifyAdd::Reply Handle(Device& d, Process&, const proto::NotifyAdd& m)
{
    return {AddNotification(d, m.clsid, m.id, m.content)};
}

proto::NotifyUpdate::Reply Handle(Device& d, Process&, const proto::NotifyUpdate& m)
{
    return {UpdateNotification(d, m.clsid, m.id, m.mask, m.content)};
}

proto::NotifyRemove::Reply Handle(Device& d, Process&, const proto::NotifyRemove& m)
{
    return {RemoveNotification(d, m.clsid, m.id)};
}

proto::NotifyGetData::Reply Handle(Device& d, Process&, const proto::NotifyGetData& m)
{
    // On an error n keeps its initial content, and that is what goes out beside the error code.
    Notification n;
    proto::NotifyGetData::Reply reply;
    reply.error = GetNotification(d, m.clsid, m.id, n);
    reply.content = n.content;
    return reply;
}

ControlAnswer NotifyCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    // args[0] is the command word itself. The add and remove commands check their own argument
    // counts, whereas list must stand alone, so "notify list x" ends at the usage message.
    if (args.size() >= 2 && args[1] == "add") return AddCommand(d, args, json);
    if (args.size() == 2 && args[1] == "list") return ListCommand(d, json);
    if (args.size() >= 2 && args[1] == "remove") return RemoveCommand(d, args);
    return Fail("usage: notify add CLASS --title T --text X [--flags F] | notify list | notify remove CLASS ID");
}

}  // namespace dev
