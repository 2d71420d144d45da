// The protocol between the platform layer (one connection per program) and
// the device server, declared once for both sides. Every request names its
// fields and its reply; a request with kRpc in its flags gets exactly one
// Reply frame carrying the request's seq. Deliveries are frames the server
// pushes to a program on its own (messages, send results, clock moves); each
// carries the program's delivery count in seq, which the program echoes in
// its Block reports so the server can tell when everything is idle.
//
// Adding a request takes three things: its struct in the header of its
// service, carrying its kKind, its fields with Fields(), its Reply (unless a
// delivery answers it or nothing does) and, when its fields must agree with
// each other, a Valid() check; one row in KELVO_REQUESTS below, with a
// number free in its service's range; and its handler in the device's file
// of that service, of the form its family gives (device/server/requests.h).
// The device decodes the frame and drops a client whose frame is malformed
// before the handler runs. A program then calls rt::Call(request, reply),
// or rt::SendAsync for a request without a reply.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace proto {

constexpr uint16_t kRpc = 1;  // frame flag: a Reply is expected
constexpr uint16_t kReplyKind = 0x7FFF;
constexpr int64_t kNoDeadline = -1;

// Who sends a request, and how the device answers it.
enum class Family : uint8_t {
    Connect,          // the first frame of a connection
    Program,          // from a program; answered at once
    ProgramDeferred,  // from a program; answered later, by a delivery, or not at all
    Control,          // from a control client (the viewer, a sound listener)
    Any,              // from a program or a control client
};

// Every request: X(name, number, struct, family).
#define KELVO_REQUESTS(X)                                                 \
    /* connection and threads */                                          \
    X(Hello, 1, Hello, Connect)                                           \
    X(ThreadHello, 2, ThreadHello, Program)                               \
    X(ThreadExit, 3, ThreadExit, ProgramDeferred)                         \
    X(Block, 4, Block, ProgramDeferred)                                   \
    X(Unblock, 5, Unblock, ProgramDeferred)                               \
    /* windows */                                                         \
    X(CreateWindow, 20, CreateWindow, Program)                            \
    X(DestroyWindow, 21, DestroyWindow, Program)                          \
    X(ShowWindow, 22, ShowWindow, Program)                                \
    X(SetWindowPos, 23, SetWindowPos, Program)                            \
    X(GetWindowInfo, 24, GetWindowInfo, Program)                          \
    X(SetWindowText, 25, SetWindowText, Program)                          \
    X(SetWindowLong, 26, SetWindowLong, Program)                          \
    X(SetWindowProc, 27, SetWindowProc, Program)                          \
    X(EnableWindow, 28, EnableWindow, Program)                            \
    X(FindWindow, 29, FindWindow, Program)                                \
    X(ListWindows, 30, ListWindows, Program)                              \
    X(SetForeground, 31, SetForeground, Program)                          \
    X(GetForeground, 32, GetForeground, Program)                          \
    X(GetDesktop, 33, GetDesktop, Program)                                \
    X(SetFocus, 34, SetFocus, Program)                                    \
    /* messages */                                                        \
    X(Post, 40, Post, Program)                                            \
    X(Send, 41, Send, ProgramDeferred)                                    \
    X(SendReply, 42, SendReply, ProgramDeferred)                          \
    X(CallProc, 43, CallProc, ProgramDeferred)                            \
    X(Broadcast, 44, Broadcast, Program)                                  \
    /* kernel objects */                                                  \
    X(CreateEvent, 60, CreateEvent, Program)                              \
    X(OpenEvent, 61, OpenEvent, Program)                                  \
    X(EventSet, 62, EventSet, Program)                                    \
    X(Wait, 63, Wait, ProgramDeferred)                                    \
    X(CloseHandle, 64, CloseHandle, Program)                              \
    X(CreateThreadObject, 65, CreateThreadObject, Program)                \
    X(GetExitCode, 66, GetExitCode, Program)                              \
    X(CreateMsgQueue, 67, CreateMsgQueue, Program)                        \
    X(WriteMsgQueue, 68, WriteMsgQueue, ProgramDeferred)                  \
    X(ReadMsgQueue, 69, ReadMsgQueue, ProgramDeferred)                    \
    /* processes */                                                       \
    X(CreateProcess, 80, CreateProcess, Program)                          \
    X(TerminateProcess, 81, TerminateProcess, Program)                    \
    X(Snapshot, 82, Snapshot, Program)                                    \
    X(ExitProcess, 83, ExitProcess, ProgramDeferred)                      \
    X(OpenProcess, 84, OpenProcess, Program)                              \
    /* registry */                                                        \
    X(RegOpenKey, 100, RegOpenKey, Program)                               \
    X(RegCloseKey, 101, RegCloseKey, Program)                             \
    X(RegQueryValue, 102, RegQueryValue, Program)                         \
    X(RegSetValue, 103, RegSetValue, Program)                             \
    X(RegDeleteValue, 104, RegDeleteValue, Program)                       \
    X(RegDeleteKey, 105, RegDeleteKey, Program)                           \
    X(RegEnumKey, 106, RegEnumKey, Program)                               \
    X(RegEnumValue, 107, RegEnumValue, Program)                           \
    X(RegQueryInfoKey, 108, RegQueryInfoKey, Program)                     \
    X(RegFlushKey, 109, RegFlushKey, Program)                             \
    X(RegNotify, 110, RegNotify, Program)                                 \
    X(RegNotifyClose, 111, RegNotifyClose, Program)                       \
    X(RegBatch, 112, RegBatch, Program)                                   \
    /* files shared between programs */                                   \
    X(FileOpen, 120, FileOpen, Program)                                   \
    X(FileClose, 121, FileClose, Program)                                 \
    X(FileSetHidden, 122, FileSetHidden, Program)                         \
    X(FileQueryHidden, 123, FileQueryHidden, Program)                     \
    /* clock */                                                           \
    X(SetTime, 130, SetTime, Program)                                     \
    /* modal boxes */                                                     \
    X(DialogRegister, 140, DialogRegister, Program)                       \
    /* the screen (platform/protocol_screen.h) */                         \
    X(ScreenProfile, 150, ScreenProfile, Program)                         \
    X(ScreenRotate, 151, ScreenRotate, Program)                           \
    X(ScreenPower, 152, ScreenPower, Program)                             \
    X(ScreenFullScreen, 153, ScreenFullScreen, Program)                   \
    X(ScreenAllKeys, 154, ScreenAllKeys, Program)                         \
    X(ScreenCursor, 155, ScreenCursor, Program)                           \
    /* input and the shell (platform/protocol_input.h) */                 \
    X(SetKeyboardHook, 180, SetKeyboardHook, Program)                     \
    X(UnhookKeyboardHook, 181, UnhookKeyboardHook, Program)               \
    X(KeyboardHookAnswer, 182, KeyboardHookAnswer, ProgramDeferred)       \
    X(CallNextKeyboardHook, 183, CallNextKeyboardHook, ProgramDeferred)   \
    X(KeybdEvent, 184, KeybdEvent, ProgramDeferred)                       \
    X(ViewerPen, 185, ViewerPen, Control)                                 \
    X(ViewerKey, 186, ViewerKey, Control)                                 \
    /* the control interface: a command and its arguments */              \
    X(Control, 200, ControlQuery, Any)                                    \
    /* sound (platform/protocol_sound.h) */                               \
    X(SoundPlay, 210, SoundPlay, Program)                                 \
    X(SoundStop, 211, SoundStop, Program)                                 \
    X(SoundListen, 212, SoundListen, Control)                             \
    /* power, LEDs, wave output, radios (platform/protocol_power.h) */    \
    X(PowerRequestNotifications, 220, PowerRequestNotifications, Program) \
    X(PowerStopNotifications, 221, PowerStopNotifications, Program)       \
    X(PowerGetStatus, 222, PowerGetStatus, Program)                       \
    X(PowerSetState, 223, PowerSetState, Program)                         \
    X(PowerPolicyNotify, 224, PowerPolicyNotify, Program)                 \
    X(PowerIdleReset, 225, PowerIdleReset, Program)                       \
    X(LedGetInfo, 226, LedGetInfo, Program)                               \
    X(LedSet, 227, LedSet, Program)                                       \
    X(WaveOpen, 228, WaveOpen, Program)                                   \
    X(WaveWrite, 229, WaveWrite, Program)                                 \
    X(WaveReset, 230, WaveReset, Program)                                 \
    X(WaveClose, 231, WaveClose, Program)                                 \
    X(WaveGetVolume, 232, WaveGetVolume, Program)                         \
    X(WaveSetVolume, 233, WaveSetVolume, Program)                         \
    X(RadioList, 234, RadioList, Program)                                 \
    X(RadioSet, 235, RadioSet, Program)                                   \
    /* the shell's notifications (platform/protocol_notify.h) */          \
    X(NotifyAdd, 240, NotifyAdd, Program)                                 \
    X(NotifyUpdate, 241, NotifyUpdate, Program)                           \
    X(NotifyRemove, 242, NotifyRemove, Program)                           \
    X(NotifyGetData, 243, NotifyGetData, Program)                         \
    /* the personal information store (platform/protocol_pim.h) */        \
    X(PimFindContact, 270, PimFindContact, Program)                       \
    X(PimReadPicture, 271, PimReadPicture, Program)                       \
    /* calendar and tasks (platform/protocol_calendar.h) */               \
    X(PimSetFolderNotify, 272, PimSetFolderNotify, Program)               \
    X(PimQueryItems, 273, PimQueryItems, Program)                         \
    /* message stores (platform/protocol_messaging.h) */                  \
    X(MessageStores, 320, MessageStores, Program)                         \
    X(MessageInbox, 321, MessageInbox, Program)                           \
    X(MessageDisplay, 322, MessageDisplay, Program)                       \
    /* scheduled notifications (platform/protocol_user_notification.h) */ \
    X(ScheduleSet, 330, ScheduleSet, Program)                             \
    X(ScheduleHandles, 331, ScheduleHandles, Program)                     \
    X(ScheduleGet, 332, ScheduleGet, Program)                             \
    X(ScheduleClear, 333, ScheduleClear, Program)                         \
    /* the shell's change notifications (platform/protocol_shell.h) */    \
    X(ShellNotifyRegister, 280, ShellNotifyRegister, Program)             \
    X(ShellNotifyDeregister, 281, ShellNotifyDeregister, Program)         \
    /* the navigation wheel (platform/protocol_sensors.h) */              \
    X(NavWheelOpen, 290, NavWheelOpen, Program)                           \
    X(NavWheelSetMode, 291, NavWheelSetMode, Program)                     \
    X(NavWheelClose, 292, NavWheelClose, Program)                         \
    /* the telephony line and the SIM (platform/protocol_telephony.h) */  \
    X(LineInitialize, 300, LineInitialize, Program)                       \
    X(LineShutdown, 301, LineShutdown, Program)                           \
    X(LineDeviceCaps, 302, LineDeviceCaps, Program)                       \
    X(LineOpen, 303, LineOpen, Program)                                   \
    X(LineClose, 304, LineClose, Program)                                 \
    X(LineMakeCall, 305, LineMakeCall, Program)                           \
    X(LineCallAction, 306, LineCallAction, Program)                       \
    X(LineCallInfo, 307, LineCallInfo, Program)                           \
    X(LineNextEvent, 308, LineNextEvent, Program)                         \
    X(SimOpen, 310, SimOpen, Program)                                     \
    X(SimClose, 311, SimClose, Program)                                   \
    X(SimPhonebookStatus, 312, SimPhonebookStatus, Program)               \
    X(SimReadEntry, 313, SimReadEntry, Program)                           \
    /* a send given up by its sender (SendMessageTimeout) */              \
    X(SendAbandon, 370, SendAbandon, ProgramDeferred)                     \
    /* the telephony's phone device (platform/protocol_telephony.h) */    \
    X(PhoneInitialize, 375, PhoneInitialize, Program)                     \
    X(PhoneShutdown, 376, PhoneShutdown, Program)                         \
    X(PhoneOpen, 377, PhoneOpen, Program)                                 \
    X(PhoneClose, 378, PhoneClose, Program)                               \
    X(PhoneGetStatus, 379, PhoneGetStatus, Program)                       \
    X(PhoneGetGain, 380, PhoneGetGain, Program)                           \
    X(PhoneSetLevel, 381, PhoneSetLevel, Program)                         \
    /* the property databases (platform/protocol_database.h) */           \
    X(DbMountVolume, 355, DbMountVolume, Program)                         \
    X(DbOpen, 356, DbOpen, Program)

// Every delivery, device to program: X(name, number, struct).
#define KELVO_DELIVERIES(X)                             \
    X(DeliverPost, 0x4000, DeliverPost)                 \
    X(DeliverSend, 0x4001, DeliverSend)                 \
    X(DeliverSendResult, 0x4002, DeliverSendResult)     \
    X(DeliverClock, 0x4003, DeliverClock)               \
    X(DeliverProcChanged, 0x4004, DeliverProcChanged)   \
    X(DeliverTerminate, 0x4005, DeliverTerminate)       \
    X(DeliverInvalidate, 0x4010, DeliverInvalidate)     \
    X(DeliverKeyboardHook, 0x4020, DeliverKeyboardHook) \
    X(DeliverSoundStarted, 0x4030, DeliverSoundStarted) \
    X(DeliverSoundCut, 0x4031, DeliverSoundCut)         \
    X(DeliverFileChange, 0x4050, DeliverFileChange)

enum class Kind : uint16_t {
#define KELVO_KIND(name, number, ...) name = number,
    KELVO_REQUESTS(KELVO_KIND) KELVO_DELIVERIES(KELVO_KIND)
#undef KELVO_KIND
};

namespace detail {
#define KELVO_NUMBER(name, number, ...) number,
constexpr uint16_t kNumbers[] = {KELVO_REQUESTS(KELVO_NUMBER) KELVO_DELIVERIES(KELVO_NUMBER)};
#undef KELVO_NUMBER
constexpr bool NumbersAreUnique()
{
    for (size_t i = 0; i < std::size(kNumbers); ++i) {
        if (kNumbers[i] == kReplyKind) return false;
        for (size_t j = i + 1; j < std::size(kNumbers); ++j)
            if (kNumbers[i] == kNumbers[j]) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::NumbersAreUnique(), "two rows of the protocol share a number");

// Whether the device answers a request at once (its caller may look for
// the reply before sleeping).
constexpr bool AnsweredAtOnce(Kind kind)
{
    switch (kind) {
#define KELVO_AT_ONCE(name, number, type, family) \
    case Kind::name: return Family::family == Family::Program;
        KELVO_REQUESTS(KELVO_AT_ONCE)
#undef KELVO_AT_ONCE
    default: return false;
    }
}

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
    static constexpr Kind kKind = Kind::Hello;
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
    static constexpr Kind kKind = Kind::ThreadHello;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t tid = 0;
        template <class IO> void Fields(IO& io) { io(tid); }
    };
};

struct ThreadExit {
    static constexpr Kind kKind = Kind::ThreadExit;
    uint32_t tid = 0;
    uint32_t exitCode = 0;
    template <class IO> void Fields(IO& io) { io(tid, exitCode); }
};

// A thread is about to block in the platform (message wait, Sleep, send).
// seenSeq is the last delivery the program had filed when the thread found
// nothing to do; deadline is the device tick it wants to be woken at.
struct Block {
    static constexpr Kind kKind = Kind::Block;
    uint32_t tid = 0;
    int64_t deadline = kNoDeadline;
    uint32_t seenSeq = 0;
    template <class IO> void Fields(IO& io) { io(tid, deadline, seenSeq); }
};

// Another thread of the program made a blocked thread runnable.
struct Unblock {
    static constexpr Kind kKind = Kind::Unblock;
    uint32_t tid = 0;
    template <class IO> void Fields(IO& io) { io(tid); }
};

// ---- windows --------------------------------------------------------------

struct CreateWindow {
    static constexpr Kind kKind = Kind::CreateWindow;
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
    static constexpr Kind kKind = Kind::DestroyWindow;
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
    static constexpr Kind kKind = Kind::ShowWindow;
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    int32_t command = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd, command); }
    using Reply = StateReply;
};

struct SetWindowPos {
    static constexpr Kind kKind = Kind::SetWindowPos;
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    int64_t insertAfter = 0;  // a window, or HWND_TOP/BOTTOM/TOPMOST/NOTOPMOST
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t flags = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd, insertAfter, x, y, cx, cy, flags); }
    using Reply = StateReply;
};

struct SetForeground {
    static constexpr Kind kKind = Kind::SetForeground;
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    bool raiseOwned = false;
    template <class IO> void Fields(IO& io) { io(tid, hwnd, raiseOwned); }
    using Reply = StateReply;
};

struct SetFocus {
    static constexpr Kind kKind = Kind::SetFocus;
    uint32_t tid = 0;  // the calling thread runs its own activation messages
    uint32_t hwnd = 0;
    template <class IO> void Fields(IO& io) { io(tid, hwnd); }
    using Reply = StateReply;
};

struct EnableWindow {
    static constexpr Kind kKind = Kind::EnableWindow;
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
    static constexpr Kind kKind = Kind::GetWindowInfo;
    uint32_t hwnd = 0;
    template <class IO> void Fields(IO& io) { io(hwnd); }
    struct Reply {
        uint32_t error = 0;
        WindowInfo info;
        template <class IO> void Fields(IO& io) { io(error, info); }
    };
};

struct SetWindowText {
    static constexpr Kind kKind = Kind::SetWindowText;
    uint32_t hwnd = 0;
    std::u16string text;
    template <class IO> void Fields(IO& io) { io(hwnd, text); }
    using Reply = StateReply;
};

// GWL_STYLE, GWL_EXSTYLE, GWL_USERDATA, GWL_ID.
struct SetWindowLong {
    static constexpr Kind kKind = Kind::SetWindowLong;
    uint32_t hwnd = 0;
    int32_t index = 0;
    int64_t value = 0;
    template <class IO> void Fields(IO& io) { io(hwnd, index, value); }
    using Reply = StateReply;
};

struct SetWindowProc {
    static constexpr Kind kKind = Kind::SetWindowProc;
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
    static constexpr Kind kKind = Kind::FindWindow;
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
    static constexpr Kind kKind = Kind::ListWindows;
    uint32_t parent = 0;
    template <class IO> void Fields(IO& io) { io(parent); }
    struct Reply {
        std::vector<uint32_t> windows;
        template <class IO> void Fields(IO& io) { io(windows); }
    };
};

struct GetForeground {
    static constexpr Kind kKind = Kind::GetForeground;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t hwnd = 0;
        uint32_t focus = 0;
        template <class IO> void Fields(IO& io) { io(hwnd, focus); }
    };
};

struct GetDesktop {
    static constexpr Kind kKind = Kind::GetDesktop;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t hwnd = 0;
        template <class IO> void Fields(IO& io) { io(hwnd); }
    };
};

// ---- messages -------------------------------------------------------------

struct Post {
    static constexpr Kind kKind = Kind::Post;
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
    static constexpr Kind kKind = Kind::Send;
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
    static constexpr Kind kKind = Kind::CallProc;
    uint32_t tid = 0;
    uint32_t sendId = 0;
    ProcRef proc;
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class IO> void Fields(IO& io) { io(tid, sendId, proc, hwnd, message, wParam, lParam); }
};

// The sender stopped waiting for send sendId: its result, when it comes, is
// no longer wanted. A send still pending is answered at once with ok false,
// so exactly one result reaches the sender either way.
struct SendAbandon {
    static constexpr Kind kKind = Kind::SendAbandon;
    uint32_t tid = 0;
    uint32_t sendId = 0;
    template <class IO> void Fields(IO& io) { io(tid, sendId); }
};

struct SendReply {
    static constexpr Kind kKind = Kind::SendReply;
    uint64_t serverSendId = 0;
    int64_t result = 0;
    template <class IO> void Fields(IO& io) { io(serverSendId, result); }
};

// Posts or sends (without waiting) a message to every top-level window.
struct Broadcast {
    static constexpr Kind kKind = Kind::Broadcast;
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
    static constexpr Kind kKind = Kind::CreateEvent;
    bool manualReset = false;
    bool initialState = false;
    std::u16string name;
    template <class IO> void Fields(IO& io) { io(manualReset, initialState, name); }
    using Reply = HandleReply;
};

struct OpenEvent {
    static constexpr Kind kKind = Kind::OpenEvent;
    std::u16string name;
    template <class IO> void Fields(IO& io) { io(name); }
    using Reply = HandleReply;
};

enum class EventOp : uint8_t { Set = 1, Reset = 2, Pulse = 3 };

struct EventSet {
    static constexpr Kind kKind = Kind::EventSet;
    uint32_t handle = 0;
    EventOp op = EventOp::Set;
    template <class IO> void Fields(IO& io) { io(handle, op); }
    using Reply = ErrorReply;
};

// Answered when an object is signalled or the time-out passes.
struct Wait {
    static constexpr Kind kKind = Kind::Wait;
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
    static constexpr Kind kKind = Kind::CloseHandle;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    using Reply = ErrorReply;
};

// Registers a thread before it starts, so the device never sees the program
// idle while the new thread is still on its way.
struct CreateThreadObject {
    static constexpr Kind kKind = Kind::CreateThreadObject;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t error = 0;
        uint32_t handle = 0;
        uint32_t tid = 0;
        template <class IO> void Fields(IO& io) { io(error, handle, tid); }
    };
};

struct GetExitCode {
    static constexpr Kind kKind = Kind::GetExitCode;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    struct Reply {
        uint32_t error = 0;
        uint32_t exitCode = 0;
        template <class IO> void Fields(IO& io) { io(error, exitCode); }
    };
};

struct CreateMsgQueue {
    static constexpr Kind kKind = Kind::CreateMsgQueue;
    std::u16string name;
    uint32_t maxMessages = 0;
    uint32_t maxMessageSize = 0;
    bool readAccess = true;
    template <class IO> void Fields(IO& io) { io(name, maxMessages, maxMessageSize, readAccess); }
    using Reply = HandleReply;
};

struct WriteMsgQueue {
    static constexpr Kind kKind = Kind::WriteMsgQueue;
    uint32_t tid = 0;
    uint32_t handle = 0;
    std::vector<uint8_t> data;
    uint32_t timeout = 0;
    uint32_t flags = 0;
    template <class IO> void Fields(IO& io) { io(tid, handle, data, timeout, flags); }
    using Reply = ErrorReply;
};

struct ReadMsgQueue {
    static constexpr Kind kKind = Kind::ReadMsgQueue;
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
    static constexpr Kind kKind = Kind::CreateProcess;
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
    static constexpr Kind kKind = Kind::TerminateProcess;
    uint32_t handle = 0;
    uint32_t exitCode = 0;
    template <class IO> void Fields(IO& io) { io(handle, exitCode); }
    using Reply = ErrorReply;
};

// A handle to a running program's process object, to wait on its end.
struct OpenProcess {
    static constexpr Kind kKind = Kind::OpenProcess;
    uint32_t pid = 0;
    template <class IO> void Fields(IO& io) { io(pid); }
    using Reply = HandleReply;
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
    static constexpr Kind kKind = Kind::Snapshot;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        std::vector<ProcessEntry> processes;
        template <class IO> void Fields(IO& io) { io(processes); }
    };
};

struct ExitProcess {
    static constexpr Kind kKind = Kind::ExitProcess;
    uint32_t exitCode = 0;
    template <class IO> void Fields(IO& io) { io(exitCode); }
};

// ---- registry -------------------------------------------------------------

struct RegOpenKey {
    static constexpr Kind kKind = Kind::RegOpenKey;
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
    static constexpr Kind kKind = Kind::RegCloseKey;
    uint32_t key = 0;
    template <class IO> void Fields(IO& io) { io(key); }
    using Reply = ErrorReply;
};

// bufferSize is the caller's buffer; with wantData false only type and size.
struct RegQueryValue {
    static constexpr Kind kKind = Kind::RegQueryValue;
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
    static constexpr Kind kKind = Kind::RegSetValue;
    uint32_t key = 0;
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    template <class IO> void Fields(IO& io) { io(key, name, type, data); }
    using Reply = ErrorReply;
};

struct RegDeleteValue {
    static constexpr Kind kKind = Kind::RegDeleteValue;
    uint32_t key = 0;
    std::u16string name;
    template <class IO> void Fields(IO& io) { io(key, name); }
    using Reply = ErrorReply;
};

struct RegDeleteKey {
    static constexpr Kind kKind = Kind::RegDeleteKey;
    uint32_t key = 0;
    std::u16string subKey;
    template <class IO> void Fields(IO& io) { io(key, subKey); }
    using Reply = ErrorReply;
};

struct RegEnumKey {
    static constexpr Kind kKind = Kind::RegEnumKey;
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
    static constexpr Kind kKind = Kind::RegEnumValue;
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
    static constexpr Kind kKind = Kind::RegQueryInfoKey;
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
    static constexpr Kind kKind = Kind::RegFlushKey;
    uint32_t key = 0;
    template <class IO> void Fields(IO& io) { io(key); }
    using Reply = ErrorReply;
};

// A change notification posted to a window: wParam is the new DWORD value
// AND the mask (0 for other types and deletions), lParam the user data.
struct RegNotify {
    static constexpr Kind kKind = Kind::RegNotify;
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
    static constexpr Kind kKind = Kind::RegNotifyClose;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    using Reply = ErrorReply;
};

// Batches a notification: it fires once the value has been quiet for
// idleMs, and at the latest maxMs after the first change.
struct RegBatch {
    static constexpr Kind kKind = Kind::RegBatch;
    uint32_t handle = 0;
    uint32_t idleMs = 0;
    uint32_t maxMs = 0;
    template <class IO> void Fields(IO& io) { io(handle, idleMs, maxMs); }
    using Reply = ErrorReply;
};

// ---- files ----------------------------------------------------------------

// Share modes are device-wide: the program asks before it opens a host file.
struct FileOpen {
    static constexpr Kind kKind = Kind::FileOpen;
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
    static constexpr Kind kKind = Kind::FileClose;
    uint32_t token = 0;
    template <class IO> void Fields(IO& io) { io(token); }
    using Reply = ErrorReply;
};

// The hidden attribute, which the device keeps for the files of its root:
// host files carry no such bit. It holds for the file as long as it is that
// file (the same inode at the same path).
struct FileSetHidden {
    static constexpr Kind kKind = Kind::FileSetHidden;
    std::string hostPath;  // resolved, canonical
    uint8_t hidden = 0;
    template <class IO> void Fields(IO& io) { io(hostPath, hidden); }
    using Reply = ErrorReply;
};

// Which of the files are hidden, one answer a path, in order.
struct FileQueryHidden {
    static constexpr Kind kKind = Kind::FileQueryHidden;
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
    static constexpr Kind kKind = Kind::SetTime;
    int64_t utcMs = 0;  // milliseconds since 1601-01-01 UTC
    template <class IO> void Fields(IO& io) { io(utcMs); }
    using Reply = ErrorReply;
};

// ---- modal boxes ----------------------------------------------------------

struct DialogRegister {
    static constexpr Kind kKind = Kind::DialogRegister;
    uint32_t hwnd = 0;
    std::u16string text;
    std::vector<std::u16string> buttons;  // names as `dialog press` takes them
    std::vector<uint32_t> buttonIds;      // the command each button sends
    template <class IO> void Fields(IO& io) { io(hwnd, text, buttons, buttonIds); }
    bool Valid() const { return buttons.size() == buttonIds.size(); }
    using Reply = ErrorReply;
};

// ---- deliveries -----------------------------------------------------------

struct DeliverPost {
    static constexpr Kind kKind = Kind::DeliverPost;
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
    static constexpr Kind kKind = Kind::DeliverSend;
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
    static constexpr Kind kKind = Kind::DeliverSendResult;
    uint32_t tid = 0;
    uint32_t sendId = 0;
    bool ok = false;
    int64_t result = 0;
    template <class IO> void Fields(IO& io) { io(tid, sendId, ok, result); }
};

// The clock moved: the listed threads have a deadline that fell due.
struct DeliverClock {
    static constexpr Kind kKind = Kind::DeliverClock;
    std::vector<uint32_t> tids;
    template <class IO> void Fields(IO& io) { io(tids); }
};

struct DeliverProcChanged {
    static constexpr Kind kKind = Kind::DeliverProcChanged;
    uint32_t hwnd = 0;
    ProcRef proc;
    template <class IO> void Fields(IO& io) { io(hwnd, proc); }
};

struct DeliverTerminate {
    static constexpr Kind kKind = Kind::DeliverTerminate;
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
    static constexpr Kind kKind = Kind::Control;
    uint32_t tid = 0;
    bool json = false;
    std::vector<std::string> args;
    template <class IO> void Fields(IO& io) { io(tid, json, args); }
    bool Valid() const { return !args.empty(); }
    using Reply = ControlText;
};

}  // namespace proto

#include "platform/protocol_screen.h"
#include "platform/protocol_input.h"
#include "platform/protocol_power.h"
#include "platform/protocol_pim.h"
#include "platform/protocol_calendar.h"
#include "platform/protocol_database.h"
#include "platform/protocol_messaging.h"
#include "platform/protocol_user_notification.h"
#include "platform/protocol_sound.h"
#include "platform/protocol_notify.h"
#include "platform/protocol_shell.h"
#include "platform/protocol_sensors.h"
#include "platform/protocol_telephony.h"

namespace proto {

// Each struct carries the kind of its own row.
#define KELVO_CHECK_KIND(name, number, type, ...) \
    static_assert(type::kKind == Kind::name, #type " carries the kind of another row");
KELVO_REQUESTS(KELVO_CHECK_KIND)
KELVO_DELIVERIES(KELVO_CHECK_KIND)
#undef KELVO_CHECK_KIND

}  // namespace proto
