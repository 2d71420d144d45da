// Process calls: the device starts, watches and ends programs.
#include "platform/process.h"
#include "platform/error.h"
#include "platform/local_handles.h"
#include "platform/runtime.h"
#include "platform/sync.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Starts, opens and ends programs through requests to the device, and lists the running ones.
// CreateProcess and ShellExecuteEx both go through Start, which turns the reply into a process
// handle that someone must close. A snapshot is different: the whole list is fetched once and kept
// in a table of this process, where Process32First and Process32Next walk it with a stored
// position until it is closed. Failures are mostly told through the last error.
constexpr DWORD kNoAssociation = 1155;  // ERROR_NO_ASSOCIATION
// Web addresses open in the phone's browser.
constexpr char16_t kWebBrowser[] = u"\\Windows\\iexplore.exe";

// Both texts are passed on as given. On success the caller owns hProcess if it passed information;
// no thread handle or thread id is given.
bool Start(LPCWSTR exePath, LPCWSTR arguments, PROCESS_INFORMATION* information)
{
    proto::CreateProcess request;
    request.exePath = exePath;
    if (arguments != nullptr) request.commandLine = arguments;
    proto::CreateProcess::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        // If the reply holds no error code, as when the call itself failed, the last error becomes
        // ERROR_FILE_NOT_FOUND.
        SetLastError(reply.error != 0 ? reply.error : ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (information != nullptr) {
        information->hProcess = rt::ToHandle(reply.processHandle);
        information->hThread = nullptr;
        information->dwProcessId = reply.pid;
        information->dwThreadId = 0;
    } else {
        // Nobody receives the handle in this case, so it is closed here or it would leak. The
        // program runs on.
        CloseHandle(rt::ToHandle(reply.processHandle));
    }
    return true;
}

// Changes only A to Z, enough for comparing with the ASCII texts used here; other letters stay as
// they are.
std::u16string Lowered(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

bool EndsWithExe(const std::u16string& path)
{
    // The size test must come first: for a path of 3 characters, size() - 4 would wrap round and
    // substr would throw. "\A.EXE" gives ".exe" and matches.
    return path.size() >= 4 && Lowered(path.substr(path.size() - 4)) == u".exe";
}

bool IsWebAddress(const std::u16string& file)
{
    const std::u16string start = Lowered(file.substr(0, 8));
    return start.rfind(u"http://", 0) == 0 || start.rfind(u"https://", 0) == 0;
}

// The address goes to the browser as one quoted argument: a quote or a
// control character in it could end the quotes or split the line.
bool QuotesSafely(const std::u16string& address)
{
    for (char16_t c : address)
        if (c == u'"' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// The list as it was when taken, and the index of the entry to give next.
struct Snapshot {
    std::vector<proto::ProcessEntry> processes;
    size_t next = 0;
};

bool FillEntry(Snapshot& s, PROCESSENTRY32* entry)
{
    if (entry == nullptr || s.next >= s.processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    const proto::ProcessEntry& e = s.processes[s.next++];
    // Clearing first leaves the fields not set below at 0 and also ends the name, since at most
    // MAX_PATH - 1 characters are copied.
    std::memset(entry, 0, sizeof *entry);
    entry->dwSize = sizeof *entry;
    entry->th32ProcessID = e.pid;
    entry->th32ParentProcessID = e.parentPid;
    entry->cntThreads = e.threads;
    size_t n = std::min<size_t>(e.exeName.size(), MAX_PATH - 1);
    std::copy(e.exeName.begin(), e.exeName.begin() + static_cast<std::ptrdiff_t>(n), entry->szExeFile);
    return true;
}

// One table for the process, made at the first use.
LocalHandles<Snapshot>& Snapshots()
{
    static LocalHandles<Snapshot> snapshots(kSnapshotHandleBase);
    return snapshots;
}

}  // namespace

BOOL CreateProcess(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD, LPVOID, LPCWSTR, STARTUPINFO*, PROCESS_INFORMATION* information)
{
    // The program must be named by applicationName; it is not taken from the command line. Apart
    // from the command line and information, the other arguments are ignored.
    if (applicationName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Start(applicationName, commandLine, information) ? TRUE : FALSE;
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info)
{
    if (info == nullptr || info->lpFile == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared before the checks on the file, so that a failed start leaves no old handle in it.
    info->hProcess = nullptr;
    const std::u16string file = info->lpFile;
    PROCESS_INFORMATION pi{};
    if (IsWebAddress(file)) {
        if (!QuotesSafely(file)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (!Start(kWebBrowser, (u"\"" + file + u"\"").c_str(), &pi)) return FALSE;
    } else if (!EndsWithExe(file)) {
        // Only programs and web pages can be opened: no other file has a
        // program here.
        SetLastError(kNoAssociation);
        return FALSE;
    } else if (!Start(info->lpFile, info->lpParameters, &pi)) {
        return FALSE;
    }
    // Start always leaves the handle open here, as it is given pi: it either passes to the caller
    // or is closed now.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        info->hProcess = pi.hProcess;
    } else {
        CloseHandle(pi.hProcess);
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(33));
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    proto::OpenProcess request;
    request.pid = processId;
    proto::OpenProcess::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        // The device's own code is preferred; ERROR_INVALID_PARAMETER stands in when the reply has
        // none.
        SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return rt::ToHandle(reply.handle);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    proto::TerminateProcess request;
    request.handle = rt::FromHandle(process);
    request.exitCode = exitCode;
    proto::TerminateProcess::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    proto::GetExitCode request;
    request.handle = rt::FromHandle(process);
    proto::GetExitCode::Reply reply;
    // The pointer is tested first, so a null exitCode sends no request. Each failure gives the
    // same last error, whatever code the device sent.
    if (exitCode == nullptr || !rt::Call(request, reply) || reply.error != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = reply.exitCode;
    return TRUE;
}

void ExitProcess(UINT exitCode)
{
    ProcessContext& p = rt::Context();
    // The device gets the full code by message, since a POSIX exit status keeps only the low 8
    // bits: 259 would arrive as 3.
    rt::SendAsync(p, proto::ExitProcess{exitCode});
    // _exit does not flush stdio buffers and runs no exit handlers or static destructors, so
    // pending output must be written before it.
    std::fflush(nullptr);
    _exit(static_cast<int>(exitCode));
}

DWORD GetModuleFileName(HMODULE, LPWSTR fileName, DWORD size)
{
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string& path = rt::Context().hello.exePath;
    // One place is kept for the ending zero: a path of 20 characters with a size of 10 copies 9,
    // returns 9 and sets ERROR_INSUFFICIENT_BUFFER.
    DWORD n = static_cast<DWORD>(std::min<size_t>(path.size(), size - 1));
    std::copy(path.begin(), path.begin() + n, fileName);
    fileName[n] = 0;
    if (n < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return n;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        // Failure is INVALID_HANDLE_VALUE here, not null as in OpenProcess.
        return INVALID_HANDLE_VALUE;
    }
    proto::Snapshot::Reply reply;
    if (!rt::Call(proto::Snapshot{}, reply)) return INVALID_HANDLE_VALUE;
    return Snapshots().Add(Snapshot{std::move(reply.processes), 0});
}

BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry)
{
    return Snapshots().With(snapshot,
                            [&](Snapshot& s) {
                                // Going back to the start lets a caller walk the same list again
                                // without a new request; programs started since are not in it.
                                s.next = 0;
                                return FillEntry(s, entry);
                            })
               ? TRUE
               : FALSE;
}

BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry)
{
    return Snapshots().With(snapshot, [&](Snapshot& s) { return FillEntry(s, entry); }) ? TRUE : FALSE;
}

BOOL CloseToolhelp32Snapshot(HANDLE snapshot) { return Snapshots().Remove(snapshot) ? TRUE : FALSE; }

bool CloseSnapshotHandle(HANDLE handle) { return Snapshots().Remove(handle); }
