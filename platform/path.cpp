// Device path resolution, shared by the programs and the device.
#include "platform/path.h"
#include "platform/text.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Maps device paths to host paths and back, matching names without regard to case. HostPathOf
// splits the path and walks down from the root, trying each name as written before it lists the
// folder for one that differs in case. File lookup and FoldName both fold through this function,
// so they agree on which names are equal.
char16_t FoldChar(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
    // Latin-1 capitals lie 0x20 below their small letters, so 0xC4 becomes 0xE4; 0xD7 is the
    // multiplication sign and has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
    return c;
}

// The real name of an entry of folder that matches name without case.
bool FindEntry(const std::string& folder, const std::u16string& name, std::string& realName)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    // If several entries differ only in case, the first that readdir returns wins.
    while (dirent* entry = readdir(dir)) {
        if (SameFileName(WideFromUtf8(entry->d_name), name)) {
            realName = entry->d_name;
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

std::u16string FoldName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded) c = FoldChar(c);
    return folded;
}

bool SameFileName(std::u16string_view a, std::u16string_view b)
{
    // Folding maps one character to one, so names of unequal length cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}

bool SplitDevicePath(std::u16string_view devicePath, std::vector<std::u16string>& components)
{
    components.clear();
    std::u16string current;
    auto flush = [&]() -> bool {
        if (current == u"..") return false;
        // Empty and "." components vanish: \a\\.\b gives a and b.
        if (!current.empty() && current != u".") components.push_back(current);
        current.clear();
        return true;
    };
    for (char16_t c : devicePath) {
        if (c == u'\\' || c == u'/') {
            if (!flush()) return false;
        } else if (c == 0) {
            // A null character would cut the host path short in the C calls, so it is refused.
            return false;
        } else {
            current += c;
        }
    }
    // The last component has no separator behind it and is ended here.
    return flush();
}

std::string HostPathOf(const std::string& root, std::u16string_view devicePath)
{
    std::vector<std::u16string> components;
    if (!SplitDevicePath(devicePath, components)) return std::string();
    std::string host = root;
    bool exists = true;
    for (const std::u16string& component : components) {
        std::string real;
        // The name as written is the common case and needs no listing.
        const std::string written = host + "/" + Utf8FromWide(component);
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone still counts as an entry.
        if (exists && ::lstat(written.c_str(), &st) == 0) {
            host = written;
        } else if (exists && FindEntry(host, component, real)) {
            host += "/" + real;
        } else {
            // Nothing can exist below a missing name, so later components are appended without
            // touching the disk.
            exists = false;
            host += "/" + Utf8FromWide(component);
        }
    }
    return host;
}

std::u16string DevicePathOf(const std::string& root, const std::string& hostPath)
{
    if (hostPath.size() < root.size() || hostPath.compare(0, root.size(), root) != 0) return std::u16string();
    std::string rest = hostPath.substr(root.size());
    // Matching the prefix is not enough: with the root /data, the path /database leaves "base" and
    // lies outside.
    if (!rest.empty() && rest[0] != '/') return std::u16string();
    if (rest.empty()) rest = "/";
    for (char& c : rest)
        if (c == '/') c = '\\';
    return WideFromUtf8(rest);
}
