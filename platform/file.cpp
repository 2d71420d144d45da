// Files on device paths, read and written by the program itself on the
// host; the device only keeps the share modes so that they hold across
// programs.
#include "platform/file.h"

#include "platform/database.h"
#include "platform/error.h"
#include "platform/local_handles.h"
#include "platform/path.h"
#include "platform/runtime.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a file handle stands for: the host descriptor that does the reading and writing, and the
// device's record of the share mode. Both must be given back when the handle closes.
struct OpenFile {
    int fd = -1;
    // Token from the device's answer to FileOpen; 0 means that nothing is held, and ReleaseShare
    // then does nothing.
    uint32_t shareToken = 0;
};

// One match of a search, with the host path kept for the stat that FillFindData makes when the
// entry is handed out.
struct FindEntry {
    std::string host;
    std::string name;
    bool hidden = false;
};

// A search is a fixed list made by FindFirstFile; files created later do not show up in it, and
// next is the index FindNextFile returns next.
struct FindState {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

// Built on first use. Files and searches number their handles from different bases, which is how
// CloseLocalHandle can ask each table whether a handle is its own.
LocalHandles<OpenFile>& Files()
{
    static LocalHandles<OpenFile> files(kFileHandleBase);
    return files;
}

LocalHandles<FindState>& Finds()
{
    static LocalHandles<FindState> finds(kFindHandleBase);
    return finds;
}

// Translates a host errno. ENOENT alone cannot say whether the file or its folder is missing, so
// the caller looks at the parent and passes the answer in.
DWORD ErrorOfErrno(int error, bool parentMissing)
{
    switch (error) {
    case ENOENT: return parentMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC: return ERROR_WRITE_FAULT;
    // Anything not listed is reported as denied access, so a failure never turns into
    // ERROR_SUCCESS.
    default: return ERROR_ACCESS_DENIED;
    }
}

// The phone's access rights are the owner's permission bits of the host
// file, also when the device runs as root, whom the host would let through.
bool OwnerMay(const std::string& host, mode_t bits)
{
    struct stat st {};
    // All the bits asked for must be set, and a path that cannot be examined counts as not
    // allowed.
    return ::stat(host.c_str(), &st) == 0 && (st.st_mode & bits) == bits;
}

// Resolves links and dots, so that the device knows a file by one path whichever way it was named.
// A path that cannot be resolved, such as one that does not exist, comes back unchanged.
std::string Canonical(const std::string& host)
{
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(host, ec);
    return ec ? host : canonical.string();
}

// A new entry in the host file's folder needs writing and entering it.
bool MayChangeFolderOf(const std::string& host)
{
    return OwnerMay(std::filesystem::path(host).parent_path().string(), S_IWUSR | S_IXUSR);
}

// Which of the files the device keeps hidden, one answer a path.
std::vector<uint8_t> QueryHidden(std::vector<std::string> hostPaths)
{
    // Counted before the move below empties the vector.
    const size_t count = hostPaths.size();
    proto::FileQueryHidden request;
    request.hostPaths = std::move(hostPaths);
    proto::FileQueryHidden::Reply reply;
    // A failed call or an answer of the wrong length counts as nothing hidden. The result
    // therefore has one entry for each path, and callers index it without checking.
    if (!rt::Call(request, reply) || reply.hidden.size() != count) return std::vector<uint8_t>(count, 0);
    return reply.hidden;
}

// Builds the attributes from the host mode plus the device's hidden bit: a regular file with mode
// 0444 gives ARCHIVE and READONLY, a folder with 0755 just DIRECTORY.
DWORD AttributesOf(const struct stat& st, bool hidden)
{
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (hidden) attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

// Tells a missing path from a missing file, and lets callers skip the folder permission check when
// there is no folder, so that the host call itself fails with the fitting error.
bool ParentExists(const std::string& host)
{
    struct stat st {};
    std::string parent = std::filesystem::path(host).parent_path().string();
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The device's own folder is not part of the phone's file system.
bool IsDeviceInternal(const std::string& root, const std::string& host)
{
    // rfind limited to position 0 can only match at the start, which makes this a prefix test.
    return host.rfind(root + "/.device", 0) == 0;
}

// The common entry check for calls that take a path: on true, host holds the host path; on false,
// the last error is set and the caller just returns its failure value.
bool Resolve(LPCWSTR path, std::string& host)
{
    if (path == nullptr || path[0] == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    host = HostPathOfDevicePath(path);
    if (host.empty() || IsDeviceInternal(rt::Context().hello.root, host)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    return true;
}

// FILETIME counts 100 ns units from 1601, host time counts seconds from 1970, and 11644473600
// seconds lie between them. One second and 250 ns after the 1970 start thus adds 10000002 units to
// the offset, with the remaining 50 ns dropped.
FILETIME FileTimeOf(const struct timespec& ts)
{
    uint64_t units =
        (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
    // The first cast keeps the low 32 bits, the shift supplies the high ones.
    return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

void FillFindData(const FindEntry& entry, WIN32_FIND_DATA* data)
{
    // Zeroing first also supplies the terminator of cFileName and leaves the attributes, size and
    // times at 0 if the file has vanished since the search was made.
    std::memset(data, 0, sizeof *data);
    const std::string& name = entry.name;
    struct stat st {};
    if (::stat(entry.host.c_str(), &st) == 0) {
        data->dwFileAttributes = AttributesOf(st, entry.hidden);
        data->nFileSizeLow = static_cast<DWORD>(st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        data->ftCreationTime = FileTimeOf(st.st_mtim);
        data->ftLastAccessTime = FileTimeOf(st.st_atim);
        data->ftLastWriteTime = FileTimeOf(st.st_mtim);
    }
    // Names starting with "device.db" are shown as hidden system files whatever the device has
    // recorded for them.
    if (name.rfind("device.db", 0) == 0) data->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    std::u16string wide = WideFromUtf8(name);
    // A longer name is cut to MAX_PATH - 1 characters, which keeps the last one for the
    // terminator.
    size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), data->cFileName);
}

// "*" and "?" without case, as the platform's file search matches names.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name)
{
    // starP is the last "*" seen and starN the position in the name up to which it has swallowed
    // characters; they are all that is needed to backtrack.
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || FoldName(pattern.substr(p, 1)) == FoldName(name.substr(n, 1)))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star first matches nothing; the branch below lets it grow by one character on
            // each mismatch.
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            // Goes back to just after the star with one more character given to it. "*.txt" on
            // "a.b.txt" matches the first dot, fails at "b", and starts again from there until the
            // second dot fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // "*.*" also matches names without a dot.
    if (p + 2 == pattern.size() && pattern.substr(p) == u".*") return true;
    // The name is used up here, so whatever remains of the pattern, trailing stars aside, means no
    // match.
    return p == pattern.size();
}

// Maps access and creation to open flags. An unknown creation value is reported through valid,
// since any int could be a flag set.
int OpenFlags(DWORD access, DWORD creation, bool& valid)
{
    valid = true;
    int flags = O_CLOEXEC;
    bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    // Access without GENERIC_READ or GENERIC_WRITE, such as 0, opens for reading.
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (creation) {
    // O_EXCL makes the host test and create in one step, so an existing file fails with EEXIST
    // even if it appeared a moment ago.
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    default: valid = false; return flags;
    }
}

// Gives the share mode back to the device. The reply is not looked at, as callers have nothing
// left to undo.
void ReleaseShare(uint32_t token)
{
    proto::FileClose::Reply reply;
    if (token != 0) rt::Call(proto::FileClose{token}, reply);
}

}  // namespace

std::string HostPathOfDevicePath(LPCWSTR devicePath)
{
    if (devicePath == nullptr) return std::string();
    return HostPathOf(rt::Context().hello.root, devicePath);
}

// Finds the owner of a handle by asking each kind in turn: files, searches, databases, then
// snapshots. False means that none of them knew it.
bool CloseLocalHandle(HANDLE handle)
{
    if (Files().Owns(handle)) {
        OpenFile file;
        bool found = Files().With(handle, [&](OpenFile& f) {
            // The entry is copied out so that the descriptor and token are still at hand after
            // Remove has dropped it from the table.
            file = f;
            return true;
        });
        if (!found) return false;
        Files().Remove(handle);
        ::close(file.fd);
        // Released after the descriptor is closed, so that the device does not take the file for
        // free while it is still open here.
        ReleaseShare(file.shareToken);
        return true;
    }
    if (Finds().Owns(handle)) return Finds().Remove(handle);
    if (CloseDatabaseHandle(handle)) return true;
    return CloseSnapshotHandle(handle);
}

// Works in a fixed order: permission checks, then the share mode at the device, then the host's
// open. Each step can refuse before the next has any effect.
HANDLE CreateFile(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE)
{
    std::string host;
    if (!Resolve(fileName, host)) return INVALID_HANDLE_VALUE;
    bool valid = false;
    int flags = OpenFlags(access, creation, valid);
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    // Noted before the open, because afterwards a file just created looks like one that was there
    // already.
    bool existed = ::stat(host.c_str(), &st) == 0;
    const bool deniedRead = existed && (access & GENERIC_READ) && !(st.st_mode & S_IRUSR);
    const bool deniedWrite = existed && (access & GENERIC_WRITE) && !(st.st_mode & S_IWUSR);
    // Applies only where the folder exists; with a missing folder, the open below fails and is
    // reported as ERROR_PATH_NOT_FOUND.
    const bool deniedCreate = !existed && (flags & O_CREAT) && ParentExists(host) && !MayChangeFolderOf(host);
    if ((existed && S_ISDIR(st.st_mode)) || deniedRead || deniedWrite || deniedCreate) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The share mode is claimed before the open, since O_TRUNC would otherwise empty a file that
    // another program holds open without sharing.
    uint32_t token = 0;
    // A missing file that is not to be created needs no claim: the open below fails anyway.
    if (existed || (flags & O_CREAT)) {
        proto::FileOpen request;
        request.hostPath = existed ? std::filesystem::canonical(host).string() : host;
        request.access = access;
        request.share = shareMode;
        proto::FileOpen::Reply reply;
        if (!rt::Call(request, reply) || reply.error != 0) {
            SetLastError(reply.error != 0 ? reply.error : ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        token = reply.token;
    }
    int fd = ::open(host.c_str(), flags, 0644);
    if (fd < 0) {
        // Saved at once, because the call to the device in ReleaseShare may change errno.
        int error = errno;
        ReleaseShare(token);
        SetLastError(ErrorOfErrno(error, !ParentExists(host)));
        return INVALID_HANDLE_VALUE;
    }
    // Success sets the last error too: callers tell an opened file from a new one by
    // ERROR_ALREADY_EXISTS, so a stale value must not remain.
    SetLastError(existed && (creation == OPEN_ALWAYS || creation == CREATE_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                   : ERROR_SUCCESS);
    return Files().Add(OpenFile{fd, token});
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void*)
{
    // Zero until the whole call succeeds, so a failure reports no bytes even if some were already
    // read.
    if (read != nullptr) *read = 0;
    return Files().With(file,
                        [&](OpenFile& f) {
                            size_t done = 0;
                            while (done < toRead) {
                                // The host may return fewer bytes than asked, so the loop goes on
                                // behind those it has.
                                ssize_t n = ::read(f.fd, static_cast<char*>(buffer) + done, toRead - done);
                                if (n < 0 && errno == EINTR) continue;
                                if (n < 0) {
                                    SetLastError(ERROR_READ_FAULT);
                                    return false;
                                }
                                // End of file is no error: with 10 bytes left and 100 asked for,
                                // the call succeeds and reports 10; the next one succeeds with 0,
                                // which is how callers notice the end.
                                if (n == 0) break;
                                done += static_cast<size_t>(n);
                            }
                            if (read != nullptr) *read = static_cast<DWORD>(done);
                            return true;
                        })
               ? TRUE
               : FALSE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void*)
{
    if (written != nullptr) *written = 0;
    return Files().With(file,
                        [&](OpenFile& f) {
                            size_t done = 0;
                            while (done < toWrite) {
                                // A short write continues with the rest: if 4096 of 10000 bytes
                                // were taken, the next round starts at offset 4096.
                                ssize_t n = ::write(f.fd, static_cast<const char*>(buffer) + done, toWrite - done);
                                if (n < 0 && errno == EINTR) continue;
                                if (n <= 0) {
                                    SetLastError(ErrorOfErrno(errno, false));
                                    return false;
                                }
                                done += static_cast<size_t>(n);
                            }
                            if (written != nullptr) *written = static_cast<DWORD>(done);
                            return true;
                        })
               ? TRUE
               : FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    DWORD result = INVALID_SET_FILE_POINTER;
    Files().With(file, [&](OpenFile& f) {
        // With a high part, the two halves form one signed 64-bit distance: high -1 and low -16
        // give -16. Without it, the low part is signed by itself. The cast to uint32_t keeps a
        // negative low half from overwriting the high one.
        int64_t offset = distanceHigh != nullptr
                             ? (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance)
                             : distance;
        // Any method other than FILE_BEGIN and FILE_CURRENT counts from the end.
        int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
        off_t at = ::lseek(f.fd, offset, whence);
        // A target before the start of the file makes lseek fail and leaves the position where it
        // was.
        if (at < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
        result = static_cast<DWORD>(at);
        return true;
    });
    return result;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    DWORD result = INVALID_FILE_SIZE;
    Files().With(file, [&](OpenFile& f) {
        struct stat st {};
        if (::fstat(f.fd, &st) != 0) return false;
        // A file of 5 GiB is 0x140000000 bytes: the high part is 1 and the returned low part
        // 0x40000000.
        if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        result = static_cast<DWORD>(st.st_size);
        return true;
    });
    return result;
}

BOOL SetEndOfFile(HANDLE file)
{
    return Files().With(file,
                        [&](OpenFile& f) {
                            // The current position becomes the file's length, so callers set it
                            // with SetFilePointer first; a position beyond the end extends the
                            // file with zeros.
                            off_t at = ::lseek(f.fd, 0, SEEK_CUR);
                            return at >= 0 && ::ftruncate(f.fd, at) == 0;
                        })
               ? TRUE
               : FALSE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    return Files().With(file, [&](OpenFile& f) { return ::fsync(f.fd) == 0; }) ? TRUE : FALSE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    return Files().With(file,
                        [&](OpenFile& f) {
                            struct stat st {};
                            if (::fstat(f.fd, &st) != 0) return false;
                            // The modification time also serves as creation time, the same as in
                            // FillFindData, so both ways of asking agree.
                            if (creation != nullptr) *creation = FileTimeOf(st.st_mtim);
                            if (lastAccess != nullptr) *lastAccess = FileTimeOf(st.st_atim);
                            if (lastWrite != nullptr) *lastWrite = FileTimeOf(st.st_mtim);
                            return true;
                        })
               ? TRUE
               : FALSE;
}

// Lists the folder once, filters, sorts and marks the entries, then returns the first and keeps
// the rest for FindNextFile.
HANDLE FindFirstFile(LPCWSTR pattern, WIN32_FIND_DATA* data)
{
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string full = pattern;
    // Wildcards count only after the last separator: "\My Documents\*.txt" searches "\My
    // Documents" for "*.txt". For "\*.*" the folder part is empty and the root is used.
    size_t slash = full.find_last_of(u"\\/");
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : full.substr(0, slash);
    std::u16string namePattern = slash == std::u16string::npos ? full : full.substr(slash + 1);
    std::string host = HostPathOfDevicePath(folder.empty() ? u"\\" : folder.c_str());
    const std::string& root = rt::Context().hello.root;
    if (host.empty()) {
        SetLastError(ERROR_BAD_PATHNAME);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir(host.c_str());
    if (dir == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A folder the phone may not read cannot be listed.
    if (!OwnerMay(host, S_IRUSR | S_IXUSR)) {
        ::closedir(dir);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    FindState state;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // A name with a separator in it is no phone's name, a link no phone's file.
        if (name.find('\\') != std::string::npos) continue;
        std::string path = host + "/" + name;
        // lstat looks at the link itself, where stat would follow it and hide that it is one.
        struct stat link {};
        if (IsDeviceInternal(root, path) || (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))) continue;
        if (WildcardMatch(namePattern, WideFromUtf8(name))) state.entries.push_back(FindEntry{path, name});
    }
    ::closedir(dir);
    // A deterministic order: by name, without case.
    std::sort(state.entries.begin(), state.entries.end(), [](const auto& a, const auto& b) {
        // Names that differ only in case are ordered by their exact bytes, so the order does not
        // depend on readdir.
        std::u16string fa = FoldName(WideFromUtf8(a.name)), fb = FoldName(WideFromUtf8(b.name));
        return fa != fb ? fa < fb : a.name < b.name;
    });
    // Must come before entries[0] is read below; a search without matches gets no handle.
    if (state.entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string canonicalFolder = Canonical(host);
    std::vector<std::string> canonical;
    for (const FindEntry& entry : state.entries) canonical.push_back(canonicalFolder + "/" + entry.name);
    // One call asks for all the entries, instead of one call to the device for each file.
    const std::vector<uint8_t> hidden = QueryHidden(std::move(canonical));
    for (size_t i = 0; i < state.entries.size(); ++i) state.entries[i].hidden = hidden[i] != 0;
    FillFindData(state.entries[0], data);
    // Entry 0 has just been handed out.
    state.next = 1;
    return Finds().Add(std::move(state));
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data)
{
    return Finds().With(find,
                        [&](FindState& s) {
                            // The end of the list is reported as ERROR_NO_MORE_FILES, which
                            // callers take as the normal end of their loop. The handle stays valid
                            // until it is closed.
                            if (data == nullptr || s.next >= s.entries.size()) {
                                SetLastError(ERROR_NO_MORE_FILES);
                                return false;
                            }
                            FillFindData(s.entries[s.next], data);
                            ++s.next;
                            return true;
                        })
               ? TRUE
               : FALSE;
}

BOOL FindClose(HANDLE find) { return Finds().Remove(find) ? TRUE : FALSE; }

DWORD GetFileAttributes(LPCWSTR path)
{
    std::string host;
    if (!Resolve(path, host)) return INVALID_FILE_ATTRIBUTES;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(ErrorOfErrno(errno, !ParentExists(host)));
        return INVALID_FILE_ATTRIBUTES;
    }
    // Exactly one path is asked for, and QueryHidden returns one answer even when the device does
    // not reply, so [0] exists.
    return AttributesOf(st, QueryHidden({Canonical(host)})[0] != 0);
}

BOOL SetFileAttributes(LPCWSTR path, DWORD attributes)
{
    std::string host;
    if (!Resolve(path, host)) return FALSE;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Read-only clears the write bit for everybody, and undoing it gives it back to the owner
    // alone: 0664 becomes 0444 and then 0644.
    mode_t mode =
        (attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
    if (::chmod(host.c_str(), mode) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The device keeps the hidden bit, which host files do not carry.
    proto::FileSetHidden request;
    request.hostPath = Canonical(host);
    request.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) ? 1 : 0;
    proto::FileSetHidden::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string host;
    if (!Resolve(path, host)) return FALSE;
    if (ParentExists(host) && !MayChangeFolderOf(host)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::mkdir(host.c_str(), 0755) != 0) {
        // For a folder that exists, callers expect ERROR_ALREADY_EXISTS, while ErrorOfErrno would
        // turn EEXIST into ERROR_FILE_EXISTS.
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorOfErrno(errno, !ParentExists(host)));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectory(LPCWSTR path)
{
    std::string host;
    if (!Resolve(path, host)) return FALSE;
    if (ParentExists(host) && !MayChangeFolderOf(host)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The host removes only an empty folder; one with entries fails with ERROR_DIR_NOT_EMPTY and
    // keeps them.
    if (::rmdir(host.c_str()) != 0) {
        SetLastError(ErrorOfErrno(errno, false));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFile(LPCWSTR path)
{
    std::string host;
    if (!Resolve(path, host)) return FALSE;
    struct stat st {};
    const bool exists = ::stat(host.c_str(), &st) == 0;
    // A read-only file stays, as on the phone; a folder is no file.
    if ((exists && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) ||
        (ParentExists(host) && !MayChangeFolderOf(host))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A file someone holds open without delete sharing stays.
    proto::FileOpen probe;
    probe.hostPath = exists ? std::filesystem::canonical(host).string() : host;
    probe.access = GENERIC_READ | GENERIC_WRITE;
    probe.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    proto::FileOpen::Reply reply;
    if (rt::Call(probe, reply)) {
        if (reply.error != 0) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        // The claim was made only to ask, so it is given back before the file is removed.
        ReleaseShare(reply.token);
    }
    if (::unlink(host.c_str()) != 0) {
        SetLastError(ErrorOfErrno(errno, !ParentExists(host)));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFile(LPCWSTR from, LPCWSTR to)
{
    std::string a, b;
    if (!Resolve(from, a) || !Resolve(to, b)) return FALSE;
    struct stat st {};
    // Checked first because the host's rename would silently replace an existing file.
    if (::stat(b.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if ((ParentExists(a) && !MayChangeFolderOf(a)) || (ParentExists(b) && !MayChangeFolderOf(b))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::rename(a.c_str(), b.c_str()) != 0) {
        SetLastError(ErrorOfErrno(errno, !ParentExists(b)));
        return FALSE;
    }
    return TRUE;
}

// Puts source in place of destination, which must already exist and be a writable file. The host's
// rename replaces it in one step, so no moment passes without a file of that name.
BOOL DeleteAndRenameFile(LPCWSTR destination, LPCWSTR source)
{
    std::string to, from;
    if (!Resolve(destination, to) || !Resolve(source, from)) return FALSE;
    struct stat st {};
    if (::stat(to.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        // The second stat tells the two reasons apart: a missing destination, or a folder in its
        // place.
        SetLastError(::stat(to.c_str(), &st) != 0 ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!(st.st_mode & S_IWUSR) || !MayChangeFolderOf(to) || (ParentExists(from) && !MayChangeFolderOf(from))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(ErrorOfErrno(errno, !ParentExists(from)));
        return FALSE;
    }
    return TRUE;
}

BOOL CopyFile(LPCWSTR from, LPCWSTR to, BOOL failIfExists)
{
    std::string a, b;
    if (!Resolve(from, a) || !Resolve(to, b)) return FALSE;
    std::error_code ec;
    // Without overwrite_existing, an existing target makes copy_file fail with file_exists, which
    // becomes ERROR_FILE_EXISTS below.
    auto options =
        failIfExists ? std::filesystem::copy_options::none : std::filesystem::copy_options::overwrite_existing;
    if (!std::filesystem::copy_file(a, b, options, ec)) {
        SetLastError(ec == std::errc::file_exists ? ERROR_FILE_EXISTS : ErrorOfErrno(ec.value(), !ParentExists(b)));
        return FALSE;
    }
    return TRUE;
}

// The caller's buffer comes without a size and must hold the longest path here, 28 characters for
// CSIDL_PROGRAMS, plus the terminator.
BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create)
{
    const char16_t* device = nullptr;
    switch (folder) {
    case CSIDL_PROGRAMS: device = u"\\Windows\\Start Menu\\Programs"; break;
    case CSIDL_PERSONAL: device = u"\\My Documents"; break;
    case CSIDL_STARTUP: device = u"\\Windows\\StartUp"; break;
    case CSIDL_MYMUSIC: device = u"\\My Documents\\My Music"; break;
    case CSIDL_MYVIDEO: device = u"\\My Documents\\My Videos"; break;
    case CSIDL_DESKTOPDIRECTORY: device = u"\\Windows\\Desktop"; break;
    case CSIDL_FONTS: device = u"\\Windows\\Fonts"; break;
    case CSIDL_APPDATA: device = u"\\Application Data"; break;
    case CSIDL_WINDOWS: device = u"\\Windows"; break;
    case CSIDL_PROGRAM_FILES: device = u"\\Program Files"; break;
    case CSIDL_MYPICTURES: device = u"\\My Documents\\My Pictures"; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    if (path == nullptr) return FALSE;
    std::u16string text = device;
    std::copy(text.begin(), text.end(), path);
    path[text.size()] = 0;
    if (create) {
        std::error_code ec;
        // Creates missing parents as well. Errors go into ec and are dropped, so TRUE says only
        // that the path was written.
        std::filesystem::create_directories(HostPathOfDevicePath(path), ec);
    }
    return TRUE;
}
