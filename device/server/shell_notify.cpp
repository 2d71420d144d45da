// The shell's change notifications: windows registered on folders of the
// root, watched on the host with inotify, so that files written by the
// programs and files copied into the root from outside both count. A new
// file counts once its writer has closed it. Host changes are taken in
// whenever the watch has something to read and before every control
// command, so a copy a test has just made is seen by its next command.
#include "device/server/requests.h"
#include "device/server/deliver.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/shell_notify.h"
#include "platform/text.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

namespace dev {

// Keeps a list of window registrations and a map of inotify watches, and turns raw inotify events
// into file change messages for the windows. Registering adds watches for the folder and, if
// asked, its subfolders; every removal of registrations by request or process end is followed by
// dropping the watches that nothing covers. TakeInHostFileChanges drains the descriptor,
// TakeInEvent translates each record, and PostEvent picks the registrations that want it. Creation
// and moves take more than one event, so creating and movedFrom hold the first part until the rest
// arrives. OpenShellWatch has to run before any registration, since the handlers use the state
// without checking for it.
struct ShellWatchState {
    int fd = -1;
    // A watched host folder and its device path.
    struct Folder {
        std::string host;
        std::u16string device;
    };
    std::map<int, Folder> folders;  // by watch descriptor
    struct Registration {
        uint32_t hwnd = 0;
        uint32_t mask = 0;
        std::u16string folder;  // folded device path
        bool recursive = false;
    };
    std::vector<Registration> registrations;
    std::set<std::string> creating;  // host files created and not closed yet
    struct Moved {
        std::string host;
        std::u16string device;
        bool folder = false;
    };
    std::map<uint32_t, Moved> movedFrom;  // by cookie, until its other half
};

namespace {

// IN_ONLYDIR is a flag and not an event: it makes adding the watch fail if the path is no longer a
// folder.
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

ShellWatchState& Watch(Device& d) { return *d.shellWatch; }

// The root already ends in a backslash, so none is added there: "\" and "a" give "\a", while "\a"
// and "b" give "\a\b".
std::u16string Child(const std::u16string& folder, const std::u16string& name)
{
    return folder == u"\\" ? u"\\" + name : folder + u"\\" + name;
}

// Whether the registration hears of events in the folder.
bool Covers(const ShellWatchState::Registration& r, const std::u16string& folder)
{
    const std::u16string folded = FoldName(folder);
    if (folded == r.folder) return true;
    if (!r.recursive) return false;
    // The closing backslash keeps siblings apart: a recursive registration on "\a" has the prefix
    // "\a\", which matches "\a\b" but not "\ab". The root is its own prefix, as a second backslash
    // would match nothing.
    const std::u16string prefix = r.folder == u"\\" ? r.folder : r.folder + u"\\";
    return folded.rfind(prefix, 0) == 0;
}

// Watches the folder before listing it, so that a subfolder made in between is either listed or
// reported as an event. Adding a folder that is already watched yields the same descriptor and
// just rewrites its entry.
void AddFolder(Device& d, const std::string& host, const std::u16string& device, bool withSubfolders)
{
    ShellWatchState& w = Watch(d);
    const int wd = inotify_add_watch(w.fd, host.c_str(), kWatchedEvents);
    if (wd < 0) return;
    w.folders[wd] = ShellWatchState::Folder{host, device};
    if (!withSubfolders) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(host, ec)) {
        // is_directory follows symbolic links, so links are ruled out separately; otherwise the
        // walk could leave the root or run in a circle.
        if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
        const std::string name = entry.path().filename().string();
        // Only the .device folder directly under the root is left out; one of that name deeper
        // down is watched like any other.
        if (host == d.options.root && name == ".device") continue;
        AddFolder(d, entry.path().string(), Child(device, WideFromUtf8(name)), true);
    }
}

// Folders no registration covers any more are no longer watched.
void DropUnwatchedFolders(Device& d)
{
    ShellWatchState& w = Watch(d);
    for (auto it = w.folders.begin(); it != w.folders.end();) {
        bool used = false;
        for (const auto& r : w.registrations) used = used || Covers(r, it->second.device);
        if (used) {
            ++it;
            continue;
        }
        // The kernel answers the removal with an IN_IGNORED event. By then the descriptor is gone
        // from the map, and TakeInEvent drops the event as unknown.
        inotify_rm_watch(w.fd, it->first);
        it = w.folders.erase(it);
    }
}

// The folder is the one that holds the item, and it decides who hears: the removal of "\a\b" goes
// to registrations that cover "\a". The host path is used just to read the item's present
// attributes, size and time.
void PostEvent(Device& d, const std::u16string& folder, int32_t event, const std::string& host,
               const std::u16string& item1, const std::u16string& item2)
{
    ShellWatchState& w = Watch(d);
    proto::DeliverFileChange change;
    change.eventId = event;
    change.item1 = item1;
    change.item2 = item2;
    struct stat st {};
    // An item that was deleted or moved away cannot be read any more, so its message keeps the
    // default attributes, size and time.
    if (::stat(host.c_str(), &st) == 0) {
        change.attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        change.size = static_cast<uint32_t>(st.st_size);
        // Turns Unix time into 100 ns units counted from 1601: 1 s and 500 ns becomes (1 +
        // 11644473600) * 10000000 + 5 = 116444736010000005.
        change.modified = (static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                          static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
    }
    for (auto it = w.registrations.begin(); it != w.registrations.end();) {
        Window* target = FindWindow(d, it->hwnd);
        Process* owner = target != nullptr ? FindProcess(d, target->pid) : nullptr;
        // A registration whose window or process has gone is removed here, on the first event
        // after it, whatever that event's folder or kind.
        if (owner == nullptr) {
            it = w.registrations.erase(it);
            continue;
        }
        if ((it->mask & static_cast<uint32_t>(event)) && Covers(*it, folder)) {
            // One message is reused for all receivers, so the thread and window have to be set
            // anew before each delivery.
            change.tid = target->tid;
            change.hwnd = target->hwnd;
            Deliver(d, *owner, target->tid, change);
            TracePost(d, "device", *target, kFileChangeInfoMessage, 0, 0);
        }
        ++it;
    }
}

void TakeInEvent(Device& d, const inotify_event& e)
{
    ShellWatchState& w = Watch(d);
    auto folder = w.folders.find(e.wd);
    if (folder == w.folders.end()) return;
    if (e.mask & (IN_DELETE_SELF | IN_IGNORED)) {
        w.folders.erase(folder);
        return;
    }
    // An event without a name concerns the watched folder itself and not an item in it.
    if (e.len == 0) return;
    const std::string name = e.name;
    // Names the device does not list are not the phone's files.
    if (name.find('\\') != std::string::npos || (folder->second.host == d.options.root && name == ".device")) return;
    const ShellWatchState::Folder place = folder->second;
    const std::string host = place.host + "/" + name;
    const std::u16string device = Child(place.device, WideFromUtf8(name));
    const bool isFolder = e.mask & IN_ISDIR;
    if (e.mask & IN_CREATE) {
        if (!isFolder) {
            // A new file is only noted here. Its IN_CLOSE_WRITE finds the note and reports a
            // creation instead of an update.
            w.creating.insert(host);
            return;
        }
        bool recursive = false;
        // Tests the new folder's own path, so a recursive registration on its parent counts and a
        // plain one does not. Folders have nothing to close and are reported at once.
        for (const auto& r : w.registrations) recursive = recursive || (r.recursive && Covers(r, device));
        if (recursive) AddFolder(d, host, device, true);
        PostEvent(d, place.device, SHCNE_MKDIR, host, device, u"");
    } else if (e.mask & IN_CLOSE_WRITE) {
        // erase returns 1 if the file was noted as new and 0 otherwise, so the first close gives
        // SHCNE_CREATE and later ones SHCNE_UPDATEITEM.
        PostEvent(d, place.device, w.creating.erase(host) ? SHCNE_CREATE : SHCNE_UPDATEITEM, host, device, u"");
    } else if (e.mask & IN_DELETE) {
        // Forgets an unfinished creation; a file later moved to the same path would otherwise be
        // reported as created again at its first write.
        w.creating.erase(host);
        PostEvent(d, place.device, isFolder ? SHCNE_RMDIR : SHCNE_DELETE, host, device, u"");
    } else if (e.mask & IN_MOVED_FROM) {
        // Nothing is posted yet: the matching IN_MOVED_TO carries the same cookie and makes the
        // pair a rename.
        w.movedFrom[e.cookie] = ShellWatchState::Moved{host, device, isFolder};
    } else if (e.mask & IN_MOVED_TO) {
        auto from = w.movedFrom.find(e.cookie);
        // Without a first half the item came from outside the watched folders, so for the phone it
        // is new.
        if (from == w.movedFrom.end()) {
            PostEvent(d, place.device, isFolder ? SHCNE_MKDIR : SHCNE_CREATE, host, device, u"");
            return;
        }
        // Copied out because erasing the entry destroys the old path, which the rename message
        // still needs.
        const std::u16string old = from->second.device;
        w.movedFrom.erase(from);
        PostEvent(d, place.device, isFolder ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM, host, old, device);
    }
}

}  // namespace

bool OpenShellWatch(Device& d, std::string& error)
{
    // The deleter is stored with the pointer, so code that destroys the Device does not need the
    // definition of ShellWatchState from this .cpp.
    d.shellWatch = std::unique_ptr<ShellWatchState, void (*)(ShellWatchState*)>(new ShellWatchState,
                                                                                [](ShellWatchState* w) { delete w; });
    // Non-blocking, because TakeInHostFileChanges reads until nothing is left and would otherwise
    // hang there; close-on-exec keeps the descriptor out of programs started later.
    Watch(d).fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Watch(d).fd < 0) {
        error = "cannot watch the root's folders (inotify)";
        return false;
    }
    return true;
}

void CloseShellWatch(Device& d)
{
    if (!d.shellWatch) return;
    if (Watch(d).fd >= 0) ::close(Watch(d).fd);
    d.shellWatch.reset();
}

// Returns -1 when there is nothing to poll, either before opening and after closing or when
// inotify could not be started.
int ShellWatchFd(Device& d) { return d.shellWatch ? Watch(d).fd : -1; }

void TakeInHostFileChanges(Device& d)
{
    if (!d.shellWatch || Watch(d).fd < 0) return;
    ShellWatchState& w = Watch(d);
    // Aligned for inotify_event, since the records are read in place by casting pointers into the
    // buffer.
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            TakeInEvent(d, *event);
            // Records vary in length: each is a fixed header followed by len bytes of name,
            // padding included.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // A move whose other half never came took the file out of the watched folders.
    for (const auto& [cookie, moved] : w.movedFrom) {
        // Cuts the path back to its parent: "\a\b" has its last backslash at 2 and gives "\a";
        // "\b" has it at 0, and the minimum of 1 keeps the root's "\".
        const std::u16string folder = moved.device.substr(0, std::max<size_t>(moved.device.rfind(u'\\'), 1));
        PostEvent(d, folder, moved.folder ? SHCNE_RMDIR : SHCNE_DELETE, moved.host, moved.device, u"");
    }
    w.movedFrom.clear();
}

proto::ShellNotifyRegister::Reply Handle(Device& d, Process& sender, const proto::ShellNotifyRegister& m)
{
    proto::ShellNotifyRegister::Reply reply;
    Window* window = FindWindow(d, m.hwnd);
    const std::string host = HostPathOf(d.options.root, m.folder);
    struct stat st {};
    // A program may register only a window of its own process.
    if (window == nullptr || window->pid != sender.pid) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reply.error = ERROR_PATH_NOT_FOUND;
    } else {
        ShellWatchState& w = Watch(d);
        // Changes made before the registration are not its business.
        TakeInHostFileChanges(d);
        // A window holds at most one registration, so registering again replaces the folder, mask
        // and depth it had.
        std::erase_if(w.registrations, [&](const auto& r) { return r.hwnd == m.hwnd; });
        // Brings the path to the form Covers compares: "a\" becomes "\a", and the root stays "\".
        std::u16string device = m.folder;
        while (device.size() > 1 && device.back() == u'\\') device.pop_back();
        if (device.empty() || device[0] != u'\\') device = u"\\" + device;
        w.registrations.push_back(
            ShellWatchState::Registration{m.hwnd, m.eventMask, FoldName(device), m.recursive != 0});
        // The new folders are added before unused ones are dropped, so a folder shared by the old
        // and new registration stays watched throughout.
        AddFolder(d, host, device, m.recursive != 0);
        DropUnwatchedFolders(d);
    }
    return reply;
}

proto::ShellNotifyDeregister::Reply Handle(Device& d, Process& sender, const proto::ShellNotifyDeregister& m)
{
    proto::ShellNotifyDeregister::Reply reply;
    ShellWatchState& w = Watch(d);
    const size_t removed = std::erase_if(w.registrations, [&](const auto& r) {
        Window* window = FindWindow(d, r.hwnd);
        // A registration whose window no longer exists may be removed by any process that names
        // its handle, as there is no owner left to compare.
        return r.hwnd == m.hwnd && (window == nullptr || window->pid == sender.pid);
    });
    if (removed == 0) reply.error = ERROR_INVALID_PARAMETER;
    DropUnwatchedFolders(d);
    return reply;
}

void ForgetShellWatchesOf(Device& d, uint32_t pid)
{
    if (!d.shellWatch) return;
    std::erase_if(Watch(d).registrations, [&](const auto& r) {
        Window* window = FindWindow(d, r.hwnd);
        // Registrations of windows that have already been destroyed go too, so it does not matter
        // whether the process's windows are removed before or after this call.
        return window == nullptr || window->pid == pid;
    });
    DropUnwatchedFolders(d);
}

}  // namespace dev
