// The device server's state: the phone's operating system as one object that
// owns every piece of state crossing programs (connections, processes,
// threads, windows, kernel objects, registry, clock, trace). One thread runs
// it; every request is handled to the end before the next, so nothing here
// takes a lock. Each kind of platform object has its own file in this folder.
#pragma once

#include "device/server/options.h"
#include "platform/clock_page.h"
#include "platform/protocol.h"
#include "platform/types.h"
#include "platform/wire.h"

#include <cstdint>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace dev {
struct RegistryStatements;
struct ScreenState;      // screen.h
struct InputState;       // input.h
struct SoundState;       // sound.h
struct PowerState;       // power.h
struct ShellWatchState;  // shell_notify.cpp
struct SensorState;      // sensors.h
struct TelephonyState;   // telephony.cpp
}  // namespace dev

namespace dev {

struct Device;

// ---- connections ----------------------------------------------------------

struct Connection {
    int fd = -1;
    proto::ClientKind kind = proto::ClientKind::Program;
    uint32_t pid = 0;
    bool helloDone = false;
    bool dead = false;
    // Set when a frame to the client cannot be sent: the client is dropped
    // once the request being handled is finished, never in its middle.
    const char* doomed = nullptr;
    std::vector<uint8_t> input;  // bytes read, not yet a whole frame
    std::deque<std::vector<uint8_t>> output;
    size_t outputOffset = 0;  // bytes of output.front() already written
    size_t outputBytes = 0;
    uint32_t deliverySeq = 0;    // deliveries sent so far
    bool soundListener = false;  // a control client told of every sound
};

// ---- processes and threads ------------------------------------------------

enum class ThreadState { Running, Blocked, ServerWait };

struct Thread {
    uint32_t tid = 0;
    uint32_t pid = 0;
    ThreadState state = ThreadState::Running;
    int64_t deadline = proto::kNoDeadline;
    uint32_t blockedSeq = 0;  // deliveries the program had when it blocked
    uint32_t targetSeq = 0;   // last delivery meant for this thread
    uint32_t object = 0;      // its waitable kernel object
};

struct Process {
    uint32_t pid = 0;
    uint32_t parentPid = 0;
    int hostPid = 0;
    int pidfd = -1;
    std::u16string exePath;  // device path
    std::string hostExePath;
    std::u16string commandLine;
    std::string launchToken;
    Connection* connection = nullptr;
    bool started = false;  // the program has said hello
    bool exited = false;
    uint32_t exitCode = 0x103;  // STILL_ACTIVE
    bool exitCodeSet = false;
    uint32_t object = 0;  // its waitable kernel object
    uint32_t mainTid = 0;
    std::map<uint32_t, uint32_t> handles;  // handle -> object id
    uint32_t nextHandle = 0x100;
    std::map<uint32_t, uint32_t> keys;  // registry handle -> key node id
    uint32_t nextKey = 0x1000;
};

// ---- windows --------------------------------------------------------------

struct DialogInfo {
    std::u16string text;
    std::vector<std::u16string> buttons;
    std::vector<uint32_t> buttonIds;
};

struct Window {
    uint32_t hwnd = 0;
    uint32_t pid = 0;
    uint32_t tid = 0;
    std::u16string className;
    std::u16string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    proto::Rect rect;
    bool visible = false;
    bool minimized = false;
    bool enabled = true;
    uint32_t parent = 0;
    uint32_t owner = 0;
    int64_t userData = 0;
    int64_t id = 0;
    proto::ProcRef proc;                // the procedure messages go to first
    std::vector<proto::ProcRef> procs;  // every procedure it has had
    std::vector<uint32_t> children;     // front to back
    std::unique_ptr<DialogInfo> dialog;
};

// ---- kernel objects -------------------------------------------------------

enum class ObjectType { Event, Process, Thread, MsgQueue };

struct QueueCore {
    std::u16string name;
    uint32_t maxMessages = 0;
    uint32_t maxMessageSize = 0;
    std::deque<std::pair<std::vector<uint8_t>, uint32_t>> messages;  // data, flags
    int readers = 0;
    int writers = 0;
};

struct Object {
    uint32_t id = 0;
    ObjectType type = ObjectType::Event;
    int references = 0;
    std::u16string name;
    bool manualReset = false;
    bool signaled = false;
    uint32_t pid = 0;  // process and thread objects
    uint32_t tid = 0;
    uint32_t exitCode = 0x103;
    std::shared_ptr<QueueCore> queue;  // message queues
    bool readAccess = true;
};

// A thread waiting in the server: WaitForSingleObject/WaitForMultipleObjects,
// a message-queue read or write with a time-out, or a control request.
struct WaitRecord {
    uint64_t id = 0;
    uint32_t pid = 0;
    uint32_t tid = 0;
    uint32_t rpcSeq = 0;
    std::vector<uint32_t> objects;
    bool waitAll = false;
    int64_t deadline = proto::kNoDeadline;
    enum class What { Objects, QueueRead, QueueWrite } what = What::Objects;
    uint32_t bufferSize = 0;    // queue reads
    std::vector<uint8_t> data;  // queue writes
    uint32_t flags = 0;
};

struct PendingSend {
    uint64_t serverSendId = 0;
    uint32_t senderPid = 0;
    uint32_t senderTid = 0;
    uint32_t senderSendId = 0;
    uint32_t targetPid = 0;
    uint64_t traceSerial = 0;
};

// ---- registry -------------------------------------------------------------

struct RegValue {
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct RegKey {
    uint32_t id = 0;
    uint32_t parent = 0;
    std::u16string name;
    std::map<std::u16string, uint32_t> children;  // folded name -> key id
    std::vector<RegValue> values;                 // in creation order
    bool deleted = false;
};

struct RegWatch {
    uint32_t handle = 0;
    uint32_t pid = 0;
    std::u16string keyPath;    // folded full path, root first
    std::u16string valueName;  // folded
    bool anyValue = false;
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint32_t userData = 0;
    uint32_t mask = 0xFFFFFFFFu;
    uint32_t lastValue = 0;  // masked bits last notified
    uint32_t idleMs = 0, maxMs = 0;
    uint64_t batchTimer = 0;
    int64_t batchFirst = -1;
    uint64_t pendingWParam = 0;
};

// ---- trace ----------------------------------------------------------------

struct TraceEntry {
    uint64_t serial = 0;
    int64_t tick = 0;
    std::string sender;
    std::u16string receiverClass;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    bool send = false;
    bool answered = false;
    bool failed = false;
    bool timedOut = false;  // the sender stopped waiting (SendMessageTimeout)
    int64_t result = 0;
    std::string note;  // device records without a message (sounds, tones)
};

// ---- clock ----------------------------------------------------------------

struct ServerTimer {
    uint64_t id = 0;
    int64_t due = 0;
    std::function<void(Device&)> run;
};

// ---- control requests that finish later -----------------------------------

struct PendingControl {
    Connection* connection = nullptr;
    uint32_t rpcSeq = 0;
    uint32_t tid = 0;  // a program thread that asked, 0 for the CLI
    enum class What { Idle, Advance, Steps } what = What::Idle;
    int64_t target = 0;
    bool json = false;
    // Steps: a command that acts at moments of device time (drag --ms, key
    // --hold). steps() does what is due and returns the tick of its next
    // moment, or kNoDeadline when it is done; on a real clock wakeTimer
    // wakes it at that tick.
    std::function<int64_t(Device&)> steps;
    uint64_t wakeTimer = 0;
};

// ---- the device -----------------------------------------------------------

struct Device {
    DeviceOptions options;
    std::string deviceDir;  // <root>/.device
    std::string socketPath;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;  // eventfd to stop the loop from another thread
    std::atomic<bool> stopping{false};

    std::vector<std::unique_ptr<Connection>> connections;
    std::map<uint32_t, Process> processes;
    std::map<uint32_t, Thread> threads;
    uint32_t nextPid = 0x1000;
    uint32_t nextTid = 0x2000;

    std::map<uint32_t, Window> windows;
    std::vector<uint32_t> zOrder;  // top-level windows, front to back
    uint32_t nextHwnd = 0x10000;
    uint32_t foreground = 0;
    uint32_t focus = 0;
    uint32_t desktop = 0;

    std::map<uint32_t, Object> objects;
    std::map<std::u16string, uint32_t> namedObjects;  // folded name -> object
    uint32_t nextObject = 1;
    std::map<uint64_t, WaitRecord> waits;
    uint64_t nextWait = 1;

    std::map<uint64_t, PendingSend> sends;
    uint64_t nextSend = 1;

    std::map<uint32_t, RegKey> keys;  // id -> key; roots are ids 1..4
    uint32_t nextKeyId = 16;
    std::vector<RegWatch> watches;
    uint32_t nextWatch = 0x100;
    // Keys whose programs' writes are refused (`reg deny`): folded paths as
    // the watches keep them. Not kept across a restart.
    std::vector<std::u16string> deniedKeys;
    sqlite3* db = nullptr;
    RegistryStatements* store = nullptr;

    struct FileOpenRecord {
        uint32_t token = 0;
        uint32_t pid = 0;
        uint32_t access = 0;
        uint32_t share = 0;
    };
    std::map<std::string, std::vector<FileOpenRecord>> openFiles;
    uint32_t nextFileToken = 1;

    ClockPage* clock = nullptr;
    std::map<uint64_t, ServerTimer> timers;
    uint64_t nextTimer = 1;
    std::vector<PendingControl> pendingControls;

    std::unique_ptr<ScreenState, void (*)(ScreenState*)> screen{nullptr, nullptr};
    std::unique_ptr<InputState, void (*)(InputState*)> input{nullptr, nullptr};
    std::unique_ptr<SoundState, void (*)(SoundState*)> sound{nullptr, nullptr};
    std::unique_ptr<PowerState, void (*)(PowerState*)> power{nullptr, nullptr};
    std::unique_ptr<ShellWatchState, void (*)(ShellWatchState*)> shellWatch{nullptr, nullptr};
    std::unique_ptr<SensorState, void (*)(SensorState*)> sensors{nullptr, nullptr};
    std::unique_ptr<TelephonyState, void (*)(TelephonyState*)> telephony{nullptr, nullptr};
    // The files hidden by SetFileAttributes: canonical host path -> inode.
    std::map<std::string, uint64_t> hiddenFiles;

    std::deque<TraceEntry> trace;
    uint64_t traceSerial = 0;

    std::string logPath;
};

// ---- server.cpp -----------------------------------------------------------

// Queues a frame for a connection; drops the client when it does not read.
void SendFrame(Device& d, Connection& c, std::vector<uint8_t> frame);
template <typename Message> void Reply(Device& d, Connection& c, uint32_t seq, const Message& reply)
{
    SendFrame(d, c, wire::EncodeFrame(proto::kReplyKind, 0, seq, reply));
}
// The reply of a request a program made earlier, if it is still connected.
template <typename Message> void ReplyTo(Device& d, Process& p, uint32_t seq, const Message& reply)
{
    if (p.connection != nullptr) Reply(d, *p.connection, seq, reply);
}
// Sends a delivery to a process; records it as meant for tid (0: none).
template <typename Message> void Deliver(Device& d, Process& p, uint32_t tid, const Message& message);
void Log(Device& d, const char* format, ...) __attribute__((format(printf, 2, 3)));
Process* FindProcess(Device& d, uint32_t pid);
Thread* FindThread(Device& d, uint32_t tid);
// A new thread of a process, running, with its waitable object.
Thread& NewThread(Device& d, uint32_t pid);
std::string ProcessName(Device& d, uint32_t pid);
void DropConnection(Device& d, Connection& c, const char* why);

// ---- shell_notify.cpp -----------------------------------------------------

bool OpenShellWatch(Device& d, std::string& error);
void CloseShellWatch(Device& d);
// The watch's descriptor, readable when host changes wait to be taken in.
int ShellWatchFd(Device& d);
// Turns the host's changes in watched folders into the registered windows' events.
void TakeInHostFileChanges(Device& d);
void ForgetShellWatchesOf(Device& d, uint32_t pid);

// ---- window.cpp -----------------------------------------------------------

Window* FindWindow(Device& d, uint32_t hwnd);
void DestroyWindowsOf(Device& d, uint32_t pid);
// Activation: makes hwnd the foreground window and queues the messages;
// those for callerTid are appended to local instead.
void Activate(Device& d, uint32_t hwnd, uint32_t callerTid, std::vector<proto::LocalMessage>& local);

// ---- message.cpp ----------------------------------------------------------

// Posts to a window on behalf of the device itself (registry notifications,
// models); false when the window does not exist.
bool PostFromDevice(Device& d, uint32_t hwnd, uint32_t message, uint64_t wParam, int64_t lParam, const char* sender);
// A sent message nobody waits for, queued before posted messages.
void SendNotify(Device& d, uint32_t hwnd, uint32_t message, uint64_t wParam, int64_t lParam);
void FailSendsOf(Device& d, uint32_t pid);
void AddTraceNote(Device& d, const std::string& sender, const std::string& note);
// A post the device delivered by other means (a shell change record), as trace shows posts.
void TracePost(Device& d, const std::string& sender, const Window& target, uint32_t message, uint64_t wParam,
               int64_t lParam);

// ---- object.cpp -----------------------------------------------------------

uint32_t NewObject(Device& d, ObjectType type);
uint32_t AddHandle(Device& d, Process& p, uint32_t object);
Object* ObjectOfHandle(Device& d, Process& p, uint32_t handle);
void ReleaseObject(Device& d, uint32_t object);
void SignalObject(Device& d, uint32_t object);
void CloseHandlesOf(Device& d, Process& p);
void CancelWaitsOf(Device& d, uint32_t pid);
void ExpireWaits(Device& d);
int64_t EarliestWaitDeadline(Device& d);
// Re-checks every wait on an object whose state changed.
void RecheckWaits(Device& d);
// Writes a message into a queue as the device itself (the power manager's
// broadcasts); false when the queue is gone or full, or the message too big.
bool WriteQueueFromDevice(Device& d, uint32_t object, std::vector<uint8_t> data);

// ---- process.cpp ----------------------------------------------------------

// Starts a device program; error code 0 on success.
uint32_t LaunchProgram(Device& d, const std::u16string& exePath, const std::u16string& commandLine, uint32_t parentPid,
                       uint32_t& pidOut);
void OnProgramHostExit(Device& d, Process& p);
void ProcessEnded(Device& d, Process& p, const char* why);
void PollExitedPrograms(Device& d);
void TerminateAll(Device& d);
void RunStartupList(Device& d);

// ---- registry.cpp ---------------------------------------------------------

bool OpenRegistry(Device& d, std::string& error);
void CloseRegistry(Device& d);
// registry_store.cpp: the keys and values in device.db, written through on
// every change so that a write that returned survives a killed program.
bool LoadRegistryStore(Device& d, std::string& error);
void StoreKey(Device& d, const RegKey& key);
void StoreValue(Device& d, const RegKey& key, const RegValue& value, size_t order);
void StoreDeleteValue(Device& d, const RegKey& key, const std::u16string& foldedName);
void StoreDeleteKey(Device& d, uint32_t keyId);
void CloseRegistryStore(Device& d);
void CloseKeysOf(Device& d, Process& p);
void RemoveWatchesOf(Device& d, uint32_t pid);
// Device-side access for the control interface and the device's models.
// Paths are "HKLM\Software\..." or "HKEY_LOCAL_MACHINE\...".
uint32_t RegistrySet(Device& d, const std::u16string& path, const std::u16string& name, uint32_t type,
                     const std::vector<uint8_t>& data);
uint32_t RegistryGet(Device& d, const std::u16string& path, const std::u16string& name, uint32_t& type,
                     std::vector<uint8_t>& data);
uint32_t RegistryDelete(Device& d, const std::u16string& path, const std::u16string& name);
uint32_t RegistryDeleteKey(Device& d, const std::u16string& path);
std::string RegistryExport(Device& d, const std::u16string& path, bool json);
// The names of a key's sub-keys, in the order RegEnumKeyEx gives them.
uint32_t RegistrySubKeys(Device& d, const std::u16string& path, std::vector<std::u16string>& names);
// While a key is denied, a program's RegCreateKeyEx of it or of a key below
// it, and every write of a value or delete under it, fail with
// ERROR_ACCESS_DENIED; reading and RegOpenKeyEx go on. False for an unknown
// root.
bool RegistryDeny(Device& d, const std::u16string& path, bool denied);
// Registry data as the device's models write and read it: a DWORD in its
// four bytes, a text in UTF-16LE with its terminator.
std::vector<uint8_t> DwordBytes(uint32_t value);
std::vector<uint8_t> TextBytes(const std::u16string& text);
// The text of REG_SZ data, up to its terminator.
std::u16string TextOfBytes(const std::vector<uint8_t>& data);
// A REG_DWORD value of four bytes; false (value untouched) when it is
// missing or of another type or size.
bool RegistryGetDword(Device& d, const std::u16string& path, const std::u16string& name, uint32_t& value);
// A REG_SZ value's text; false (text untouched) when it is missing or of
// another type.
bool RegistryGetText(Device& d, const std::u16string& path, const std::u16string& name, std::u16string& text);

// ---- files.cpp ------------------------------------------------------------

void CloseFilesOf(Device& d, uint32_t pid);
// Loads the hidden attributes kept in device.db (opened with the registry).
bool OpenFileStore(Device& d, std::string& error);
// Whether SetFileAttributes or `attrib` hid the file at that canonical path.
bool IsHiddenFile(Device& d, const std::string& hostPath);

// ---- clock.cpp ------------------------------------------------------------

bool OpenClock(Device& d, std::string& error);
void CloseClock(Device& d);
int64_t Now(Device& d);       // device tick, milliseconds since boot
int64_t UtcNowMs(Device& d);  // milliseconds since 1601 UTC
void SetUtcNow(Device& d, int64_t utcMs);
uint64_t AddTimer(Device& d, int64_t due, std::function<void(Device&)> run);
void CancelTimer(Device& d, uint64_t id);
// Runs what fell due on the real clock; returns the ms until the next due
// item, or -1.
int RunDueWork(Device& d);
bool EverythingIdle(Device& d);
void ProgressPendingControls(Device& d);
void WakeDueThreads(Device& d);

// ---- control.cpp ----------------------------------------------------------

// The answer of a control command; the models of the device (screen,
// input ...) answer their own commands in their files.
struct ControlAnswer {
    uint32_t error = 0;
    std::string text;
    // A command that goes on over device time leaves its steps here; it
    // answers once they are done and every program is idle again.
    std::function<int64_t(Device&)> steps;
};

// `attrib DEVICEPATH [+h|-h] [+r|-r]`: a file's attributes, changed first when asked.
ControlAnswer AttribCommand(Device& d, const std::vector<std::string>& args, bool json);

void FinishControl(Device& d, PendingControl& pending, const std::string& text);
// Local time as the commands print and take it: YYYY-MM-DDTHH:MM:SS. The
// parse fails for another form or a field out of range.
std::string LocalTimeText(const SYSTEMTIME& local);
bool ParseLocalTime(const std::string& text, SYSTEMTIME& local);

// ---- dialog.cpp -----------------------------------------------------------

// ---- install.cpp ----------------------------------------------------------

bool InstallSuite(Device& d, std::string& error);

}  // namespace dev

#include "device/server/deliver.h"
