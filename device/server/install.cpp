// Installing the suite into the device: the built programs and stand-ins
// go to their device folders, the default theme for the profile's density
// and lang.ini beside the programs. Only what changed since the last start
// is copied. The theme's files are listed in .device/installed-gfx as they
// were installed: a file changed or removed on the phone since (a loaded
// theme) is no longer the device's copy and is left alone.
#include "device/server/device.h"
#include "device/server/profile.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace dev {

namespace {

struct InstalledFile {
    const char* built;         // file name in the program folder of the build
    const char* deviceFolder;  // where it goes, from the root
};

// The stand-ins live in \Windows, the suite in \Program Files\Kelvo, the
// music player in its own folder beside the suite's.
constexpr InstalledFile kPrograms[] = {
    {"shell.exe", "Windows"},
    {"cprog.exe", "Windows"},
    {"tmail.exe", "Windows"},
    {"iexplore.exe", "Windows"},
    {"poweroff.exe", "Windows"},
    {"tasks.exe", "Windows"},
    {"recorder.exe", "Windows"},
    {"tunara.exe", "Program Files/Tunara"},
    {"kelvo.exe", "Program Files/Kelvo"},
    {"Tarnel2.exe", "Program Files/Kelvo"},
    {"KelvoSettings.exe", "Program Files/Kelvo"},
    {"KelvoC.exe", "Program Files/Kelvo"},
};

bool CopyIfChanged(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error)
{
    std::error_code ec;
    if (std::filesystem::exists(to, ec) && std::filesystem::file_size(from, ec) == std::filesystem::file_size(to, ec) &&
        std::filesystem::last_write_time(from, ec) <= std::filesystem::last_write_time(to, ec)) {
        return true;
    }
    std::filesystem::create_directories(to.parent_path(), ec);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot install " + to.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// An installed copy as it was left: its size and its time of change.
struct InstalledCopy {
    uintmax_t size = 0;
    long long changed = 0;
};

// What the install put on the phone, by path below the theme's folder; an
// absent list (a phone installed before there was one) trusts every file.
struct InstallList {
    bool kept = false;
    std::map<std::string, InstalledCopy> copies;
};

constexpr const char* kInstallListFile = "installed-gfx";

std::optional<InstalledCopy> CopyOnPhone(const std::filesystem::path& file)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    const auto changed = std::filesystem::last_write_time(file, ec);
    if (ec) return std::nullopt;
    return InstalledCopy{size, static_cast<long long>(changed.time_since_epoch().count())};
}

InstallList ReadInstallList(const std::filesystem::path& file)
{
    InstallList list;
    std::ifstream in(file);
    if (!in) return list;
    list.kept = true;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path;
        InstalledCopy copy;
        if (std::getline(fields, path, '\t') && fields >> copy.size >> copy.changed) list.copies[path] = copy;
    }
    return list;
}

bool WriteInstallList(const std::filesystem::path& file, const InstallList& list, std::string& error)
{
    std::ofstream out(file, std::ios::trunc);
    for (const auto& [path, copy] : list.copies) out << path << '\t' << copy.size << ' ' << copy.changed << '\n';
    if (!out) error = "cannot write " + file.string();
    return static_cast<bool>(out);
}

// The theme file installed again only while the phone's file is still the
// copy installed last (or was never installed).
bool InstallThemeFile(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& name,
                      InstallList& list, std::string& error)
{
    const std::optional<InstalledCopy> onPhone = CopyOnPhone(to);
    const auto listed = list.copies.find(name);
    if (list.kept) {
        const bool removed = !onPhone && listed != list.copies.end();
        const bool changed = onPhone && (listed == list.copies.end() || listed->second.size != onPhone->size ||
                                         listed->second.changed != onPhone->changed);
        if (removed || changed) return true;
    }
    if (!CopyIfChanged(from, to, error)) return false;
    if (const std::optional<InstalledCopy> copied = CopyOnPhone(to)) list.copies[name] = *copied;
    return true;
}

// Copies a folder tree, leaving out the sub-folder named skip; with a list,
// as theme files.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to, const char* skip, InstallList* list,
              std::string& error)
{
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(from, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        if (skip != nullptr && it->is_directory() && it->path().filename() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        auto relative = std::filesystem::relative(it->path(), from, ec);
        const bool copied = list != nullptr
                                ? InstallThemeFile(it->path(), to / relative, relative.generic_string(), *list, error)
                                : CopyIfChanged(it->path(), to / relative, error);
        if (!copied) return false;
    }
    return true;
}

// The phone starts the service at boot from its start-up folder.
constexpr const char* kServiceShortcut = "Windows/StartUp/Tarnel2.lnk";
constexpr const char* kServiceShortcutText = "23#\"\\Program Files\\Kelvo\\Tarnel2.exe\"";

bool AddServiceToStartUp(const std::filesystem::path& root, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::exists(root / "Program Files/Kelvo/Tarnel2.exe", ec)) return true;
    std::ifstream existing(root / kServiceShortcut, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
    if (text == kServiceShortcutText) return true;
    std::ofstream out(root / kServiceShortcut, std::ios::binary | std::ios::trunc);
    out << kServiceShortcutText;
    if (!out) {
        error = "cannot write the start-up entry " + (root / kServiceShortcut).string();
        return false;
    }
    return true;
}

}  // namespace

bool InstallSuite(Device& d, std::string& error)
{
    std::filesystem::path root(d.options.root);
    std::error_code ec;
    if (!d.options.programDir.empty()) {
        for (const InstalledFile& file : kPrograms) {
            std::filesystem::path built = std::filesystem::path(d.options.programDir) / file.built;
            if (!std::filesystem::exists(built, ec)) continue;
            if (!CopyIfChanged(built, root / file.deviceFolder / file.built, error)) return false;
        }
        if (!AddServiceToStartUp(root, error)) return false;
    }
    if (!d.options.sourceDir.empty()) {
        std::filesystem::path source(d.options.sourceDir);
        const DeviceProfile& profile = ProfileNamed(d.options.profile);
        // The theme of the profile's density; its _program folder holds the
        // files that sit beside the programs (the default sounds).
        std::filesystem::path gfx = source / "gfx" / (profile.dpi >= 192 ? "dpi192" : "dpi96");
        const std::filesystem::path listFile = root / ".device" / kInstallListFile;
        InstallList list = ReadInstallList(listFile);
        if (std::filesystem::exists(gfx, ec)) {
            if (!CopyTree(gfx, root / "Program Files/Kelvo/gfx", "_program", &list, error)) return false;
            list.kept = true;
            if (!WriteInstallList(listFile, list, error)) return false;
        }
        if (std::filesystem::exists(gfx / "_program", ec) &&
            !CopyTree(gfx / "_program", root / "Program Files/Kelvo", nullptr, nullptr, error))
            return false;
        std::filesystem::path lang = source / "lang" / "lang.ini";
        if (std::filesystem::exists(lang, ec) && !CopyIfChanged(lang, root / "Program Files/Kelvo/lang.ini", error))
            return false;
    }
    return true;
}

}  // namespace dev
