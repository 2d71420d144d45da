// The platform layer's own machinery, not for programs: the connection of a
// program to its device, the receiver thread that files deliveries into the
// queues of the program's threads, each thread's queues and timers, and the
// one wait that every blocking call goes through (it tells the device when a
// thread blocks and until when, so a manual clock knows when all is idle).
//
// All state of one program lives in a ProcessContext. A program has one; a
// test may connect several to play several programs from one host process.
#pragma once

#include "platform/message.h"
#include "platform/protocol.h"
#include "platform/wire.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct ClockPage;
struct ProcessContext;

namespace rt {

constexpr int64_t kNoDeadline = proto::kNoDeadline;

// A message sent to one of this program's windows, waiting for its thread.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint64_t procAddress = 0;                   // a subclass call: run this procedure
    uint64_t serverSendId = 0;                  // from another program: answer the device
    struct ThreadState* localSender = nullptr;  // from a thread of this program
    uint32_t localSendId = 0;
};

struct SendResult {
    bool ok = false;
    LRESULT result = 0;
    bool timedOut = false;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    int64_t due = 0;
    TIMERPROC procedure = nullptr;
};

struct ThreadState {
    uint32_t tid = 0;
    ProcessContext* process = nullptr;
    std::condition_variable wake;
    std::atomic<uint32_t> notified{0};  // counts NotifyLocked, for a wait that looks before it sleeps
    std::deque<MSG> posted;
    std::deque<SentMessage> sent;
    std::map<uint32_t, SendResult> results;  // by send id
    // Sends given up at their time-out: their one late result is dropped.
    std::set<uint32_t> abandonedSends;
    uint32_t nextSendId = 1;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    // What the device was last told: blocked since which delivery, until when.
    bool reportedBlocked = false;
    uint32_t reportedSeq = 0;
    int64_t reportedDeadline = kNoDeadline;
    int sendDepth = 0;
    DWORD lastMessageTime = 0;
    DWORD lastError = 0;
};

struct WindowRecord {
    HWND hwnd = nullptr;
    ThreadState* owner = nullptr;
    proto::ProcRef current;  // where messages for it go first
    uint64_t original = 0;   // the class procedure it was created with
    std::u16string className;
    bool needsPaint = false;
};

struct ClassRecord {
    std::u16string name;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    HBRUSH background = nullptr;
};

struct PendingCall {
    std::atomic<bool> done{false};
    std::vector<uint8_t> payload;
    std::condition_variable* wake = nullptr;
};

}  // namespace rt

struct ProcessContext {
    int fd = -1;
    bool launched = false;  // started by the device (not a test)
    std::atomic<bool> dead{false};
    std::mutex writeLock;
    std::mutex lock;  // everything below
    std::thread receiver;
    uint32_t deliveriesFiled = 0;
    std::atomic<uint32_t> nextSeq{1};
    std::map<uint32_t, rt::PendingCall*> calls;
    std::atomic<int> repliesDue{0};  // calls and sends that wait for their answer now
    std::map<uint32_t, std::unique_ptr<rt::ThreadState>> threads;
    std::map<HWND, rt::WindowRecord> windows;
    std::map<std::u16string, rt::ClassRecord> classes;  // folded name
    std::vector<proto::ProcRef> procTokens;             // foreign procedures handed out
    proto::Hello::Reply hello;
    const ClockPage* clock = nullptr;
};

namespace rt {

// The context of the calling thread; connects the program on first use.
ProcessContext& Context();
// The calling thread's state, registered with the device on first use.
ThreadState& Self();
ThreadState* FindThreadState(ProcessContext& p, uint32_t tid);
// Binds the calling thread to a context (threads created by CreateThread,
// tests playing several programs).
void BindThread(ProcessContext* process, ThreadState* thread);

// Connects to the device at socketPath. launchToken empty: a program started
// by hand or a test context.
std::unique_ptr<ProcessContext> Connect(const std::string& socketPath, const std::string& launchToken,
                                        const std::string& hostExePath, const std::u16string& commandLine,
                                        std::string& error);
void Disconnect(ProcessContext& p);

// Sends a request (or a report) without waiting for anything.
template <typename Message> bool SendAsync(ProcessContext& p, const Message& m)
{
    if (p.dead) return false;
    auto frame = wire::EncodeMessage(0, 0, m);
    std::lock_guard<std::mutex> guard(p.writeLock);
    return wire::WriteAll(p.fd, frame.data(), frame.size());
}

// Writes a request frame and waits for its reply. A reply that is due at
// once is looked for before the thread sleeps.
bool CallRaw(ProcessContext& p, std::vector<uint8_t> frame, bool replyDueAtOnce, std::vector<uint8_t>& reply);

// A request and its reply; false when the device is gone or the reply is
// malformed.
template <typename Request> bool Call(ProcessContext& p, const Request& request, typename Request::Reply& reply)
{
    uint32_t seq = p.nextSeq++;
    std::vector<uint8_t> payload;
    auto frame = wire::EncodeMessage(proto::kRpc, seq, request);
    if (!CallRaw(p, std::move(frame), proto::AnsweredAtOnce(Request::kKind), payload)) return false;
    return wire::DecodePayload(payload, reply);
}
template <typename Request> bool Call(const Request& request, typename Request::Reply& reply)
{
    return Call(Context(), request, reply);
}

// The device tick in milliseconds.
int64_t Tick(ProcessContext& p);
int64_t Tick();
bool ManualClock(ProcessContext& p);

// Makes a thread of this program run again (a post, a timer, a send for it).
// Call with p.lock held, right after the change the thread waits for.
void WakeLocked(ProcessContext& p, ThreadState& t);
// Wakes a thread for a delivery the device already counts for it. Call with
// p.lock held: a change made or announced outside it can slip between a
// waiter's check and its sleep, and that wake-up would be lost.
inline void NotifyLocked(ThreadState& t)
{
    t.notified.fetch_add(1, std::memory_order_release);
    t.wake.notify_all();
}

// The one wait of the platform. With p.lock held through `lock`, blocks the
// calling thread until ready() or the deadline, telling the device first.
// Returns false on the deadline (or a lost device). A wait for an answer
// that is due at once looks for its wake-up for a while before it sleeps.
enum class Expect { Nothing, AnswerAtOnce };
template <typename Ready>
bool WaitLocked(ProcessContext& p, ThreadState& t, std::unique_lock<std::mutex>& lock, int64_t deadline, Ready ready,
                Expect expect = Expect::Nothing);

// Files a hook call the device sent for one of this program's threads as a
// sent message that runs the hook (input.cpp; the receiver, p.lock held).
void FileLocked(ProcessContext& p, const proto::DeliverKeyboardHook& m);
// An event of a folder the shell watches for a window (shell_notify.cpp):
// posted as WM_FILECHANGEINFO with its record.
void FileLocked(ProcessContext& p, const proto::DeliverFileChange& m);

// Runs the messages sent to this thread that are waiting; p.lock held, and
// released while each runs.
void ServeSentLocked(ProcessContext& p, ThreadState& t, std::unique_lock<std::mutex>& lock);
// Runs one window procedure call for a message: the window's current
// procedure, which may belong to a subclassing program.
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the activation messages the device handed back for this thread.
void RunLocalMessages(const std::vector<proto::LocalMessage>& local);
// Waits for the result of send id, serving this thread's own sends (and
// hook calls) meanwhile; ok false when the device is gone.
// With a deadline, the send is given up when it passes (timedOut).
SendResult AwaitResult(ProcessContext& p, ThreadState& t, std::unique_lock<std::mutex>& lock, uint32_t id,
                       int64_t deadline = kNoDeadline);
// A send to a window (any program), serving this thread's own sends while
// it waits. ok false when the window or its program is gone.
// With timeoutMs, it stops waiting once that much device time has passed.
SendResult SendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int64_t timeoutMs = kNoDeadline);
// A call of a procedure of another program for a subclassed window.
SendResult CallForeignProc(const proto::ProcRef& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Procedures of other programs handed to this one: tokens that look like
// procedure addresses and that CallWindowProc recognises.
WNDPROC TokenFor(ProcessContext& p, const proto::ProcRef& proc);
bool ProcOfToken(ProcessContext& p, WNDPROC token, proto::ProcRef& proc);

inline HWND ToHwnd(uint32_t h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }
inline uint32_t FromHwnd(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }
inline HANDLE ToHandle(uint32_t h) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(h)); }
inline uint32_t FromHandle(HANDLE h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

}  // namespace rt

#include "platform/runtime_wait.h"
