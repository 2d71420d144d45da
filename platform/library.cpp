// The libraries a program can load and what they export.
#include "platform/library.h"
#include "platform/ddraw.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/navwheel.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/radio.h"
#include "platform/runtime.h"
#include "platform/sound.h"

#include <mutex>
#include <vector>

namespace {

// Resolves library names to static tables of function pointers, so loading maps no file: a module
// handle is the address of a LibraryTable, and GetProcAddress scans that table's exports. Find
// fills the shared list with the built-in tables on first use, and RegisterLibrary adds or
// replaces entries. Both hold this lock while they touch the list.
std::mutex librariesLock;

// The local static is built on the first call, so the list is ready even for code that runs during
// static initialization. Callers must hold librariesLock while they use the reference.
std::vector<const LibraryTable*>& Libraries()
{
    static std::vector<const LibraryTable*> libraries;
    return libraries;
}

// The process-snapshot library: its calls live in process.cpp.
const LibraryExport kToolhelpExports[] = {
    {u"CreateToolhelp32Snapshot", 0, reinterpret_cast<FARPROC>(&CreateToolhelp32Snapshot)},
    {u"Process32First", 0, reinterpret_cast<FARPROC>(&Process32First)},
    {u"Process32Next", 0, reinterpret_cast<FARPROC>(&Process32Next)},
    {u"CloseToolhelp32Snapshot", 0, reinterpret_cast<FARPROC>(&CloseToolhelp32Snapshot)},
};
const LibraryTable kToolhelp = {u"toolhelp.dll", kToolhelpExports,
                                sizeof kToolhelpExports / sizeof kToolhelpExports[0]};

// The core library exists on every phone; its exports are the calls that
// programs look up by name.
const LibraryExport kCoreExports[] = {
    {u"SetWindowsHookExW", 0, reinterpret_cast<FARPROC>(&SetWindowsHookEx)},
    {u"UnhookWindowsHookEx", 0, reinterpret_cast<FARPROC>(&UnhookWindowsHookEx)},
    {u"CallNextHookEx", 0, reinterpret_cast<FARPROC>(&CallNextHookEx)},
    {u"PlaySound", 0, reinterpret_cast<FARPROC>(&PlaySound)},
    {u"PlaySoundW", 0, reinterpret_cast<FARPROC>(&PlaySound)},
    {u"MessageBeep", 0, reinterpret_cast<FARPROC>(&MessageBeep)},
};
const LibraryTable kCore = {u"coredll.dll", kCoreExports, sizeof kCoreExports / sizeof kCoreExports[0]};

const LibraryTable* Find(LPCWSTR name)
{
    std::u16string wanted = FoldName(name);
    // "ddraw" means "ddraw.dll", as the platform's loader adds the ending.
    if (wanted.find(u'.') == std::u16string::npos) wanted += u".dll";
    // Only the part after the last slash or backslash is compared, so a path finds the same table
    // as the bare file name.
    size_t slash = wanted.find_last_of(u"\\/");
    if (slash != std::u16string::npos) wanted = wanted.substr(slash + 1);
    std::lock_guard<std::mutex> guard(librariesLock);
    std::vector<const LibraryTable*>& libraries = Libraries();
    if (libraries.empty()) {
        libraries.push_back(&kCore);
        libraries.push_back(&kToolhelp);
        libraries.push_back(&DirectDrawLibrary());
        libraries.push_back(&SoundLibrary());
        libraries.push_back(&RadioLibrary());
        libraries.push_back(&NavWheelLibrary());
    }
    for (const LibraryTable* table : libraries)
        if (FoldName(table->name) == wanted) return table;
    return nullptr;
}

bool MissingOnThisPhone(const std::u16string& folded)
{
    for (const std::u16string& missing : rt::Context().hello.missingLibraries)
        if (FoldName(missing) == folded) return true;
    return false;
}

}  // namespace

void RegisterLibrary(const LibraryTable* table)
{
    // Looking up any name fills an empty list. Without this, a table pushed first would make the
    // list nonempty and Find would never add the built-in ones. It must finish before the guard
    // below, as Find locks the same non-recursive mutex.
    Find(u"coredll.dll");  // the built-in tables first
    std::lock_guard<std::mutex> guard(librariesLock);
    for (const LibraryTable*& existing : Libraries()) {
        if (FoldName(existing->name) == FoldName(table->name)) {
            // The newest registration wins, in the same slot. Handles given out earlier still
            // point at the old table, so tables must outlive their registration.
            existing = table;
            return;
        }
    }
    Libraries().push_back(table);
}

HMODULE LoadLibrary(LPCWSTR name)
{
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LibraryTable* table = Find(name);
    if (table == nullptr || MissingOnThisPhone(FoldName(table->name))) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(const_cast<LibraryTable*>(table));
}

BOOL FreeLibrary(HMODULE module) { return module != nullptr ? TRUE : FALSE; }

FARPROC GetProcAddress(HMODULE module, LPCWSTR name)
{
    const auto* table = reinterpret_cast<const LibraryTable*>(module);
    if (table == nullptr || name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto value = reinterpret_cast<uintptr_t>(name);
    for (size_t i = 0; i < table->count; ++i) {
        const LibraryExport& e = table->exports[i];
        // A value below 0x10000 is a number and must not be read as a string: MAKEINTRESOURCE(5)
        // matches ordinal 5. Names are compared exactly, without the folding used for library
        // names.
        if (value < 0x10000 ? e.ordinal == value : (e.name != nullptr && std::u16string_view(e.name) == name))
            return e.address;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}
