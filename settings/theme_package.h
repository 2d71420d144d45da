// Theme packages: ZIP archives of theme.reg and gfx files, written with
// deflate and read with inflate through minizip, whose file calls go to the
// device's files (or to a block of memory). A package is outside input:
// the reader checks every entry's name, kind and claimed size before
// anything is written anywhere, and counts the bytes while inflating, so a
// false claim or a bomb stops at the limits below.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t PackageMaxEntries = 512;
inline constexpr uint64_t PackageMaxEntryBytes = 8u << 20;
inline constexpr uint64_t PackageMaxTotalBytes = 64u << 20;
inline constexpr size_t PackageMaxNameLength = 200;

enum class PackageError : BYTE {
    None,
    CannotOpen,      // no such file, or not a ZIP archive
    Unreadable,      // the archive's directory cannot be walked
    BadName,         // a name that could leave its folder or run
    RepeatedName,    // a name seen before, without case
    SymbolicLink,    // an entry whose mode bits make it a link
    TooManyEntries,  // over PackageMaxEntries
    TooLarge,        // an entry or the whole package past its limit
    Corrupt,         // inflating failed or its CRC does not match
    CannotWrite,     // the package being written could not take a file
};

// The entry a problem was found at ("" for the package as a whole).
struct PackageProblem {
    PackageError error = PackageError::None;
    std::u16string entry;
};

struct PackageEntry {
    std::u16string name;  // as stored, "/" between folders
    uint64_t claimedSize = 0;
    uint64_t directoryPosition = 0;  // where the reader finds it again
    uint64_t fileNumber = 0;
};

// The bytes inflated so far across one package.
struct InflateBudget {
    uint64_t total = 0;
};

// True when the name may be written under a folder of its own: not empty,
// at most PackageMaxNameLength characters, no control character, no
// backslash, colon or leading slash, no "." or ".." part, not a program or
// a shortcut (.exe, .dll, .lnk).
bool IsSafeEntryName(std::u16string_view name);

// A package held in memory.
struct PackageBytes {
    const BYTE* data = nullptr;
    size_t size = 0;
};

// An open package to read, closed with the object.
class PackageReader {
public:
    PackageReader() = default;
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;
    ~PackageReader();

    bool OpenFile(LPCWSTR devicePath);
    // The block must outlive the reader.
    bool OpenMemory(const BYTE* data, size_t size);
    bool IsOpen() const { return archive_ != nullptr; }
    void Close();

    // Every entry, checked: false, with the first problem, when any entry
    // refuses the whole package.
    bool ReadEntries(std::vector<PackageEntry>& entries, PackageProblem& problem);
    // The entry's bytes, inflated, within its claim, PackageMaxEntryBytes
    // and what the budget has left; false on a limit, an inflate error or
    // a CRC that does not match.
    bool Inflate(const PackageEntry& entry, InflateBudget& budget, std::vector<BYTE>& bytes, PackageProblem& problem);

private:
    void* archive_ = nullptr;
    PackageBytes memory_;
};

// The entry named without case, or null.
const PackageEntry* FindEntry(const std::vector<PackageEntry>& entries, std::u16string_view name);

// A package being written; a file added goes in deflated under its item
// name, with "/" for every backslash.
class PackageWriter {
public:
    PackageWriter() = default;
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;
    ~PackageWriter();

    bool Create(LPCWSTR devicePath);
    bool AddFile(LPCWSTR devicePath, std::u16string_view itemName);
    // False when the archive's directory could not be written.
    bool Close();

private:
    void* archive_ = nullptr;
};
