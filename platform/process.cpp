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

constexpr DWORD kNoAssociation = 1155;  // ERROR_NO_ASSOCIATION

bool Start(LPCWSTR exePath, LPCWSTR arguments, PROCESS_INFORMATION* information)
{
    proto::CreateProcess request;
    request.exePath = exePath;
    if (arguments != nullptr) request.commandLine = arguments;
    proto::CreateProcess::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (information != nullptr) {
        information->hProcess = rt::ToHandle(reply.processHandle);
        information->hThread = nullptr;
        information->dwProcessId = reply.pid;
        information->dwThreadId = 0;
    } else {
        CloseHandle(rt::ToHandle(reply.processHandle));
    }
    return true;
}

bool EndsWithExe(const std::u16string& path)
{
    if (path.size() < 4) return false;
    std::u16string tail = path.substr(path.size() - 4);
    for (char16_t& c : tail)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return tail == u".exe";
}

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
    std::memset(entry, 0, sizeof *entry);
    entry->dwSize = sizeof *entry;
    entry->th32ProcessID = e.pid;
    entry->th32ParentProcessID = e.parentPid;
    entry->cntThreads = e.threads;
    size_t n = std::min<size_t>(e.exeName.size(), MAX_PATH - 1);
    std::copy(e.exeName.begin(), e.exeName.begin() + static_cast<std::ptrdiff_t>(n), entry->szExeFile);
    return true;
}

LocalHandles<Snapshot>& Snapshots()
{
    static LocalHandles<Snapshot> snapshots(kSnapshotHandleBase);
    return snapshots;
}

}  // namespace

BOOL CreateProcess(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD, LPVOID, LPCWSTR, STARTUPINFO*, PROCESS_INFORMATION* information)
{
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
    info->hProcess = nullptr;
    if (!EndsWithExe(info->lpFile)) {
        // Only programs can be started: no other file has a program here.
        SetLastError(kNoAssociation);
        return FALSE;
    }
    PROCESS_INFORMATION pi{};
    if (!Start(info->lpFile, info->lpParameters, &pi)) return FALSE;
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
    rt::SendAsync(p, proto::ExitProcess{exitCode});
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
