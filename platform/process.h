// Processes: starting a program of the device by its device path, the
// program's own path, exit codes, waiting on and ending processes, and the
// process snapshot (the process-snapshot library's calls).
#pragma once

#include "platform/types.h"

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
struct STARTUPINFO;

BOOL CreateProcess(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                   LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles, DWORD flags, LPVOID environment,
                   LPCWSTR currentDirectory, STARTUPINFO* startup, PROCESS_INFORMATION* information);

#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
// Starts a program (a device path to an executable), or the web browser
// (\Windows\iexplore.exe) with an "http://" or "https://" address as its
// quoted command line; an address holding a quote or a control character
// is refused. With SEE_MASK_NOCLOSEPROCESS hProcess receives the process's
// handle, which the caller closes.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);

#define SYNCHRONIZE 0x00100000L
// A handle to a running program's process (from its id, as
// GetWindowThreadProcessId gives it), signalled when it ends; null, with
// the last error set, when no such program runs.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
[[noreturn]] void ExitProcess(UINT exitCode);
// The device path of the running program (module null).
DWORD GetModuleFileName(HMODULE module, LPWSTR fileName, DWORD size);

// The process snapshot.
#define TH32CS_SNAPPROCESS 0x00000002
struct PROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
    DWORD th32MemoryBase;
    DWORD th32AccessKey;
};
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL CloseToolhelp32Snapshot(HANDLE snapshot);
