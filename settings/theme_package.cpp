/*
 * Reads and writes theme packages as ZIP archives, with minizip doing the format work and two sets
 * of file calls underneath it: one over device files, one over a block of memory. A reader is
 * opened, then ReadEntries walks the directory and checks names, kinds and claimed sizes. Inflate
 * later goes back to an entry by the position stored in it and counts the real bytes against the
 * same limits. One InflateBudget has to be passed through all Inflate calls for a package, or the
 * total limit does not hold. A writer goes through Create, AddFile for each item, then Close,
 * whose result tells whether the archive was finished.
 */
#include "settings/theme_package.h"

#include "platform/file.h"
#include "platform/sync.h"
#include "platform/text.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The upper 16 bits of a ZIP entry's external attributes can hold a Unix mode, and these octal
// bits are its file type. For 0xA1FF0000 the shift in IsLink gives 0120777, the mask leaves
// 0120000, and the entry counts as a link.
constexpr uLong UnixModeMask = 0170000;
constexpr uLong UnixSymbolicLink = 0120000;
// Bit 11 of an entry's flags marks its name as UTF-8. AddFile sets it and DecodeName tests it, so
// the two must stay in step.
constexpr uLong Utf8NameFlag = 1u << 11;
constexpr DWORD CopyChunk = 64 * 1024;
constexpr int DeflateLevel = Z_DEFAULT_COMPRESSION;

// minizip's file calls on the device's files. minizip reads and writes the
// headers a field at a time; each call to the device is a request, so the
// stream keeps a window of the file and gathers its writes.
struct DeviceStream {
    HANDLE file = nullptr;
    // Where minizip believes the stream is. The device's own pointer is moved just before a
    // transfer, so the two may differ in between.
    uint64_t position = 0;
    std::vector<BYTE> buffer;
    uint64_t bufferStart = 0;
    size_t bufferLength = 0;  // reading: the bytes read at bufferStart; writing: those not yet written
    bool writing = false;
};

// SetFilePointer takes a 64-bit position in two halves: 0x100000010 goes in as high 1 and low
// 0x10.
bool MoveDevicePointer(HANDLE file, uint64_t position)
{
    LONG high = static_cast<LONG>(position >> 32);
    const DWORD low = SetFilePointer(file, static_cast<LONG>(position & 0xFFFFFFFFu), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && high == -1);
}

// Does nothing for a reading stream, so seek and close can call it for either kind. The buffer is
// emptied even when the write fails, so the caller must pass a false on: the next flush finds
// nothing left and returns true.
bool FlushStream(DeviceStream& stream)
{
    if (!stream.writing || stream.bufferLength == 0) return true;
    DWORD written = 0;
    const bool ok =
        MoveDevicePointer(stream.file, stream.bufferStart) &&
        WriteFile(stream.file, stream.buffer.data(), static_cast<DWORD>(stream.bufferLength), &written, nullptr) &&
        written == stream.bufferLength;
    stream.bufferLength = 0;
    return ok;
}

// The name arrives as the wide path given to unzOpen2_64 or zipOpen2_64, which hand the pointer
// through without reading it. CREATE mode replaces an existing file and shares it with nobody;
// other modes open for reading alone.
voidpf ZCALLBACK OpenDeviceFile(voidpf, const void* name, int mode)
{
    const bool writing = (mode & ZLIB_FILEFUNC_MODE_CREATE) != 0;
    HANDLE file =
        CreateFile(static_cast<LPCWSTR>(name), writing ? GENERIC_WRITE : GENERIC_READ, writing ? 0 : FILE_SHARE_READ,
                   nullptr, writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    auto* stream = new DeviceStream;
    stream->file = file;
    stream->writing = writing;
    stream->buffer.resize(CopyChunk);
    return stream;
}

// Serves requests from the window and refills it at the current position when that lies outside. A
// read of 70,000 bytes from position 0 copies 65,536, refills at 65,536 and copies the other
// 4,464. At the end of the file or on a device error the count returned is short, which is how
// minizip learns of it.
uLong ZCALLBACK ReadDeviceFile(voidpf, voidpf opaque, void* buffer, uLong size)
{
    DeviceStream& stream = *static_cast<DeviceStream*>(opaque);
    BYTE* to = static_cast<BYTE*>(buffer);
    uLong done = 0;
    while (done < size) {
        const bool inWindow =
            stream.position >= stream.bufferStart && stream.position < stream.bufferStart + stream.bufferLength;
        if (!inWindow) {
            DWORD read = 0;
            if (!MoveDevicePointer(stream.file, stream.position) ||
                !ReadFile(stream.file, stream.buffer.data(), CopyChunk, &read, nullptr) || read == 0)
                break;
            stream.bufferStart = stream.position;
            stream.bufferLength = read;
        }
        const size_t offset = static_cast<size_t>(stream.position - stream.bufferStart);
        const size_t count = std::min<size_t>(stream.bufferLength - offset, size - done);
        std::memcpy(to + done, stream.buffer.data() + offset, count);
        done += static_cast<uLong>(count);
        stream.position += count;
    }
    return done;
}

// Gathers bytes until CopyChunk is full. The buffer stands for one unbroken run of the file, so
// bytes for another place force a flush first. A failed flush returns 0, not a partial count,
// since minizip takes a count other than the size asked for as an error.
uLong ZCALLBACK WriteDeviceFile(voidpf, voidpf opaque, const void* buffer, uLong size)
{
    DeviceStream& stream = *static_cast<DeviceStream*>(opaque);
    if (stream.bufferLength > 0 && stream.position != stream.bufferStart + stream.bufferLength && !FlushStream(stream))
        return 0;
    if (stream.bufferLength == 0) stream.bufferStart = stream.position;
    const BYTE* from = static_cast<const BYTE*>(buffer);
    for (uLong done = 0; done < size;) {
        const size_t count = std::min<size_t>(CopyChunk - stream.bufferLength, size - done);
        std::memcpy(stream.buffer.data() + stream.bufferLength, from + done, count);
        stream.bufferLength += count;
        stream.position += count;
        done += static_cast<uLong>(count);
        if (stream.bufferLength == CopyChunk) {
            if (!FlushStream(stream)) return 0;
            stream.bufferStart = stream.position;
        }
    }
    return size;
}

ZPOS64_T ZCALLBACK TellDeviceFile(voidpf, voidpf opaque) { return static_cast<DeviceStream*>(opaque)->position; }

// Gathered bytes go out first: they belong to the old position, and the file size used for
// SEEK_END must include them. A reading window is left alone, because ReadDeviceFile tests whether
// it still covers the position.
long ZCALLBACK SeekDeviceFile(voidpf, voidpf opaque, ZPOS64_T offset, int origin)
{
    DeviceStream& stream = *static_cast<DeviceStream*>(opaque);
    if (!FlushStream(stream)) return -1;
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = stream.position;
    if (origin == ZLIB_FILEFUNC_SEEK_END) {
        DWORD high = 0;
        const DWORD low = GetFileSize(stream.file, &high);
        if (low == INVALID_FILE_SIZE && high == 0) return -1;
        base = static_cast<uint64_t>(high) << 32 | low;
    }
    stream.position = base + offset;
    return 0;
}

// The last gathered bytes are written here, so a full device may first show up in this result;
// zipClose passes it on to PackageWriter::Close. The handle and the stream are released whatever
// the flush gave.
int ZCALLBACK CloseDeviceFile(voidpf, voidpf opaque)
{
    auto* stream = static_cast<DeviceStream*>(opaque);
    const bool flushed = FlushStream(*stream);
    const bool closed = CloseHandle(stream->file);
    delete stream;
    return flushed && closed ? 0 : -1;
}

// No separate error state is kept: failures show in the counts and results of the other calls.
int ZCALLBACK DeviceFileError(voidpf, voidpf) { return 0; }

// The order is fixed by minizip's structure: open, read, write, tell, seek, close, error, then the
// opaque pointer. That one is null because OpenDeviceFile needs nothing besides the path.
zlib_filefunc64_def DeviceFileCalls()
{
    return {OpenDeviceFile, ReadDeviceFile,  WriteDeviceFile, TellDeviceFile,
            SeekDeviceFile, CloseDeviceFile, DeviceFileError, nullptr};
}

// The same calls over a block of memory, for reading only.
struct MemoryCursor {
    // Borrowed from the reader, not owned. The position stays at or below the block's size, which
    // ReadMemory's subtraction relies on.
    const PackageBytes* block;
    size_t position;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_CREATE) != 0) return nullptr;
    return new MemoryCursor{static_cast<const PackageBytes*>(opaque), 0};
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(stream);
    const size_t left = cursor.block->size - cursor.position;
    const size_t count = std::min<size_t>(left, size);
    if (count > 0) std::memcpy(buffer, cursor.block->data + cursor.position, count);
    cursor.position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return static_cast<MemoryCursor*>(stream)->position; }

// Compares by subtraction so that a huge offset cannot wrap around. In a block of 100 bytes,
// offset 1 from the end gives base 100 against 99 and is refused; offset 0 from the end is allowed
// and leaves nothing to read.
long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    MemoryCursor& cursor = *static_cast<MemoryCursor*>(stream);
    const uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? cursor.position
                          : origin == ZLIB_FILEFUNC_SEEK_END ? cursor.block->size
                                                             : 0;
    if (offset > cursor.block->size || base > cursor.block->size - offset) return -1;
    cursor.position = static_cast<size_t>(base + offset);
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf stream)
{
    delete static_cast<MemoryCursor*>(stream);
    return 0;
}

bool EndsWithNoCase(std::u16string_view name, std::u16string_view end)
{
    if (name.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (towlower(name[name.size() - end.size() + i]) != towlower(end[i])) return false;
    return true;
}

// With equal lengths, ending with the other name means being equal to it.
bool SameNoCase(std::u16string_view left, std::u16string_view right)
{
    return left.size() == right.size() && EndsWithNoCase(left, right);
}

// The stored name in the entry's own code: UTF-8 when its flag says so,
// else the phone's code page. A NUL inside the stored bytes stays, so the
// name check sees it.
std::u16string DecodeName(const char* bytes, size_t length, uLong flags)
{
    // MultiByteToWideChar fails on a length of 0. The empty result, here or after a failed
    // conversion, is then refused by IsSafeEntryName.
    if (length == 0) return {};
    const UINT codePage = (flags & Utf8NameFlag) != 0 ? CP_UTF8 : CP_ACP;
    const int size = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (size <= 0) return {};
    std::u16string name(static_cast<size_t>(size), u'\0');
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), name.data(), size);
    return name;
}

bool IsLink(const unz_file_info64& info) { return ((info.external_fa >> 16) & UnixModeMask) == UnixSymbolicLink; }

// The entries given are those accepted before this one, while the total already includes this
// one's claim. The first failing test decides the error reported.
PackageError CheckEntry(const std::vector<PackageEntry>& entries, const PackageEntry& entry,
                        const unz_file_info64& info, uint64_t claimedTotal)
{
    if (!IsSafeEntryName(entry.name)) return PackageError::BadName;
    if (IsLink(info)) return PackageError::SymbolicLink;
    if (FindEntry(entries, entry.name) != nullptr) return PackageError::RepeatedName;
    if (entry.claimedSize > PackageMaxEntryBytes || claimedTotal > PackageMaxTotalBytes) return PackageError::TooLarge;
    return PackageError::None;
}

}  // namespace

bool IsSafeEntryName(std::u16string_view name)
{
    if (name.empty() || name.size() > PackageMaxNameLength || name.front() == u'/') return false;
    for (const char16_t c : name)
        if (c < 0x20 || c == 0x7F || c == u'\\' || c == u':') return false;
    size_t start = 0;
    // Walks the parts between slashes. "gfx/a.png" gives "gfx" from 0 to 3 and "a.png" from 4 to
    // 9, then start becomes 10 and the loop ends. A name ending in a slash yields an empty last
    // part, which passes.
    while (start <= name.size()) {
        const size_t end = std::min(name.find(u'/', start), name.size());
        const std::u16string_view part = name.substr(start, end - start);
        if (part == u"." || part == u"..") return false;
        start = end + 1;
    }
    for (const std::u16string_view program : {u".exe", u".dll", u".lnk"})
        if (EndsWithNoCase(name, program)) return false;
    return true;
}

// The pointer goes into the vector given, so it must not be kept past a change to that vector.
const PackageEntry* FindEntry(const std::vector<PackageEntry>& entries, std::u16string_view name)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [name](const PackageEntry& entry) { return SameNoCase(entry.name, name); });
    return found == entries.end() ? nullptr : &*found;
}

PackageReader::~PackageReader() { Close(); }

bool PackageReader::OpenFile(LPCWSTR devicePath)
{
    Close();
    zlib_filefunc64_def calls = DeviceFileCalls();
    archive_ = unzOpen2_64(devicePath, &calls);
    return archive_ != nullptr;
}

// The address of memory_ goes to minizip as the opaque pointer and stays in the cursor, so the
// bytes are described by a member and not a local. The table of calls may be local, since minizip
// copies it. The leading :: picks the file call over this method of the same name.
bool PackageReader::OpenMemory(const BYTE* data, size_t size)
{
    Close();
    memory_ = {data, size};
    zlib_filefunc64_def calls = {::OpenMemory, ReadMemory,  WriteMemory,     TellMemory,
                                 SeekMemory,   CloseMemory, DeviceFileError, &memory_};
    archive_ = unzOpen2_64("", &calls);
    return archive_ != nullptr;
}

void PackageReader::Close()
{
    if (archive_ != nullptr) unzClose(archive_);
    archive_ = nullptr;
}

bool PackageReader::ReadEntries(std::vector<PackageEntry>& entries, PackageProblem& problem)
{
    entries.clear();
    problem = {};
    if (archive_ == nullptr) {
        problem.error = PackageError::CannotOpen;
        return false;
    }
    uint64_t claimedTotal = 0;
    int walked = unzGoToFirstFile(archive_);
    while (walked == UNZ_OK) {
        // Tested before the next entry is read, so exactly 512 entries pass and a 513th refuses
        // the package.
        if (entries.size() == PackageMaxEntries) {
            problem.error = PackageError::TooManyEntries;
            return false;
        }
        unz_file_info64 info{};
        // Room for four stored bytes per allowed character and a closing zero: 200 * 4 + 1 = 801.
        char stored[PackageMaxNameLength * 4 + 1] = {};
        if (unzGetCurrentFileInfo64(archive_, &info, stored, sizeof stored, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        PackageEntry entry;
        // A name longer than the buffer is refused by its length.
        const size_t length = std::min<size_t>(info.size_filename, sizeof stored - 1);
        entry.name = info.size_filename > length ? std::u16string(PackageMaxNameLength + 1, u'x')
                                                 : DecodeName(stored, length, info.flag);
        entry.claimedSize = info.uncompressed_size;
        // Each claim is capped just past the total limit, so a single absurd size trips the limit
        // without overflowing the sum.
        claimedTotal += std::min<uint64_t>(info.uncompressed_size, PackageMaxTotalBytes + 1);
        unz64_file_pos position{};
        unzGetFilePos64(archive_, &position);
        entry.directoryPosition = position.pos_in_zip_directory;
        entry.fileNumber = position.num_of_file;
        // Checked before it is added, or the entry would find itself as a repeated name.
        const PackageError error = CheckEntry(entries, entry, info, claimedTotal);
        if (error != PackageError::None) {
            problem = {error, entry.name};
            return false;
        }
        entries.push_back(std::move(entry));
        walked = unzGoToNextFile(archive_);
    }
    // Reaching the end of the list is the one good way out. A failed info call leaves walked at
    // UNZ_OK and so lands here as well.
    if (walked != UNZ_END_OF_LIST_OF_FILE) {
        problem.error = PackageError::Unreadable;
        return false;
    }
    return true;
}

bool PackageReader::Inflate(const PackageEntry& entry, InflateBudget& budget, std::vector<BYTE>& bytes,
                            PackageProblem& problem)
{
    bytes.clear();
    // Set to Corrupt in advance, so the early returns report it; success clears it at the end.
    problem = {PackageError::Corrupt, entry.name};
    const unz64_file_pos position{entry.directoryPosition, entry.fileNumber};
    if (archive_ == nullptr || unzGoToFilePos64(archive_, &position) != UNZ_OK) return false;
    if (unzOpenCurrentFile(archive_) != UNZ_OK) return false;
    // With 60 MB already inflated, 4 MB of the 64 MB remain, so an entry claiming 5 MB gets a
    // limit of 4 MB. The subtraction cannot wrap as long as the budget is raised only here, by
    // amounts within the limit.
    const uint64_t limit = std::min({entry.claimedSize, PackageMaxEntryBytes, PackageMaxTotalBytes - budget.total});
    bool within = true;
    std::vector<BYTE> chunk(CopyChunk);
    for (;;) {
        const int read = unzReadCurrentFile(archive_, chunk.data(), CopyChunk);
        if (read < 0) {
            unzCloseCurrentFile(archive_);
            return false;
        }
        if (read == 0) break;
        // Tested before appending, so the output does not grow past the limit. After a failure the
        // bytes may hold the beginning of the entry and must not be used.
        if (bytes.size() + static_cast<size_t>(read) > limit) {
            within = false;
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
    }
    // minizip reports a CRC mismatch on closing an entry that was read to its end. The limits are
    // judged first, because an entry abandoned halfway says nothing about its CRC.
    const int closed = unzCloseCurrentFile(archive_);
    if (!within || entry.claimedSize > limit) {
        problem.error = PackageError::TooLarge;
        return false;
    }
    if (closed != UNZ_OK) return false;
    budget.total += bytes.size();
    problem = {};
    return true;
}

// The result is lost here, so a caller who needs to know that the package is whole must call Close
// first.
PackageWriter::~PackageWriter()
{
    if (archive_ != nullptr) zipClose(archive_, nullptr);
}

bool PackageWriter::Create(LPCWSTR devicePath)
{
    zlib_filefunc64_def calls = DeviceFileCalls();
    archive_ = zipOpen2_64(devicePath, APPEND_STATUS_CREATE, nullptr, &calls);
    return archive_ != nullptr;
}

bool PackageWriter::AddFile(LPCWSTR devicePath, std::u16string_view itemName)
{
    if (archive_ == nullptr) return false;
    std::u16string name(itemName);
    std::replace(name.begin(), name.end(), u'\\', u'/');
    // One UTF-16 unit takes at most three bytes in UTF-8. The array starts zeroed and the
    // conversion may not use its last byte, so the name ends in a zero.
    char stored[MAX_PATH * 3 + 1] = {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), static_cast<int>(name.size()), stored,
                                           static_cast<int>(sizeof stored - 1), nullptr, nullptr);
    if (length <= 0) return false;
    HANDLE file =
        CreateFile(devicePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    zip_fileinfo info{};
    // Negative window bits make raw deflate without a zlib header, as ZIP entries require.
    bool written = zipOpenNewFileInZip4_64(archive_, stored, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           DeflateLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                           0, Utf8NameFlag, 0) == ZIP_OK;
    std::vector<BYTE> chunk(CopyChunk);
    for (DWORD read = 0; written;) {
        if (!ReadFile(file, chunk.data(), CopyChunk, &read, nullptr)) written = false;
        else if (read == 0) break;
        else written = zipWriteInFileInZip(archive_, chunk.data(), read) == ZIP_OK;
    }
    CloseHandle(file);
    // Closing the entry flushes the deflater and records CRC and sizes, so a failure here spoils
    // the file even if all its bytes were accepted.
    if (zipCloseFileInZip(archive_) != ZIP_OK) written = false;
    return written;
}

// Writes the archive's directory, without which the package cannot be read. A second call, or one
// without a successful Create, returns false.
bool PackageWriter::Close()
{
    if (archive_ == nullptr) return false;
    const bool closed = zipClose(archive_, nullptr) == ZIP_OK;
    archive_ = nullptr;
    return closed;
}
