// The registry: a tree of keys and values kept in memory and written through
// to device.db, the open-key handles of each program, and the change
// notifications that post a message to a window when a watched value is
// created, changed or deleted by any program or by the device itself.
#include "device/server/requests.h"
#include "device/server/output.h"
#include "device/server/power.h"
#include "platform/error.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace dev {

namespace {

// Turns registry requests from programs, and calls from the device itself, into changes on one
// shared map of keys, where a key refers to its parent and children by id. Paths and handles are
// first resolved to a key, and both routes then meet in SetValue, DeleteValue and DeleteTree.
// Those change memory, write to the store and call Notify, in an order that matters. Notify
// matches watches by folded path rather than by key id, and posts at once or through a batch
// timer. The roots must exist before the store is loaded. The deny list is consulted in the
// program request handlers, not in the device's own calls.
constexpr uint32_t kRootIds[] = {1, 2, 3, 4};  // HKCR, HKCU, HKLM, HKU
constexpr const char16_t* kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                          u"HKEY_USERS"};
constexpr const char16_t* kRootShort[] = {u"HKCR", u"HKCU", u"HKLM", u"HKU"};
// Predefined handles are this base plus an index into the root tables: 0x80000002 gives index 2,
// so id 3, which is HKLM.
constexpr uint32_t kPredefinedBase = 0x80000000u;

std::u16string Fold(std::u16string_view name) { return FoldName(name); }

// A deleted key keeps its entry in d.keys with the deleted flag set, and this is where it turns
// into null. A handle that still holds its id therefore stops resolving instead of reaching a dead
// key.
RegKey* KeyById(Device& d, uint32_t id)
{
    auto it = d.keys.find(id);
    return it == d.keys.end() || it->second.deleted ? nullptr : &it->second;
}

// The key a handle names: a predefined root or one of the program's keys.
RegKey* KeyOfHandle(Device& d, Process* p, uint32_t handle)
{
    if (handle >= kPredefinedBase && handle < kPredefinedBase + 4)
        return KeyById(d, kRootIds[handle - kPredefinedBase]);
    // The predefined roots above work without a process, while other handles have meaning only
    // inside the program that opened them.
    if (p == nullptr) return nullptr;
    auto it = p->keys.find(handle);
    return it == p->keys.end() ? nullptr : KeyById(d, it->second);
}

// Empty parts are dropped, so leading, trailing and doubled backslashes do no harm: "\a\\b\" gives
// "a" and "b". An empty path succeeds with no parts. It returns false only when a part is longer
// than REGISTRY_MAX_KEY_NAME.
bool SplitKeyPath(std::u16string_view path, std::vector<std::u16string>& parts)
{
    parts.clear();
    std::u16string current;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    for (const auto& part : parts)
        if (part.size() > REGISTRY_MAX_KEY_NAME) return false;
    return true;
}

// Folded path from the root: "hkcu\software\holvane".
std::u16string PathOf(Device& d, const RegKey& key)
{
    std::vector<const RegKey*> chain;
    // Climbs by parent id until it reaches a root, whose parent is 0. The chain comes out leaf
    // first, so it is joined in reverse below. A key's ancestors must not be marked deleted yet,
    // or the climb stops early and the path loses its front.
    for (const RegKey* k = &key; k != nullptr; k = k->parent ? KeyById(d, k->parent) : nullptr) chain.push_back(k);
    std::u16string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += u'\\';
        path += Fold((*it)->name);
    }
    return path;
}

// The path as shown to people: stored spelling and the long root name, such as
// "HKEY_CURRENT_USER\Software". PathOf gives "hkcu\software" for the same key and is the form to
// compare with.
std::u16string DisplayPathOf(Device& d, const RegKey& key)
{
    std::vector<const RegKey*> chain;
    for (const RegKey* k = &key; k != nullptr; k = k->parent ? KeyById(d, k->parent) : nullptr) chain.push_back(k);
    std::u16string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += u'\\';
        // Root ids run from 1 to 4, so id - 1 indexes the name table.
        path += (*it)->parent == 0 ? std::u16string(kRootNames[(*it)->id - 1]) : (*it)->name;
    }
    return path;
}

RegKey* Child(Device& d, RegKey& key, const std::u16string& name)
{
    auto it = key.children.find(Fold(name));
    return it == key.children.end() ? nullptr : KeyById(d, it->second);
}

// Follows subKey one part at a time from key and returns the last key reached, or key itself when
// subKey has no parts. Null means a null start, a part that is too long, or a missing key when
// create is false. With create, missing keys are added on the way, and created becomes true if at
// least one was added.
RegKey* Walk(Device& d, RegKey* key, std::u16string_view subKey, bool create, bool* created)
{
    std::vector<std::u16string> parts;
    if (key == nullptr || !SplitKeyPath(subKey, parts)) return nullptr;
    if (created) *created = false;
    for (const std::u16string& part : parts) {
        RegKey* next = Child(d, *key, part);
        if (next == nullptr) {
            if (!create) return nullptr;
            uint32_t id = d.nextKeyId++;
            // The code goes on using key after this insertion, so d.keys must be a container that
            // keeps references to its elements valid as it grows.
            RegKey& k = d.keys[id];
            k.id = id;
            k.parent = key->id;
            k.name = part;
            key->children[Fold(part)] = id;
            // A parent is stored before its child because the walk goes downwards. Loading by
            // ascending id depends on that order.
            StoreKey(d, k);
            next = &k;
            if (created) *created = true;
        }
        key = next;
    }
    return key;
}

// Names are compared folded, in a linear search. The pointer leads into key.values, so adding or
// erasing a value can invalidate it.
RegValue* ValueOf(RegKey& key, std::u16string_view name)
{
    std::u16string folded = Fold(name);
    for (RegValue& v : key.values)
        if (Fold(v.name) == folded) return &v;
    return nullptr;
}

// A missing value, another type or a size other than 4 bytes reads as 0. Notify relies on this, so
// a deleted value is reported to watchers as 0.
uint32_t DwordOf(const RegValue* v)
{
    if (v == nullptr || v->type != REG_DWORD || v->data.size() != 4) return 0;
    uint32_t value;
    std::memcpy(&value, v->data.data(), 4);
    return value;
}

// Without batching the message is posted at once. With batching, each change moves the timer back
// to idleMs after it, but never beyond maxMs after the first change of the batch. With idleMs 100
// and maxMs 250, changes at 0, 80, 160 and 240 set the due time to 100, 180, 250 and 250, so one
// message goes out at 250 with the last wParam.
void FireWatch(Device& d, RegWatch& w, uint64_t wParam)
{
    if (w.idleMs == 0 && w.maxMs == 0) {
        PostFromDevice(d, w.hwnd, w.message, wParam, w.userData, "device");
        return;
    }
    int64_t now = Now(d);
    w.pendingWParam = wParam;
    // A negative batchFirst means that no batch is open.
    if (w.batchFirst < 0) w.batchFirst = now;
    if (w.batchTimer != 0) CancelTimer(d, w.batchTimer);
    int64_t due = std::min<int64_t>(now + w.idleMs, w.batchFirst + w.maxMs);
    // The timer captures the handle and looks the watch up again, since d.watches is a vector
    // whose elements move when watches are added or removed. If the handle is gone by then,
    // nothing is posted.
    uint32_t handle = w.handle;
    w.batchTimer = AddTimer(d, due, [handle](Device& dev) {
        for (RegWatch& watch : dev.watches) {
            if (watch.handle != handle) continue;
            // Both fields are reset so that the next change opens a new batch with its own maxMs
            // limit.
            watch.batchTimer = 0;
            watch.batchFirst = -1;
            PostFromDevice(dev, watch.hwnd, watch.message, watch.pendingWParam, watch.userData, "device");
        }
    });
}

// A value of the key changed (value null: deleted).
void Notify(Device& d, const RegKey& key, std::u16string_view name, const RegValue* value)
{
    std::u16string path = PathOf(d, key);
    std::u16string folded = Fold(name);
    // The power code is told first, before the early return, so it hears of changes even when no
    // program watches anything.
    PowerValueChanged(d, path, folded);
    if (d.watches.empty()) return;
    uint32_t dword = DwordOf(value);
    for (RegWatch& w : d.watches) {
        // The path must be equal, so a watch on a key does not see changes in its subkeys.
        if (w.keyPath != path || (!w.anyValue && w.valueName != folded)) continue;
        uint32_t masked = dword & w.mask;
        // A watch with a partial mask posts only when its masked bits differ from the last ones
        // seen. With mask 1 and last value 1, writing 3 gives 1 and stays silent, while writing 2
        // gives 0 and posts. The full mask skips this test, so a changed string, which counts as
        // 0, is still posted.
        if (w.mask != 0xFFFFFFFFu) {
            if (masked == w.lastValue) continue;  // the watched bits did not change
        }
        w.lastValue = masked;
        FireWatch(d, w, masked);
    }
}

// Deletes the subtree from the leaves up. The caller must first take the key out of its parent's
// children, because that map is not touched here.
void DeleteTree(Device& d, RegKey& key)
{
    for (auto& [folded, id] : std::map<std::u16string, uint32_t>(key.children)) {
        if (RegKey* child = KeyById(d, id)) DeleteTree(d, *child);
    }
    // The values are moved out before notifying, so code that looks at the key during a
    // notification already finds it empty.
    std::vector<RegValue> values = std::move(key.values);
    key.values.clear();
    for (const RegValue& v : values) Notify(d, key, v.name, nullptr);
    // The flag is set only after the notifications, while the key still counts as live. The entry
    // itself stays in d.keys, which keeps references to it valid for the callers up the recursion.
    key.deleted = true;
    key.children.clear();
    StoreDeleteKey(d, key.id);
}

// The common path for writes by programs and by the device. Memory is changed first, then the
// store, then the watchers are told, so a receiver that reads the value back gets the new data. An
// existing value keeps the spelling of its name from when it was created.
uint32_t SetValue(Device& d, RegKey& key, std::u16string_view name, uint32_t type, const std::vector<uint8_t>& data)
{
    if (name.size() > REGISTRY_MAX_VALUE_NAME || data.size() > REGISTRY_MAX_VALUE_DATA) return ERROR_INVALID_PARAMETER;
    RegValue* v = ValueOf(key, name);
    // Writing the same type and data again costs no store write and sends no notification.
    if (v != nullptr && v->type == type && v->data == data) return ERROR_SUCCESS;  // nothing changed
    if (v == nullptr) {
        key.values.push_back(RegValue{std::u16string(name), type, data});
        v = &key.values.back();
    } else {
        v->type = type;
        v->data = data;
    }
    // The position in the vector is stored as the order number, which brings the values back in
    // the same order after a restart.
    StoreValue(d, key, *v, static_cast<size_t>(v - key.values.data()));
    Notify(d, key, name, v);
    return ERROR_SUCCESS;
}

uint32_t DeleteValue(Device& d, RegKey& key, std::u16string_view name)
{
    std::u16string folded = Fold(name);
    auto it =
        std::find_if(key.values.begin(), key.values.end(), [&](const RegValue& v) { return Fold(v.name) == folded; });
    if (it == key.values.end()) return ERROR_FILE_NOT_FOUND;
    // Copied before the erase, which destroys the element that holds it.
    std::u16string real = it->name;
    key.values.erase(it);
    StoreDeleteValue(d, key, folded);
    // The stored order numbers follow the positions.
    for (size_t i = 0; i < key.values.size(); ++i) StoreValue(d, key, key.values[i], i);
    Notify(d, key, real, nullptr);
    return ERROR_SUCCESS;
}

// "HKLM\System\State" or "HKEY_LOCAL_MACHINE\System\State".
RegKey* KeyOfPath(Device& d, std::u16string_view path, bool create)
{
    size_t slash = path.find(u'\\');
    std::u16string root(path.substr(0, slash));
    std::u16string rest =
        slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(slash + 1));
    for (int i = 0; i < 4; ++i) {
        if (Fold(root) == Fold(kRootNames[i]) || Fold(root) == Fold(kRootShort[i]))
            return Walk(d, KeyById(d, kRootIds[i]), rest, create, nullptr);
    }
    return nullptr;
}

// The folded path below base, as PathOf writes it; empty when the parts
// cannot be split.
std::u16string PathBelow(Device& d, const RegKey& base, std::u16string_view subKey)
{
    std::vector<std::u16string> parts;
    if (!SplitKeyPath(subKey, parts)) return std::u16string();
    std::u16string path = PathOf(d, base);
    for (const auto& part : parts) path += u'\\' + Fold(part);
    return path;
}

// A denied path covers itself and what lies below it. The character after the prefix must be a
// backslash: "hklm\system" covers "hklm\system\state" but not "hklm\systems". Both sides must be
// folded as PathOf does it.
bool IsDeniedPath(const Device& d, const std::u16string& path)
{
    for (const std::u16string& denied : d.deniedKeys)
        if (path == denied || (path.size() > denied.size() && path.compare(0, denied.size(), denied) == 0 &&
                               path[denied.size()] == u'\\'))
            return true;
    return false;
}

bool IsDenied(Device& d, const RegKey& key) { return IsDeniedPath(d, PathOf(d, key)); }

std::string Hex(const std::vector<uint8_t>& data, const char* separator)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0) text += separator;
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// Reads little-endian 16-bit units up to the first zero or the end of the data. An odd last byte
// is ignored.
std::u16string TextOf(const std::vector<uint8_t>& data)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

// Writes the key's own values, then descends into its children in the order of their folded names.
// JSON is one flat list in which a key without values leaves no trace, while the text form prints
// a header for every key.
void ExportKey(Device& d, const RegKey& key, bool json, std::string& out, bool& first)
{
    std::string path = Utf8FromWide(DisplayPathOf(d, key));
    if (json) {
        for (const RegValue& v : key.values) {
            // The flag is shared through the whole recursion, so the comma goes between entries of
            // different keys too and none stands before the first.
            out += first ? "\n  " : ",\n  ";
            first = false;
            out += "{\"key\": " + JsonQuote(path) + ", \"name\": " + JsonQuote(Utf8FromWide(v.name)) + ", ";
            if (v.type == REG_DWORD && v.data.size() == 4) {
                out += "\"type\": \"dword\", \"data\": " + std::to_string(DwordOf(&v));
            } else if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
                out += "\"type\": \"sz\", \"data\": " + JsonQuote(Utf8FromWide(TextOf(v.data)));
            } else {
                out += "\"type\": \"binary\", \"data\": " + JsonQuote(Hex(v.data, " "));
            }
            out += "}";
        }
    } else {
        out += "[" + path + "]\n";
        for (const RegValue& v : key.values) {
            out += "\"" + Utf8FromWide(v.name) + "\"=";
            if (v.type == REG_DWORD && v.data.size() == 4) {
                char buffer[16];
                // Eight hex digits, so the value 10 is written as dword:0000000a.
                std::snprintf(buffer, sizeof buffer, "dword:%08x", DwordOf(&v));
                out += buffer;
            } else if (v.type == REG_SZ) {
                // Only REG_SZ is written as quoted text here. REG_EXPAND_SZ falls through to hex,
                // which keeps its type apart, whereas the JSON form calls both "sz".
                out += "\"" + Utf8FromWide(TextOf(v.data)) + "\"";
            } else {
                out += "hex:" + Hex(v.data, ",");
            }
            out += "\n";
        }
        out += "\n";
    }
    for (auto& [folded, id] : key.children) {
        if (const RegKey* child = KeyById(d, id)) ExportKey(d, *child, json, out, first);
    }
}

}  // namespace

// The four roots are made in memory first, since the loader skips a key whose parent is not there
// yet. They are set up again at each start and are not written to the store by this code.
bool OpenRegistry(Device& d, std::string& error)
{
    for (int i = 0; i < 4; ++i) {
        RegKey& root = d.keys[kRootIds[i]];
        root.id = kRootIds[i];
        root.name = kRootShort[i];
    }
    return LoadRegistryStore(d, error);
}

void CloseRegistry(Device& d) { CloseRegistryStore(d); }

void CloseKeysOf(Device&, Process& p) { p.keys.clear(); }

// Pending timers are cancelled while the watches still hold their timer ids; after the erase those
// ids would be lost.
void RemoveWatchesOf(Device& d, uint32_t pid)
{
    for (RegWatch& w : d.watches)
        if (w.pid == pid && w.batchTimer != 0) CancelTimer(d, w.batchTimer);
    std::erase_if(d.watches, [&](const RegWatch& w) { return w.pid == pid; });
}

// The device's own write, which creates missing keys and does not look at the deny list.
// ERROR_BADKEY means an unknown root or a key name that is too long.
uint32_t RegistrySet(Device& d, const std::u16string& path, const std::u16string& name, uint32_t type,
                     const std::vector<uint8_t>& data)
{
    RegKey* key = KeyOfPath(d, path, true);
    return key == nullptr ? ERROR_BADKEY : SetValue(d, *key, name, type, data);
}

// The outputs type and data are written only on success.
uint32_t RegistryGet(Device& d, const std::u16string& path, const std::u16string& name, uint32_t& type,
                     std::vector<uint8_t>& data)
{
    RegKey* key = KeyOfPath(d, path, false);
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    RegValue* v = ValueOf(*key, name);
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    type = v->type;
    data = v->data;
    return ERROR_SUCCESS;
}

uint32_t RegistryDelete(Device& d, const std::u16string& path, const std::u16string& name)
{
    RegKey* key = KeyOfPath(d, path, false);
    return key == nullptr ? ERROR_FILE_NOT_FOUND : DeleteValue(d, *key, name);
}

uint32_t RegistryDeleteKey(Device& d, const std::u16string& path)
{
    RegKey* key = KeyOfPath(d, path, false);
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    if (key->parent == 0) return ERROR_ACCESS_DENIED;
    // Unlinked from the parent before DeleteTree, which needs the key's name intact here and
    // leaves the parent's map alone. The roots were refused above.
    if (RegKey* parent = KeyById(d, key->parent)) parent->children.erase(Fold(key->name));
    DeleteTree(d, *key);
    return ERROR_SUCCESS;
}

// Least significant byte first: 0x12345678 becomes 78 56 34 12.
std::vector<uint8_t> DwordBytes(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// Two bytes per unit, low byte first, plus a two-byte terminator that counts as part of the data:
// "A" becomes 41 00 00 00.
std::vector<uint8_t> TextBytes(const std::u16string& text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::u16string TextOfBytes(const std::vector<uint8_t>& data)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        auto c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    return text;
}

bool RegistryGetDword(Device& d, const std::u16string& path, const std::u16string& name, uint32_t& value)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (RegistryGet(d, path, name, type, data) != ERROR_SUCCESS || type != REG_DWORD || data.size() != 4) return false;
    // The top byte is widened to unsigned before its shift, because shifting a byte of 128 or more
    // by 24 as an int would reach the sign bit.
    value = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16) | static_cast<uint32_t>(data[3]) << 24;
    return true;
}

// Accepts REG_SZ only; a REG_EXPAND_SZ value returns false and leaves text as it was.
bool RegistryGetText(Device& d, const std::u16string& path, const std::u16string& name, std::u16string& text)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (RegistryGet(d, path, name, type, data) != ERROR_SUCCESS || type != REG_SZ) return false;
    text = TextOfBytes(data);
    return true;
}

uint32_t RegistrySubKeys(Device& d, const std::u16string& path, std::vector<std::u16string>& names)
{
    names.clear();
    RegKey* key = KeyOfPath(d, path, false);
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    for (auto& [folded, id] : key->children)
        if (const RegKey* child = KeyById(d, id)) names.push_back(child->name);
    return ERROR_SUCCESS;
}

// Adds or lifts a denial for a path that need not exist yet. It returns false for an unknown root
// or a part that is too long.
bool RegistryDeny(Device& d, const std::u16string& path, bool denied)
{
    size_t slash = path.find(u'\\');
    std::u16string root = Fold(path.substr(0, slash));
    const std::u16string rest = slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
    for (int i = 0; i < 4; ++i) {
        if (root != Fold(kRootNames[i]) && root != Fold(kRootShort[i])) continue;
        const std::u16string folded = PathBelow(d, *KeyById(d, kRootIds[i]), rest);
        // The old entry is erased in both cases, so denying a path twice leaves one entry and a
        // single call lifts it.
        std::erase(d.deniedKeys, folded);
        if (denied && !folded.empty()) d.deniedKeys.push_back(folded);
        return !folded.empty();
    }
    return false;
}

std::string RegistryExport(Device& d, const std::u16string& path, bool json)
{
    RegKey* key = KeyOfPath(d, path, false);
    if (key == nullptr) return std::string();
    std::string out;
    bool first = true;
    ExportKey(d, *key, json, out, first);
    // A key tree without values gives an empty JSON array, while an unknown path has already
    // returned an empty string.
    if (json) out = "[" + out + "\n]";
    return out;
}

proto::RegOpenKey::Reply Handle(Device& d, Process& p, const proto::RegOpenKey& m)
{
    proto::RegOpenKey::Reply reply;
    RegKey* base = KeyOfHandle(d, &p, m.root);
    // Only an open with create is refused, even if the key exists already. A denied key can still
    // be opened and read, and later writes through that handle are checked again in their own
    // handlers. The check comes before Walk, which would otherwise have created the keys.
    const bool refused = base != nullptr && m.create && IsDeniedPath(d, PathBelow(d, *base, m.subKey));
    bool created = false;
    RegKey* key = base == nullptr || refused ? nullptr : Walk(d, base, m.subKey, m.create, &created);
    if (base == nullptr) {
        reply.error = ERROR_INVALID_HANDLE;
    } else if (refused) {
        reply.error = ERROR_ACCESS_DENIED;
    } else if (key == nullptr) {
        std::vector<std::u16string> parts;
        // Walk returns null for a missing key and for a bad path alike, so the path is split again
        // to tell the two apart.
        reply.error = SplitKeyPath(m.subKey, parts) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER;
    } else {
        reply.key = p.nextKey;
        p.nextKey += 4;
        p.keys[reply.key] = key->id;
        reply.disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return reply;
}

proto::RegCloseKey::Reply Handle(Device&, Process& p, const proto::RegCloseKey& m)
{
    proto::RegCloseKey::Reply reply;
    // Closing a predefined root succeeds and does nothing, since no table entry stands behind it.
    if (m.key >= kPredefinedBase && m.key < kPredefinedBase + 4) {
        reply.error = ERROR_SUCCESS;
    } else if (p.keys.erase(m.key) == 0) {
        reply.error = ERROR_INVALID_HANDLE;
    }
    return reply;
}

proto::RegQueryValue::Reply Handle(Device& d, Process& p, const proto::RegQueryValue& m)
{
    proto::RegQueryValue::Reply reply;
    RegKey* key = KeyOfHandle(d, &p, m.key);
    RegValue* v = key == nullptr ? nullptr : ValueOf(*key, m.name);
    if (key == nullptr) {
        reply.error = ERROR_INVALID_HANDLE;
    } else if (v == nullptr) {
        reply.error = ERROR_FILE_NOT_FOUND;
    } else {
        // Type and size are filled in even when no data is wanted or the buffer is too small, so
        // the program can learn the size and ask again. Data exactly as long as the buffer fits.
        reply.type = v->type;
        reply.size = static_cast<uint32_t>(v->data.size());
        if (m.wantData) {
            if (v->data.size() > m.bufferSize) {
                reply.error = ERROR_MORE_DATA;
            } else {
                reply.data = v->data;
            }
        }
    }
    return reply;
}

proto::RegSetValue::Reply Handle(Device& d, Process& p, const proto::RegSetValue& m)
{
    proto::RegSetValue::Reply reply;
    RegKey* key = KeyOfHandle(d, &p, m.key);
    if (key == nullptr) reply.error = ERROR_INVALID_HANDLE;
    else if (IsDenied(d, *key)) reply.error = ERROR_ACCESS_DENIED;
    else reply.error = SetValue(d, *key, m.name, m.type, m.data);
    return reply;
}

proto::RegDeleteValue::Reply Handle(Device& d, Process& p, const proto::RegDeleteValue& m)
{
    proto::RegDeleteValue::Reply reply;
    RegKey* key = KeyOfHandle(d, &p, m.key);
    if (key == nullptr) reply.error = ERROR_INVALID_HANDLE;
    else if (IsDenied(d, *key)) reply.error = ERROR_ACCESS_DENIED;
    else reply.error = DeleteValue(d, *key, m.name);
    return reply;
}

proto::RegDeleteKey::Reply Handle(Device& d, Process& p, const proto::RegDeleteKey& m)
{
    proto::RegDeleteKey::Reply reply;
    RegKey* base = KeyOfHandle(d, &p, m.key);
    // An empty subkey is refused here, because Walk would return the base key itself and the whole
    // of it would be deleted.
    RegKey* key = base == nullptr || m.subKey.empty() ? nullptr : Walk(d, base, m.subKey, false, nullptr);
    if (base == nullptr) {
        reply.error = ERROR_INVALID_HANDLE;
    } else if (key == nullptr) {
        reply.error = m.subKey.empty() ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
    } else if (IsDenied(d, *key)) {
        reply.error = ERROR_ACCESS_DENIED;
    } else {
        if (RegKey* parent = KeyById(d, key->parent)) parent->children.erase(Fold(key->name));
        DeleteTree(d, *key);
    }
    return reply;
}

proto::RegEnumKey::Reply Handle(Device& d, Process& p, const proto::RegEnumKey& m)
{
    proto::RegEnumKey::Reply reply;
    RegKey* key = KeyOfHandle(d, &p, m.key);
    if (key == nullptr) {
        reply.error = ERROR_INVALID_HANDLE;
    } else if (m.index >= key->children.size()) {
        reply.error = ERROR_NO_MORE_ITEMS;
    } else {
        auto it = key->children.begin();
        // The index counts along the map ordered by folded name, so adding or deleting a subkey
        // between two calls can shift the later indexes.
        std::advance(it, m.index);
        reply.name = d.keys[it->second].name;
    }
    return reply;
}

proto::RegEnumValue::Reply Handle(Device& d, Process& p, const proto::RegEnumValue& m)
{
    proto::RegEnumValue::Reply reply;
    RegKey* key = KeyOfHandle(d, &p, m.key);
    if (key == nullptr) {
        reply.error = ERROR_INVALID_HANDLE;
    } else if (m.index >= key->values.size()) {
        reply.error = ERROR_NO_MORE_ITEMS;
    } else {
        const RegValue& v = key->values[m.index];
        reply.name = v.name;
        reply.type = v.type;
        reply.data = v.data;
    }
    return reply;
}

proto::RegQueryInfoKey::Reply Handle(Device& d, Process& p, const proto::RegQueryInfoKey& m)
{
    proto::RegQueryInfoKey::Reply reply;
    RegKey* key = KeyOfHandle(d, &p, m.key);
    if (key == nullptr) {
        reply.error = ERROR_INVALID_HANDLE;
    } else {
        reply.subKeys = static_cast<uint32_t>(key->children.size());
        // Name lengths are counted in 16-bit units without a terminator, data lengths in bytes.
        for (auto& [folded, id] : key->children)
            reply.maxSubKeyLength =
                std::max<uint32_t>(reply.maxSubKeyLength, static_cast<uint32_t>(d.keys[id].name.size()));
        reply.values = static_cast<uint32_t>(key->values.size());
        for (const RegValue& v : key->values) {
            reply.maxValueNameLength =
                std::max<uint32_t>(reply.maxValueNameLength, static_cast<uint32_t>(v.name.size()));
            reply.maxValueLength = std::max<uint32_t>(reply.maxValueLength, static_cast<uint32_t>(v.data.size()));
        }
    }
    return reply;
}

// Registers a watch by path, so the key need not exist yet: the watch fires once the key is
// created and the value written, and it survives deletion of the key. The window must exist at the
// time of the call.
proto::RegNotify::Reply Handle(Device& d, Process& p, const proto::RegNotify& m)
{
    proto::RegNotify::Reply reply;
    RegKey* root = KeyOfHandle(d, &p, m.root);
    std::vector<std::u16string> parts;
    if (root == nullptr) {
        reply.error = ERROR_INVALID_HANDLE;
    } else if (!SplitKeyPath(m.subKey, parts) || m.valueName.size() > REGISTRY_MAX_VALUE_NAME) {
        reply.error = ERROR_INVALID_PARAMETER;
    } else if (FindWindow(d, m.hwnd) == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else {
        RegWatch w;
        w.handle = d.nextWatch++;
        w.pid = p.pid;
        w.keyPath = PathOf(d, *root);
        for (const auto& part : parts) w.keyPath += u'\\' + Fold(part);
        w.valueName = Fold(m.valueName);
        w.anyValue = m.anyValue;
        w.hwnd = m.hwnd;
        w.message = m.message;
        w.userData = m.userData;
        w.mask = m.mask;
        RegKey* key = Walk(d, root, m.subKey, false, nullptr);
        // The starting value for the mask test. Without it, the first write that leaves the
        // watched bits unchanged could count as a change. A missing key or value starts at 0.
        w.lastValue = key == nullptr ? 0 : DwordOf(ValueOf(*key, m.valueName)) & m.mask;
        reply.handle = w.handle;
        d.watches.push_back(std::move(w));
    }
    return reply;
}

proto::RegNotifyClose::Reply Handle(Device& d, Process& p, const proto::RegNotifyClose& m)
{
    proto::RegNotifyClose::Reply reply;
    // The process id must match too, so a program cannot close a watch that belongs to another
    // one.
    auto it = std::find_if(d.watches.begin(), d.watches.end(),
                           [&](const RegWatch& w) { return w.handle == m.handle && w.pid == p.pid; });
    if (it == d.watches.end()) {
        reply.error = ERROR_INVALID_HANDLE;
    } else {
        if (it->batchTimer != 0) CancelTimer(d, it->batchTimer);
        d.watches.erase(it);
    }
    return reply;
}

proto::RegBatch::Reply Handle(Device& d, Process& p, const proto::RegBatch& m)
{
    proto::RegBatch::Reply reply;
    auto it = std::find_if(d.watches.begin(), d.watches.end(),
                           [&](const RegWatch& w) { return w.handle == m.handle && w.pid == p.pid; });
    if (it == d.watches.end()) {
        reply.error = ERROR_INVALID_HANDLE;
    } else {
        it->idleMs = m.idleMs;
        // The limit is raised to at least idleMs: 500 and 200 become 500 and 500. Zero for both
        // switches batching off. A timer already running keeps its due time until the next batched
        // change.
        it->maxMs = std::max(m.maxMs, m.idleMs);
    }
    return reply;
}

proto::RegFlushKey::Reply Handle(Device& d, Process& p, const proto::RegFlushKey& m)
{
    proto::RegFlushKey::Reply reply;
    // Every change is already written through.
    if (KeyOfHandle(d, &p, m.key) == nullptr) reply.error = ERROR_INVALID_HANDLE;
    return reply;
}

}  // namespace dev
