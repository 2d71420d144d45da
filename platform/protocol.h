// The protocol between the platform layer (one connection per program) and
// the device server, declared once for both sides. Every request names its
// fields and its reply; a request with kRpc in its flags gets exactly one
// Reply frame carrying the request's seq. Deliveries are frames the server
// pushes to a program on its own (messages, send results, clock moves); each
// carries the program's delivery count in seq, which the program echoes in
// its Block reports so the server can tell when everything is idle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace proto {

constexpr uint16_t kRpc = 1;  // frame flag: a Reply is expected
constexpr uint16_t kReplyKind = 0x7FFF;
constexpr int64_t kNoDeadline = -1;

enum class Kind : uint16_t {
    // Connection and threads
    Hello = 1,
    ThreadHello,
    ThreadExit,
    Block,
    Unblock,
    // Windows
    CreateWindow = 20,
    DestroyWindow,
    ShowWindow,
    SetWindowPos,
    GetWindowInfo,
    SetWindowText,
    SetWindowLong,
    SetWindowProc,
    EnableWindow,
    FindWindow,
    ListWindows,
    SetForeground,
    GetForeground,
    GetDesktop,
    SetFocus,
    // Messages
    Post = 40,
    Send,
    SendReply,
    CallProc,
    Broadcast,
    // Kernel objects
    CreateEvent = 60,
    OpenEvent,
    EventSet,
    Wait,
    CloseHandle,
    CreateThreadObject,
    GetExitCode,
    CreateMsgQueue,
    WriteMsgQueue,
    ReadMsgQueue,
    // Processes
    CreateProcess = 80,
    TerminateProcess,
    Snapshot,
    ExitProcess,
    // Registry
    RegOpenKey = 100,
    RegCloseKey,
    RegQueryValue,
    RegSetValue,
    RegDeleteValue,
    RegDeleteKey,
    RegEnumKey,
    RegEnumValue,
    RegQueryInfoKey,
    RegFlushKey,
    RegNotify,
    RegNotifyClose,
    RegBatch,
    // Files shared between programs
    FileOpen = 120,
    FileClose,
    FileSetHidden,
    FileQueryHidden,
    // Clock
    SetTime = 130,
    // Modal boxes
    DialogRegister = 140,
    // 150..179: the screen (platform/protocol_screen.h)
    // 180..199: input and the shell (platform/protocol_input.h)
    // Control interface: the command name and its arguments
    Control = 200,
    // 210..219: sound (platform/protocol_sound.h)
    // 220..239: power, LED, wave output, radio (platform/protocol_power.h)
    // 240..249: the shell's notifications (platform/protocol_notify.h)
    // 250..269: telephony, SIM, messaging, call log (later)
    // 270..279: the personal information store: contacts, later the calendar (platform/protocol_pim.h)
    // 280..289: the shell's change notifications on folders (platform/protocol_shell.h)
    // Deliveries, server to program
    DeliverPost = 0x4000,
    DeliverSend,
    DeliverSendResult,
    DeliverClock,
    DeliverProcChanged,
    DeliverTerminate,
    // 0x4010..0x401F: screen deliveries, 0x4020..0x402F: input deliveries,
    // 0x4030..0x403F: sound, 0x4040..0x404F: power
};

// ---- shared records -------------------------------------------------------

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    template <class IO> void Fields(IO& io) { io(left, top, right, bottom); }
};

// A window procedure: a function address inside one program's thread.
struct ProcRef {
    uint32_t pid = 0;
    uint32_t tid = 0;
    uint64_t address = 0;
    template <class IO> void Fields(IO& io) { io(pid, tid, address); }
};

// A message the caller's own thread must run now (activation, focus, size),
// in order, before the call returns.
struct LocalMessage {
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class IO> void Fields(IO& io) { io(hwnd, message, wParam, lParam); }
};

// The reply of a request that answers with its error code alone.
struct ErrorReply {
    uint32_t error = 0;
    template <class IO> void Fields(IO& io) { io(error); }
};

// ---- connection -----------------------------------------------------------

enum class ClientKind : uint8_t { Program = 1, Control = 2 };

struct Hello {
    ClientKind clientKind = ClientKind::Program;
    uint32_t hostPid = 0;
    std::string launchToken;  // given by the device to the processes it starts
    std::string hostExePath;  // for programs started by hand
    std::u16string commandLine;
    template <class IO> void Fields(IO& io) { io(clientKind, hostPid, launchToken, hostExePath, commandLine); }
    struct Reply {
        uint32_t error = 0;
        uint32_t pid = 0;
        uint32_t mainTid = 0;
        std::u16string exePath;  // device path of the program
        std::u16string commandLine;
        std::string root;             // host folder of the device's file system
        std::string clockFile;        // shared page of the device clock
        std::string framebufferFile;  // shared screen memory, empty without a screen
        std::string profile;
        uint32_t systemLocale = 1033, userLocale = 1033;
        // time zone: bias minutes, standard and daylight rules
        int32_t tzBias = 0, tzStandardBias = 0, tzDaylightBias = 0;
        std::vector<uint16_t> tzStandardDate, tzDaylightDate;  // 8 WORDs each, SYSTEMTIME order
        std::u16string tzStandardName, tzDaylightName;
        std::vector<std::u16string> missingLibraries;
        std::vector<std::u16string> emergencyNumbers;
        uint32_t memoryTotal = 0, memoryAvailable = 0;
        uint32_t screenWidth = 480, screenHeight = 640, dpi = 192;
        template <class IO> void Fields(IO& io)
        {
            io(error, pid, mainTid, exePath, commandLine, root, clockFile, framebufferFile, profile, screenWidth,
               screenHeight, dpi, systemLocale, userLocale, tzBias, tzStandardBias, tzDaylightBias, tzStandardDate,
               tzDaylightDate, tzStandardName, tzDaylightName, missingLibraries, emergencyNumbers, memoryTotal,
               memoryAvailable);
        }
    };
};

struct ThreadHello {
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t tid = 0;
        template <class IO> void Fields(IO& io) { io(tid); }
    };
};

struct ThreadExit {
    uint32_t tid = 0;
    uint32_t exitCode = 0;
    template <class IO> void Fields(IO& io) { io(tid, exitCode); }
};

// A thread is about to block in the platform (message wait, Sleep, send).
// seenSeq is the last delivery the program had filed when the thread found
// nothing to do; deadline is the device tick it wants to be woken at.
struct Block {
    uint32_t tid = 0;
    int64_t deadline = kNoDeadline;
    uint32_t seenSeq = 0;
    template <class IO> void Fields(IO& io) { io(tid, deadline, seenSeq); }
};

// Another thread of the program made a blocked thread runnable.
struct Unblock {
    uint32_t tid = 0;
    template <class IO> void Fields(IO& io) { io(tid); }
};

// ---- windows --------------------------------------------------------------

struct CreateWindow {
    uint32_t tid = 0;
    std::u16string className;
    std::u16string title;
    uint32_t style = 0, exStyle = 0;
    Rect rect;
    uint32_t parent = 0;  // child windows
    uint32_t owner = 0;   // owned top-level windows
    uint64_t procAddress = 0;
    template <class IO> void Fields(IO& io)
    {
        io(tid, className, title, style, exStyle, rect, parent, owner, procAddress);
    }
    struct Reply {
        uint32_t error = 0;
        uint32_t hwnd = 0;
        template <class IO> void Fields(IO& io) { io(error, hwnd); }
    };
};

struct DestroyWindow {
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd); }
    struct Reply {
        uint32_t error = 0;
        std::vector<LocalMessage> local;
        template <class IO> void Fields(IO& io) { io(error, local); }
    };
};

// Window-state changes answer with the messages for the caller's thread.
struct StateReply {
    uint32_t error = 0;
    int64_t previous = 0;
    std::vector<LocalMessage> local;
    template <class IO> void Fields(IO& io) { io(error, previous, local); }
};

struct ShowWindow {
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    int32_t command = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd, command); }
    using Reply = StateReply;
};

struct SetWindowPos {
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    int64_t insertAfter = 0;  // a window, or HWND_TOP/BOTTOM/TOPMOST/NOTOPMOST
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t flags = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd, insertAfter, x, y, cx, cy, flags); }
    using Reply = StateReply;
};

struct SetForeground {
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    bool raiseOwned = false;
    template <class IO> void Fields(IO& io) { io(tid, hwnd, raiseOwned); }
    using Reply = StateReply;
};

struct SetFocus {
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd); }
    using Reply = StateReply;
};

struct EnableWindow {
    uint32_t hwnd = 0;
    bool enable = true;
    template <class IO> void Fields(IO& io) { io(hwnd, enable); }
    using Reply = StateReply;
};

struct WindowInfo {
    uint32_t hwnd = 0;
    std::u16string className;
    std::u16string title;
    uint32_t style = 0, exStyle = 0;
    Rect rect;
    bool visible = false, enabled = true, minimized = false;
    uint32_t parent = 0, owner = 0;
    uint32_t pid = 0, tid = 0;
    int64_t userData = 0;
    int64_t id = 0;
    ProcRef proc;
    std::string processName;
    template <class IO> void Fields(IO& io)
    {
        io(hwnd, className, title, style, exStyle, rect, visible, enabled, minimized, parent, owner, pid, tid, userData,
           id, proc, processName);
    }
};

struct GetWindowInfo {
    uint32_t hwnd = 0;
    template <class IO> void Fields(IO& io) { io(hwnd); }
    struct Reply {
        uint32_t error = 0;
        WindowInfo info;
        template <class IO> void Fields(IO& io) { io(error, info); }
    };
};

struct SetWindowText {
    uint32_t hwnd = 0;
    std::u16string text;
    template <class IO> void Fields(IO& io) { io(hwnd, text); }
    using Reply = StateReply;
};

// GWL_STYLE, GWL_EXSTYLE, GWL_USERDATA, GWL_ID.
struct SetWindowLong {
    uint32_t hwnd = 0;
    int32_t index = 0;
    int64_t value = 0;
    template <class IO> void Fields(IO& io) { io(hwnd, index, value); }
    using Reply = StateReply;
};

struct SetWindowProc {
    uint32_t hwnd = 0;
    ProcRef proc;
    template <class IO> void Fields(IO& io) { io(hwnd, proc); }
    struct Reply {
        uint32_t error = 0;
        ProcRef previous;
        template <class IO> void Fields(IO& io) { io(error, previous); }
    };
};

struct FindWindow {
    bool byClass = false, byTitle = false;
    std::u16string className, title;
    uint32_t parent = 0;  // 0: top-level windows
    uint32_t after = 0;   // continue after this window
    template <class IO> void Fields(IO& io) { io(byClass, byTitle, className, title, parent, after); }
    struct Reply {
        uint32_t hwnd = 0;
        template <class IO> void Fields(IO& io) { io(hwnd); }
    };
};

// Top-level windows front to back, or the children of a window in order.
struct ListWindows {
    uint32_t parent = 0;
    template <class IO> void Fields(IO& io) { io(parent); }
    struct Reply {
        std::vector<uint32_t> windows;
        template <class IO> void Fields(IO& io) { io(windows); }
    };
};

struct GetForeground {
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t hwnd = 0;
        uint32_t focus = 0;
        template <class IO> void Fields(IO& io) { io(hwnd, focus); }
    };
};

struct GetDesktop {
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t hwnd = 0;
        template <class IO> void Fields(IO& io) { io(hwnd); }
    };
};

// ---- messages -------------------------------------------------------------

struct Post {
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class IO> void Fields(IO& io) { io(hwnd, message, wParam, lParam); }
    using Reply = ErrorReply;
};

// Asynchronous: the result comes back as DeliverSendResult with the sendId.
// notifyOnly sends expect no result (activation messages of other programs).
struct Send {
    uint32_t tid = 0;
    uint32_t sendId = 0;
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class IO> void Fields(IO& io) { io(tid, sendId, hwnd, message, wParam, lParam); }
};

// Runs a window procedure of another program (subclassing): answered by
// DeliverSendResult like Send.
struct CallProc {
    uint32_t tid = 0;
    uint32_t sendId = 0;
    ProcRef proc;
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class IO> void Fields(IO& io) { io(tid, sendId, proc, hwnd, message, wParam, lParam); }
};

struct SendReply {
    uint64_t serverSendId = 0;
    int64_t result = 0;
    template <class IO> void Fields(IO& io) { io(serverSendId, result); }
};

// Posts or sends (without waiting) a message to every top-level window.
struct Broadcast {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    bool send = false;
    template <class IO> void Fields(IO& io) { io(message, wParam, lParam, send); }
    using Reply = ErrorReply;
};

// ---- kernel objects -------------------------------------------------------

struct HandleReply {
    uint32_t error = 0;
    uint32_t handle = 0;
    bool existed = false;
    template <class IO> void Fields(IO& io) { io(error, handle, existed); }
};

struct CreateEvent {
    bool manualReset = false;
    bool initialState = false;
    std::u16string name;
    template <class IO> void Fields(IO& io) { io(manualReset, initialState, name); }
    using Reply = HandleReply;
};

struct OpenEvent {
    std::u16string name;
    template <class IO> void Fields(IO& io) { io(name); }
    using Reply = HandleReply;
};

enum class EventOp : uint8_t { Set = 1, Reset = 2, Pulse = 3 };

struct EventSet {
    uint32_t handle = 0;
    EventOp op = EventOp::Set;
    template <class IO> void Fields(IO& io) { io(handle, op); }
    using Reply = ErrorReply;
};

// Answered when an object is signalled or the time-out passes.
struct Wait {
    uint32_t tid = 0;
    std::vector<uint32_t> handles;
    bool waitAll = false;
    uint32_t timeout = 0;  // milliseconds, 0xFFFFFFFF forever
    template <class IO> void Fields(IO& io) { io(tid, handles, waitAll, timeout); }
    struct Reply {
        uint32_t error = 0;
        uint32_t result = 0;  // WAIT_OBJECT_0 + i, WAIT_TIMEOUT or WAIT_FAILED
        template <class IO> void Fields(IO& io) { io(error, result); }
    };
};

struct CloseHandle {
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    using Reply = ErrorReply;
};

// Registers a thread before it starts, so the device never sees the program
// idle while the new thread is still on its way.
struct CreateThreadObject {
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t error = 0;
        uint32_t handle = 0;
        uint32_t tid = 0;
        template <class IO> void Fields(IO& io) { io(error, handle, tid); }
    };
};

struct GetExitCode {
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    struct Reply {
        uint32_t error = 0;
        uint32_t exitCode = 0;
        template <class IO> void Fields(IO& io) { io(error, exitCode); }
    };
};

struct CreateMsgQueue {
    std::u16string name;
    uint32_t maxMessages = 0;
    uint32_t maxMessageSize = 0;
    bool readAccess = true;
    template <class IO> void Fields(IO& io) { io(name, maxMessages, maxMessageSize, readAccess); }
    using Reply = HandleReply;
};

struct WriteMsgQueue {
    uint32_t tid = 0;
    uint32_t handle = 0;
    std::vector<uint8_t> data;
    uint32_t timeout = 0;
    uint32_t flags = 0;
    template <class IO> void Fields(IO& io) { io(tid, handle, data, timeout, flags); }
    using Reply = ErrorReply;
};

struct ReadMsgQueue {
    uint32_t tid = 0;
    uint32_t handle = 0;
    uint32_t bufferSize = 0;
    uint32_t timeout = 0;
    template <class IO> void Fields(IO& io) { io(tid, handle, bufferSize, timeout); }
    struct Reply {
        uint32_t error = 0;
        std::vector<uint8_t> data;
        uint32_t flags = 0;
        template <class IO> void Fields(IO& io) { io(error, data, flags); }
    };
};

// ---- processes ------------------------------------------------------------

struct CreateProcess {
    std::u16string exePath;      // device path
    std::u16string commandLine;  // arguments only
    template <class IO> void Fields(IO& io) { io(exePath, commandLine); }
    struct Reply {
        uint32_t error = 0;
        uint32_t pid = 0;
        uint32_t processHandle = 0;
        uint32_t threadHandle = 0;
        uint32_t tid = 0;
        template <class IO> void Fields(IO& io) { io(error, pid, processHandle, threadHandle, tid); }
    };
};

struct TerminateProcess {
    uint32_t handle = 0;
    uint32_t exitCode = 0;
    template <class IO> void Fields(IO& io) { io(handle, exitCode); }
    using Reply = ErrorReply;
};

struct ProcessEntry {
    uint32_t pid = 0;
    uint32_t parentPid = 0;
    uint32_t threads = 0;
    std::u16string exeName;  // file name only, as the snapshot reports it
    std::u16string exePath;
    std::u16string commandLine;
    uint32_t hostPid = 0;
    template <class IO> void Fields(IO& io) { io(pid, parentPid, threads, exeName, exePath, commandLine, hostPid); }
};

struct Snapshot {
    template <class IO> void Fields(IO&) {}
    struct Reply {
        std::vector<ProcessEntry> processes;
        template <class IO> void Fields(IO& io) { io(processes); }
    };
};

struct ExitProcess {
    uint32_t exitCode = 0;
    template <class IO> void Fields(IO& io) { io(exitCode); }
};

// ---- registry -------------------------------------------------------------

struct RegOpenKey {
    uint32_t root = 0;  // a predefined key or an open key handle
    std::u16string subKey;
    bool create = false;
    template <class IO> void Fields(IO& io) { io(root, subKey, create); }
    struct Reply {
        uint32_t error = 0;
        uint32_t key = 0;
        uint32_t disposition = 0;  // REG_CREATED_NEW_KEY 1, REG_OPENED_EXISTING_KEY 2
        template <class IO> void Fields(IO& io) { io(error, key, disposition); }
    };
};

struct RegCloseKey {
    uint32_t key = 0;
    template <class IO> void Fields(IO& io) { io(key); }
    using Reply = ErrorReply;
};

// bufferSize is the caller's buffer; with wantData false only type and size.
struct RegQueryValue {
    uint32_t key = 0;
    std::u16string name;
    bool wantData = false;
    uint32_t bufferSize = 0;
    template <class IO> void Fields(IO& io) { io(key, name, wantData, bufferSize); }
    struct Reply {
        uint32_t error = 0;
        uint32_t type = 0;
        uint32_t size = 0;
        std::vector<uint8_t> data;
        template <class IO> void Fields(IO& io) { io(error, type, size, data); }
    };
};

struct RegSetValue {
    uint32_t key = 0;
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    template <class IO> void Fields(IO& io) { io(key, name, type, data); }
    using Reply = ErrorReply;
};

struct RegDeleteValue {
    uint32_t key = 0;
    std::u16string name;
    template <class IO> void Fields(IO& io) { io(key, name); }
    using Reply = ErrorReply;
};

struct RegDeleteKey {
    uint32_t key = 0;
    std::u16string subKey;
    template <class IO> void Fields(IO& io) { io(key, subKey); }
    using Reply = ErrorReply;
};

struct RegEnumKey {
    uint32_t key = 0;
    uint32_t index = 0;
    template <class IO> void Fields(IO& io) { io(key, index); }
    struct Reply {
        uint32_t error = 0;
        std::u16string name;
        template <class IO> void Fields(IO& io) { io(error, name); }
    };
};

struct RegEnumValue {
    uint32_t key = 0;
    uint32_t index = 0;
    template <class IO> void Fields(IO& io) { io(key, index); }
    struct Reply {
        uint32_t error = 0;
        std::u16string name;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        template <class IO> void Fields(IO& io) { io(error, name, type, data); }
    };
};

struct RegQueryInfoKey {
    uint32_t key = 0;
    template <class IO> void Fields(IO& io) { io(key); }
    struct Reply {
        uint32_t error = 0;
        uint32_t subKeys = 0, maxSubKeyLength = 0, values = 0, maxValueNameLength = 0, maxValueLength = 0;
        template <class IO> void Fields(IO& io)
        {
            io(error, subKeys, maxSubKeyLength, values, maxValueNameLength, maxValueLength);
        }
    };
};

struct RegFlushKey {
    uint32_t key = 0;
    template <class IO> void Fields(IO& io) { io(key); }
    using Reply = ErrorReply;
};

// A change notification posted to a window: wParam is the new DWORD value
// AND the mask (0 for other types and deletions), lParam the user data.
struct RegNotify {
    uint32_t root = 0;
    std::u16string subKey;
    std::u16string valueName;
    bool anyValue = false;  // no value name: any value of the key
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint32_t userData = 0;
    uint32_t mask = 0xFFFFFFFFu;
    template <class IO> void Fields(IO& io) { io(root, subKey, valueName, anyValue, hwnd, message, userData, mask); }
    struct Reply {
        uint32_t error = 0;
        uint32_t handle = 0;
        template <class IO> void Fields(IO& io) { io(error, handle); }
    };
};

struct RegNotifyClose {
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    using Reply = ErrorReply;
};

// Batches a notification: it fires once the value has been quiet for
// idleMs, and at the latest maxMs after the first change.
struct RegBatch {
    uint32_t handle = 0;
    uint32_t idleMs = 0;
    uint32_t maxMs = 0;
    template <class IO> void Fields(IO& io) { io(handle, idleMs, maxMs); }
    using Reply = ErrorReply;
};

// ---- files ----------------------------------------------------------------

// Share modes are device-wide: the program asks before it opens a host file.
struct FileOpen {
    std::string hostPath;  // resolved, canonical
    uint32_t access = 0;   // GENERIC_READ / GENERIC_WRITE bits
    uint32_t share = 0;    // FILE_SHARE_READ / FILE_SHARE_WRITE bits
    template <class IO> void Fields(IO& io) { io(hostPath, access, share); }
    struct Reply {
        uint32_t error = 0;
        uint32_t token = 0;
        template <class IO> void Fields(IO& io) { io(error, token); }
    };
};

// Answered once the share is released, so that a program that closed a
// file knows the others may open it.
struct FileClose {
    uint32_t token = 0;
    template <class IO> void Fields(IO& io) { io(token); }
    using Reply = ErrorReply;
};

// The hidden attribute, which the device keeps for the files of its root:
// host files carry no such bit. It holds for the file as long as it is that
// file (the same inode at the same path).
struct FileSetHidden {
    std::string hostPath;  // resolved, canonical
    uint8_t hidden = 0;
    template <class IO> void Fields(IO& io) { io(hostPath, hidden); }
    using Reply = ErrorReply;
};

// Which of the files are hidden, one answer a path, in order.
struct FileQueryHidden {
    std::vector<std::string> hostPaths;  // resolved, canonical
    template <class IO> void Fields(IO& io) { io(hostPaths); }
    struct Reply {
        uint32_t error = 0;
        std::vector<uint8_t> hidden;
        template <class IO> void Fields(IO& io) { io(error, hidden); }
    };
};

// ---- clock ----------------------------------------------------------------

struct SetTime {
    int64_t utcMs = 0;  // milliseconds since 1601-01-01 UTC
    template <class IO> void Fields(IO& io) { io(utcMs); }
    using Reply = ErrorReply;
};

// ---- modal boxes ----------------------------------------------------------

struct DialogRegister {
    uint32_t hwnd = 0;
    std::u16string text;
    std::vector<std::u16string> buttons;  // names as `dialog press` takes them
    std::vector<uint32_t> buttonIds;      // the command each button sends
    template <class IO> void Fields(IO& io) { io(hwnd, text, buttons, buttonIds); }
    using Reply = ErrorReply;
};

// ---- deliveries -----------------------------------------------------------

struct DeliverPost {
    uint32_t tid = 0;
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd, message, wParam, lParam); }
};

// A send for a window of this program (proc.address 0: its current
// procedure) or a call of one of its procedures for a subclassed window.
// serverSendId 0: nobody waits for the result.
struct DeliverSend {
    uint32_t tid = 0;
    uint64_t serverSendId = 0;
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint64_t procAddress = 0;
    template <class IO> void Fields(IO& io) { io(tid, serverSendId, hwnd, message, wParam, lParam, procAddress); }
};

struct DeliverSendResult {
    uint32_t tid = 0;
    uint32_t sendId = 0;
    bool ok = false;
    int64_t result = 0;
    template <class IO> void Fields(IO& io) { io(tid, sendId, ok, result); }
};

// The clock moved: the listed threads have a deadline that fell due.
struct DeliverClock {
    std::vector<uint32_t> tids;
    template <class IO> void Fields(IO& io) { io(tids); }
};

struct DeliverProcChanged {
    uint32_t hwnd = 0;
    ProcRef proc;
    template <class IO> void Fields(IO& io) { io(hwnd, proc); }
};

struct DeliverTerminate {
    uint32_t exitCode = 0;
    template <class IO> void Fields(IO& io) { io(exitCode); }
};

// ---- control interface ----------------------------------------------------

struct ControlText {
    uint32_t error = 0;
    std::string text;  // plain text or JSON, as asked
    template <class IO> void Fields(IO& io) { io(error, text); }
};

// A command of the control interface. From a program's connection (a test
// driving its own device) tid names the thread that waits for the answer.
struct ControlQuery {
    uint32_t tid = 0;
    bool json = false;
    std::vector<std::string> args;
    template <class IO> void Fields(IO& io) { io(tid, json, args); }
    using Reply = ControlText;
};

}  // namespace proto

#include "platform/protocol_screen.h"
#include "platform/protocol_input.h"
#include "platform/protocol_power.h"
#include "platform/protocol_pim.h"
#include "platform/protocol_sound.h"
#include "platform/protocol_notify.h"
#include "platform/protocol_shell.h"
