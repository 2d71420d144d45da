// Share modes across programs: each program asks the device before it opens
// a host file, so that a file opened without sharing cannot be opened again
// by anyone until it is closed. And the hidden attribute, which host files
// do not carry: the device keeps it per file, in device.db beside the
// registry, and forgets it when the path names another file.
#include "device/server/output.h"
#include "device/server/requests.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>

namespace dev {

namespace {

// Whether a new open (access, share) fits with an existing one.
bool Compatible(uint32_t access, uint32_t share, const Device::FileOpenRecord& other)
{
    // The test runs both ways: what the new open wants against what the existing one shares, then
    // what the existing one does against what the new one shares. A reader that shares reading
    // alone is refused beside an open writer, since otherWrites meets no FILE_SHARE_WRITE. An open
    // with neither access bit still has to pass the last two checks.
    bool wantsRead = access & GENERIC_READ, wantsWrite = access & GENERIC_WRITE;
    bool otherReads = other.access & GENERIC_READ, otherWrites = other.access & GENERIC_WRITE;
    if (wantsRead && !(other.share & FILE_SHARE_READ)) return false;
    if (wantsWrite && !(other.share & FILE_SHARE_WRITE)) return false;
    if (otherReads && !(share & FILE_SHARE_READ)) return false;
    if (otherWrites && !(share & FILE_SHARE_WRITE)) return false;
    return true;
}

// The file's inode, 0 when nothing is there.
uint64_t InodeOf(const std::string& host)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link gives its own inode. A failure of lstat for
    // another reason also reads as 0.
    return ::lstat(host.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// An inode of 0 asks for the row to be deleted. With no database open the attribute lives in
// d.hiddenFiles alone, for this run.
void StoreHidden(Device& d, const std::string& host, uint64_t inode)
{
    if (d.db == nullptr) return;
    sqlite3_stmt* s = nullptr;
    const char* sql = inode != 0 ? "INSERT OR REPLACE INTO file_hidden(path, inode) VALUES(?, ?)"
                                 : "DELETE FROM file_hidden WHERE path = ?";
    if (sqlite3_prepare_v2(d.db, sql, -1, &s, nullptr) != SQLITE_OK) return;
    sqlite3_bind_text(s, 1, host.data(), static_cast<int>(host.size()), SQLITE_TRANSIENT);
    // The DELETE has a single parameter, so the inode is bound for the insert alone.
    if (inode != 0) sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(inode));
    if (sqlite3_step(s) != SQLITE_DONE) Log(d, "file store: %s", sqlite3_errmsg(d.db));
    sqlite3_finalize(s);
}

uint32_t SetHidden(Device& d, const std::string& host, bool hidden)
{
    // Taken now, so that the attribute belongs to the file at the path at this moment. When
    // nothing is there, even clearing fails, and an old entry stays until IsHiddenFile drops it.
    const uint64_t inode = InodeOf(host);
    if (inode == 0) return ERROR_FILE_NOT_FOUND;
    if (hidden) d.hiddenFiles[host] = inode;
    else d.hiddenFiles.erase(host);
    StoreHidden(d, host, hidden ? inode : 0);
    return 0;
}

}  // namespace

proto::FileOpen::Reply Handle(Device& d, Process& p, const proto::FileOpen& m)
{
    proto::FileOpen::Reply reply;
    // Makes an empty list for a path nobody has open; the loop then finds no conflict and the open
    // is granted.
    auto& opens = d.openFiles[m.hostPath];
    for (const auto& other : opens) {
        if (!Compatible(m.access, m.share, other)) {
            reply.error = ERROR_SHARING_VIOLATION;
            break;
        }
    }
    if (reply.error == 0) {
        // Tokens count across all files, so a close needs no path, and a program that has one file
        // open twice can close each open separately.
        reply.token = d.nextFileToken++;
        opens.push_back(Device::FileOpenRecord{reply.token, p.pid, m.access, m.share});
    } else if (opens.empty()) {
        d.openFiles.erase(m.hostPath);
    }
    return reply;
}

// The request names no path, so the lists are searched until one shrinks. The token must belong to
// the calling program; a wrong one changes nothing and gets the same empty reply.
proto::FileClose::Reply Handle(Device& d, Process& p, const proto::FileClose& m)
{
    for (auto it = d.openFiles.begin(); it != d.openFiles.end(); ++it) {
        auto& opens = it->second;
        auto before = opens.size();
        std::erase_if(opens, [&](const auto& r) { return r.token == m.token && r.pid == p.pid; });
        if (opens.size() != before) {
            // This invalidates the iterator, so the loop must be left before its ++it runs.
            if (opens.empty()) d.openFiles.erase(it);
            break;
        }
    }
    return {};
}

bool OpenFileStore(Device& d, std::string& error)
{
    // Having no database is no error: files can still be hidden, but nothing is loaded or kept.
    if (d.db == nullptr) return true;
    char* message = nullptr;
    if (sqlite3_exec(d.db, "CREATE TABLE IF NOT EXISTS file_hidden(path TEXT PRIMARY KEY, inode INTEGER NOT NULL);",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string("cannot keep file attributes: ") + (message != nullptr ? message : "sqlite error");
        // The text was copied into error above; SQLite allocated it and the caller has to release
        // it.
        sqlite3_free(message);
        return false;
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(d.db, "SELECT path, inode FROM file_hidden", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* path = sqlite3_column_text(s, 0);
        if (path != nullptr)
            d.hiddenFiles[reinterpret_cast<const char*>(path)] = static_cast<uint64_t>(sqlite3_column_int64(s, 1));
    }
    sqlite3_finalize(s);
    return true;
}

bool IsHiddenFile(Device& d, const std::string& host)
{
    auto it = d.hiddenFiles.find(host);
    if (it == d.hiddenFiles.end()) return false;
    // A file that has gone gives 0, which SetHidden never stores, so its entry is dropped below
    // too. A query can therefore change the map and the table.
    if (InodeOf(host) == it->second) return true;
    // Another file now: the attribute was the old one's.
    StoreHidden(d, host, 0);
    d.hiddenFiles.erase(it);
    return false;
}

ControlAnswer AttribCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() < 2) return ControlAnswer{ERROR_INVALID_PARAMETER, "usage: attrib DEVICEPATH [+h|-h] [+r|-r]"};
    const std::string host = HostPathOf(d.options.root, WideFromUtf8(args[1]));
    struct stat st {};
    if (host.empty() || ::stat(host.c_str(), &st) != 0)
        return ControlAnswer{ERROR_FILE_NOT_FOUND, "no file " + args[1]};
    std::error_code ec;
    // The hidden attribute is keyed by the resolved path, so that naming a link and naming its
    // target reach the same entry.
    const std::string canonical = std::filesystem::canonical(host, ec).string();
    // Changes are applied in the order given; when one is refused, those before it stay in force.
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& change = args[i];
        if (change == "+h" || change == "-h") {
            SetHidden(d, canonical, change[0] == '+');
        } else if (change == "+r" || change == "-r") {
            // Setting read-only takes the write bit from owner, group and others, clearing it
            // gives back the owner's: mode 0664 becomes 0444, and -r in a later command makes it
            // 0644.
            const mode_t mode = change[0] == '+' ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
            if (::chmod(host.c_str(), mode) != 0) return ControlAnswer{ERROR_ACCESS_DENIED, "cannot change " + args[1]};
        } else {
            return ControlAnswer{ERROR_INVALID_PARAMETER, "not an attribute change: " + change};
        }
    }
    ::stat(host.c_str(), &st);
    std::vector<std::string> names;
    names.push_back(S_ISDIR(st.st_mode) ? "directory" : "archive");
    if (IsHiddenFile(d, canonical)) names.push_back("hidden");
    if (!(st.st_mode & S_IWUSR)) names.push_back("readonly");
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += json ? ", " : " ";
        text += json ? JsonQuote(name) : name;
    }
    if (json) return ControlAnswer{0, "{\"path\": " + JsonQuote(args[1]) + ", \"attributes\": [" + text + "]}"};
    return ControlAnswer{0, args[1] + " " + text + "\n"};
}

proto::FileSetHidden::Reply Handle(Device& d, Process&, const proto::FileSetHidden& m)
{
    // The path becomes the map key just as it comes, so it has to be the canonical one for
    // `attrib` to find the same entry.
    return proto::FileSetHidden::Reply{SetHidden(d, m.hostPath, m.hidden != 0)};
}

proto::FileQueryHidden::Reply Handle(Device& d, Process&, const proto::FileQueryHidden& m)
{
    proto::FileQueryHidden::Reply reply;
    // One answer for each path, in the order asked, so the program can match them by position.
    for (const std::string& path : m.hostPaths) reply.hidden.push_back(IsHiddenFile(d, path) ? 1 : 0);
    return reply;
}

void CloseFilesOf(Device& d, uint32_t pid)
{
    for (auto it = d.openFiles.begin(); it != d.openFiles.end();) {
        std::erase_if(it->second, [&](const auto& r) { return r.pid == pid; });
        // Erasing gives the next iterator, which keeps the walk valid while emptied paths are
        // removed.
        it = it->second.empty() ? d.openFiles.erase(it) : std::next(it);
    }
}

}  // namespace dev
