// The debug log file: creation beside the executable, time-stamped lines,
// the closing "quit".
#include "foundation/log.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/time.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

// Keeps a log handle and writes timed lines through it. A LogFile owns its handle: a move hands it
// on and leaves null behind, and a null handle makes both the writing and the closing do nothing.
// The log switch is tested here by NotBuiltYet alone, so LogFile itself writes whether it is set
// or not.
BYTE logEnabled = 0;

namespace {
// Names that are folder-relative: long enough to be a file name and not a
// drive path.
bool BelongsBesideExecutable(LPCWSTR name) { return wcslen(name) >= 4 && name[1] != u':'; }

// False when the path would not fit in MAX_PATH characters.
bool LogPath(LPCWSTR name, WCHAR (&path)[MAX_PATH])
{
    path[0] = 0;
    if (BelongsBesideExecutable(name)) GetModuleFileName(nullptr, path, MAX_PATH);
    // A backslash at index 8 puts the name at index 9, over the executable's own name. For a name
    // used as it stands, path is still empty and the copy starts at index 0.
    WCHAR* backslash = wcsrchr(path, u'\\');
    WCHAR* nameStart = backslash ? backslash + 1 : path;
    const size_t room = MAX_PATH - static_cast<size_t>(nameStart - path);
    return StringCchCopy(nameStart, room, name) == S_OK;
}
}  // namespace

LogFile::LogFile(LPCWSTR name, LogColumns lineColumns) : columns(lineColumns)
{
    WCHAR path[MAX_PATH];
    if (!LogPath(name, path)) {
        // Not null, so a log that failed to open still reaches WriteFile, which refuses this
        // handle.
        file = INVALID_HANDLE_VALUE;
        return;
    }
    file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

LogFile::~LogFile() { Close(); }

LogFile::LogFile(LogFile&& other) noexcept : file(std::exchange(other.file, nullptr)), columns(other.columns) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept
{
    if (this != &other) {
        Close();
        file = std::exchange(other.file, nullptr);
        columns = other.columns;
    }
    return *this;
}

void LogFile::Close()
{
    if (!file) return;
    // Has to come before the handle is nulled, as WriteLine returns on null.
    WriteLine(u"quit");
    FlushFileBuffers(file);
    CloseHandle(file);
    file = nullptr;
}

void LogFile::WriteLine(LPCWSTR message)
{
    if (!file) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR line[LogLineLength];
    int length;
    if (columns == LogColumns::FreeMemory) {
        MEMORYSTATUS memory{};
        memory.dwLength = sizeof memory;
        GlobalMemoryStatus(&memory);
        length = FormatString(line, LogLineLength, u"%02d:%02d:%02d \t%d \t%s\r\n", now.wHour, now.wMinute, now.wSecond,
                              static_cast<LONG>(memory.dwAvailPhys), message);
    } else {
        length =
            FormatString(line, LogLineLength, u"%02d:%02d:%02d \t%s\r\n", now.wHour, now.wMinute, now.wSecond, message);
    }
    DWORD written = 0;
    // WriteFile counts bytes: "quit" without the memory column makes 16 characters, so 32 bytes.
    WriteFile(file, line, static_cast<DWORD>(length) * sizeof(WCHAR), &written, nullptr);
}

void NotBuiltYet(LPCWSTR function)
{
    if (!logEnabled) return;
    // Worker threads of the service run functions not built yet too.
    static std::mutex lock;
    // Holds views, not copies, so the names passed in must last as long as the program, as string
    // literals do.
    static std::vector<std::u16string_view> logged;
    {
        // Search and insertion share one lock, so two threads cannot both report the same name.
        std::lock_guard<std::mutex> guard(lock);
        if (std::find(logged.begin(), logged.end(), function) != logged.end()) return;
        logged.push_back(function);
    }
    LogPrintf(u"%s is not built yet", function);
}
