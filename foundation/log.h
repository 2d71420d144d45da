// The program's debug log: one UTF-16LE text file beside the executable,
// created anew at every start, one line per event stamped with the local
// time (and, in the lock screen and the browser, the free physical memory),
// closed with a final "quit" line. A log without "quit" is the sign of an
// abnormal end. Lines are written only while logEnabled is set, apart from
// the few a program writes always: the callers test the switch, not the log.
#pragma once

#include "platform/format.h"
#include "platform/types.h"

#include <cstdint>

// Which columns stand between the time and the message.
enum class LogColumns : BYTE {
    TimeOnly,    // "%02d:%02d:%02d \t%s\r\n"
    FreeMemory,  // "%02d:%02d:%02d \t%d \t%s\r\n", the available physical memory in bytes
};

// Room for a formatted message and for a whole line (the line is cut at 259
// characters, losing its CR LF first).
inline constexpr size_t LogMessageLength = 256;
inline constexpr size_t LogLineLength = 260;

class LogFile {
public:
    // Holds no file: writes nothing, not even "quit".
    LogFile() = default;
    // Creates the log, truncating an earlier one. A name of at least 4
    // characters without a drive colon as second character lands in the
    // executable's folder; any other name is used as it stands. When the file
    // cannot be created the handle is the platform's invalid handle and every
    // write fails quietly.
    LogFile(LPCWSTR name, LogColumns columns);
    // Writes "quit", flushes and closes.
    ~LogFile();
    LogFile(LogFile&& other) noexcept;
    // Closes this log ("quit" last) and takes over the other's file.
    LogFile& operator=(LogFile&& other) noexcept;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // One line, one write; the message passes through "%s" only.
    void WriteLine(LPCWSTR message);

    // The message formatted into LogMessageLength characters, cut to fit.
    template <class... Args> void Printf(LPCWSTR format, Args... args)
    {
        WCHAR message[LogMessageLength];
        FormatString(message, LogMessageLength, format, args...);
        WriteLine(message);
    }

    HANDLE file = nullptr;
    LogColumns columns = LogColumns::TimeOnly;

private:
    void Close();
};

// Each program defines its own log with its file name and columns, built by
// its static initialisation.
extern LogFile mainLog;
// The "DebugOn" setting, set by each program's settings reader.
extern BYTE logEnabled;

// The marker of a function whose behaviour comes with a later piece of
// work: "<function> is not built yet", once per function and only with the
// log on. The function then returns its failure, where it returns one.
void NotBuiltYet(LPCWSTR function);

// Handles go into "%0X" as the number they are.
inline DWORD LogHandle(const void* handle) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(handle)); }

// Writes to mainLog whatever logEnabled says; outside texts go in as
// arguments of "%s", never as the format.
template <class... Args> void LogPrintf(LPCWSTR format, Args... args) { mainLog.Printf(format, args...); }
