// The connection of a program to its device and the filing of deliveries
// into its threads' queues; see runtime.h.
#include "platform/runtime.h"
#include "platform/clock_page.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "platform/timeconv.h"
#include "platform/text.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace rt {

namespace {

// Tokens for foreign procedures are made from this base, high in the 64-bit range where Linux
// gives a program no code addresses. ProcOfToken can therefore take anything below it for a plain
// procedure address.
constexpr uint64_t kTokenBase = 0xFFFFF00000000000ull;
constexpr uint64_t kTokenStep = 16;
// How long the receiver looks for the next frame, while an answer is due,
// before it sleeps.
constexpr int kReceiverSpinMicros = 200;

// currentProcess is set only by BindThread; while it is null the thread uses the main context.
// currentThread is a plain pointer to a state that the context's threads map owns.
thread_local ProcessContext* currentProcess = nullptr;
thread_local ThreadState* currentThread = nullptr;

// The program's own connection lives to the very end of the process: the
// program's static objects (its log) still use it while they are destroyed.
std::unique_ptr<ProcessContext>& MainContext()
{
    // The pointer is never deleted, so no static destructor reaches the context. Destroying it
    // with the receiver still joinable would end the process through std::terminate.
    static auto* main = new std::unique_ptr<ProcessContext>();
    return *main;
}

int64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Each delivery filed into the queues of the thread it is for, with
// p.lock held.
void FileLocked(ProcessContext& p, const proto::DeliverPost& m)
{
    ThreadState* t = FindThreadState(p, m.tid);
    if (t == nullptr) return;
    MSG msg{};
    msg.hwnd = ToHwnd(m.hwnd);
    msg.message = m.message;
    msg.wParam = static_cast<WPARAM>(m.wParam);
    msg.lParam = static_cast<LPARAM>(m.lParam);
    // Stamped when the message is filed, not when it was sent. The cast keeps the low 32 bits, so
    // the millisecond count wraps after about 49.7 days.
    msg.time = static_cast<DWORD>(Tick(p));
    t->posted.push_back(msg);
    NotifyLocked(*t);
}

void FileLocked(ProcessContext& p, const proto::DeliverSend& m)
{
    ThreadState* t = FindThreadState(p, m.tid);
    if (t == nullptr) return;
    SentMessage s;
    s.hwnd = ToHwnd(m.hwnd);
    s.message = m.message;
    s.wParam = static_cast<WPARAM>(m.wParam);
    s.lParam = static_cast<LPARAM>(m.lParam);
    // A nonzero procAddress makes ServeSentLocked call that address directly, even for a window
    // this program does not know. localSender stays null, so an answer goes to the device under
    // serverSendId.
    s.procAddress = m.procAddress;
    s.serverSendId = m.serverSendId;
    t->sent.push_back(s);
    NotifyLocked(*t);
}

void FileLocked(ProcessContext& p, const proto::DeliverSendResult& m)
{
    ThreadState* t = FindThreadState(p, m.tid);
    if (t == nullptr) return;
    // A given-up send's result is dropped; the thread still hears of the
    // delivery, so that it tells the device it has seen it.
    if (t->abandonedSends.erase(m.sendId) == 0) t->results[m.sendId] = SendResult{m.ok, static_cast<LRESULT>(m.result)};
    NotifyLocked(*t);
}

void FileLocked(ProcessContext& p, const proto::DeliverClock& m)
{
    for (uint32_t tid : m.tids) {
        if (ThreadState* t = FindThreadState(p, tid)) {
            // Clearing the flag makes the thread's next ReportBlockLocked send a fresh Block even
            // when its deadline has not changed.
            t->reportedBlocked = false;  // the device counts it as running now
            NotifyLocked(*t);
        }
    }
}

void FileLocked(ProcessContext& p, const proto::DeliverProcChanged& m)
{
    // Only the current procedure is replaced. The original stays, because CallWindow falls back on
    // it when a foreign procedure cannot be reached.
    auto it = p.windows.find(ToHwnd(m.hwnd));
    if (it != p.windows.end()) it->second.current = m.proc;
}

void FileLocked(ProcessContext& p, const proto::DeliverTerminate& m)
{
    // Runs on the receiver thread with p.lock held. _exit skips static destructors, which could
    // otherwise need that lock. A context that was not launched ignores the order, so the host
    // process of a test survives.
    if (p.launched) _exit(static_cast<int>(m.exitCode));
}

// An uncovered window: painted on its thread's next turn.
void FileLocked(ProcessContext& p, const proto::DeliverInvalidate& m)
{
    auto it = p.windows.find(ToHwnd(m.hwnd));
    if (it == p.windows.end()) return;
    // A flag, not a queued message: several invalidations before the thread paints count as one.
    it->second.needsPaint = true;
    NotifyLocked(*it->second.owner);
}

using rt::FileLocked;  // the hook call's, in input.cpp

// Delivery selects the FileLocked overload at compile time. The using-declaration above is needed
// because the overloads in this unnamed namespace would otherwise hide those declared in rt. A
// payload that does not decode is dropped.
template <typename Delivery> void FileAs(ProcessContext& p, const std::vector<uint8_t>& payload)
{
    Delivery m;
    if (wire::DecodePayload(payload, m)) FileLocked(p, m);
}

void FileDelivery(ProcessContext& p, const wire::FrameHeader& h, const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> guard(p.lock);
    // Counted before the kind or payload is looked at, so a dropped or unknown delivery still
    // moves the number on. ReportBlockLocked sends it with each Block, which shows the device what
    // had been filed when the thread blocked.
    p.deliveriesFiled = h.seq;
    switch (static_cast<proto::Kind>(h.kind)) {
    case proto::Kind::DeliverPost: return FileAs<proto::DeliverPost>(p, payload);
    case proto::Kind::DeliverSend: return FileAs<proto::DeliverSend>(p, payload);
    case proto::Kind::DeliverSendResult: return FileAs<proto::DeliverSendResult>(p, payload);
    case proto::Kind::DeliverClock: return FileAs<proto::DeliverClock>(p, payload);
    case proto::Kind::DeliverProcChanged: return FileAs<proto::DeliverProcChanged>(p, payload);
    case proto::Kind::DeliverTerminate: return FileAs<proto::DeliverTerminate>(p, payload);
    case proto::Kind::DeliverInvalidate: return FileAs<proto::DeliverInvalidate>(p, payload);
    case proto::Kind::DeliverKeyboardHook: return FileAs<proto::DeliverKeyboardHook>(p, payload);
    case proto::Kind::DeliverFileChange: return FileAs<proto::DeliverFileChange>(p, payload);
    default: return;  // the viewer's sounds are not for programs
    }
}

// Once Connect has started it, this thread alone reads the socket. Replies go to the caller
// registered under their sequence number, everything else to FileDelivery. The loop ends when a
// frame cannot be read, which is also how Disconnect stops it.
void ReceiverLoop(ProcessContext* p)
{
    wire::FrameHeader h;
    std::vector<uint8_t> payload;
    for (;;) {
        if (p->repliesDue.load(std::memory_order_acquire) != 0) wire::SpinUntilReadable(p->fd, kReceiverSpinMicros);
        if (!wire::ReadFrame(p->fd, h, payload)) break;
        if (h.kind == proto::kReplyKind) {
            std::lock_guard<std::mutex> guard(p->lock);
            // A reply whose number is no longer registered is dropped.
            auto it = p->calls.find(h.seq);
            if (it != p->calls.end()) {
                // The payload must be in place before done is set, since CallRaw watches done
                // without holding the lock.
                it->second->payload = std::move(payload);
                it->second->done = true;
                // The call and its condition variable live on the stack of CallRaw, which has to
                // retake p.lock before it can return. Notifying with the lock held therefore keeps
                // both alive until this is finished.
                it->second->wake->notify_all();
            }
            // A moved-from vector has unspecified contents, so it is emptied before the next frame
            // is read into it.
            payload.clear();
            continue;
        }
        FileDelivery(*p, h, payload);
    }
    // The device is gone: a program it started has nothing left to run on.
    if (p->launched) _exit(1);
    // dead is set under the lock so that no waiter can test it, find it false and then sleep
    // through the notifications below.
    std::lock_guard<std::mutex> guard(p->lock);
    p->dead = true;
    for (auto& [seq, call] : p->calls) call->wake->notify_all();
    for (auto& [tid, t] : p->threads) NotifyLocked(*t);
}

}  // namespace

// The calling thread does the whole handshake itself: it sends Hello, reads the reply, maps the
// clock, then sets locales and time zone. The receiver starts last, because it would otherwise
// take the Hello reply off the socket, or drop deliveries for a main thread not yet in the map. On
// failure the result is null and error holds the reason.
std::unique_ptr<ProcessContext> Connect(const std::string& socketPath, const std::string& launchToken,
                                        const std::string& hostExePath, const std::u16string& commandLine,
                                        std::string& error)
{
    auto p = std::make_unique<ProcessContext>();
    p->launched = !launchToken.empty();
    sockaddr_un addr{};
    // The path is copied with its terminator, so it must be shorter than the array: with the 108
    // bytes Linux provides, 107 characters fit and 108 are refused.
    if (socketPath.size() >= sizeof addr.sun_path) {
        error = "device socket path too long";
        return nullptr;
    }
    p->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (p->fd < 0 || ::connect(p->fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = "cannot reach the device at " + socketPath + ": " + std::strerror(errno);
        if (p->fd >= 0) ::close(p->fd);
        return nullptr;
    }
    proto::Hello hello;
    hello.clientKind = proto::ClientKind::Program;
    hello.hostPid = static_cast<uint32_t>(::getpid());
    hello.launchToken = launchToken;
    hello.hostExePath = hostExePath;
    hello.commandLine = commandLine;
    // Sequence 0 cannot clash with a later call, as nextSeq starts at 1. No PendingCall is
    // registered for it; the reply is read directly below.
    auto frame = wire::EncodeMessage(proto::kRpc, 0, hello);
    wire::FrameHeader h;
    std::vector<uint8_t> payload;
    if (!wire::WriteAll(p->fd, frame.data(), frame.size()) || !wire::ReadFrame(p->fd, h, payload) ||
        !wire::DecodePayload(payload, p->hello) || p->hello.error != 0) {
        error = "the device refused the connection";
        ::close(p->fd);
        return nullptr;
    }
    int clockFd = ::open(p->hello.clockFile.c_str(), O_RDONLY | O_CLOEXEC);
    // A failed open is turned into MAP_FAILED, so one test below covers both failures. The length
    // must match the munmap in Disconnect.
    void* page = clockFd < 0 ? MAP_FAILED : ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, clockFd, 0);
    // The mapping stays valid after its descriptor is closed.
    if (clockFd >= 0) ::close(clockFd);
    if (page == MAP_FAILED || static_cast<const ClockPage*>(page)->magic != ClockPage::kMagic) {
        error = "cannot map the device clock " + p->hello.clockFile;
        ::close(p->fd);
        return nullptr;
    }
    p->clock = static_cast<const ClockPage*>(page);
    PlatformSetLocales(p->hello.systemLocale, p->hello.userLocale);
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = p->hello.tzBias;
    zone.StandardBias = p->hello.tzStandardBias;
    zone.DaylightBias = p->hello.tzDaylightBias;
    // The eight words follow the field order of SYSTEMTIME: year, month, day of week, day, hour,
    // minute, second, milliseconds. A list of another length leaves the date all zero.
    auto dateOf = [](const std::vector<uint16_t>& words, SYSTEMTIME& date) {
        if (words.size() != 8) return;
        date = SYSTEMTIME{words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]};
    };
    dateOf(p->hello.tzStandardDate, zone.StandardDate);
    dateOf(p->hello.tzDaylightDate, zone.DaylightDate);
    // At most 31 characters are copied into the 32 available, and the zeroed structure supplies
    // the terminator.
    for (size_t i = 0; i < p->hello.tzStandardName.size() && i < 31; ++i)
        zone.StandardName[i] = p->hello.tzStandardName[i];
    for (size_t i = 0; i < p->hello.tzDaylightName.size() && i < 31; ++i)
        zone.DaylightName[i] = p->hello.tzDaylightName[i];
    PlatformSetTimeZone(zone);
    auto main = std::make_unique<ThreadState>();
    main->tid = p->hello.mainTid;
    main->process = p.get();
    p->threads[main->tid] = std::move(main);
    // The receiver keeps the raw pointer, which stays good when the unique_ptr is handed to the
    // caller. Disconnect must join this thread before the context is destroyed.
    p->receiver = std::thread(ReceiverLoop, p.get());
    return p;
}

// The shutdown makes a blocked read return, so the receiver can leave its loop and be joined. The
// descriptor is closed only after that, or its number could be reused while the receiver still
// reads from it.
void Disconnect(ProcessContext& p)
{
    ::shutdown(p.fd, SHUT_RDWR);
    if (p.receiver.joinable()) p.receiver.join();
    ::close(p.fd);
    // Unmapped after the join, because the receiver reads the clock when it stamps posted
    // messages.
    if (p.clock != nullptr) ::munmap(const_cast<ClockPage*>(p.clock), 4096);
    p.clock = nullptr;
}

ProcessContext& Context()
{
    if (currentProcess != nullptr) return *currentProcess;
    auto& main = MainContext();
    static std::once_flag once;
    // Threads that arrive together wait here until the first has connected. At that point the
    // threads map holds just the main thread, which is why its first entry is the right one. A
    // failed connection ends the process, so callers get a usable reference.
    std::call_once(once, [&] {
        const char* socket = std::getenv("KELVO_DEVICE_SOCKET");
        const char* token = std::getenv("KELVO_LAUNCH_TOKEN");
        std::string error = "not started on a device (KELVO_DEVICE_SOCKET is not set)";
        if (socket != nullptr) {
            char exe[4096] = {};
            // readlink adds no terminator, so the string is built from the returned length; on
            // failure the path is sent empty.
            ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
            main = Connect(socket, token != nullptr ? token : "", n > 0 ? std::string(exe, static_cast<size_t>(n)) : "",
                           u"", error);
        }
        if (!main) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        // The thread that connected is the program's main thread.
        currentThread = main->threads.begin()->second.get();
    });
    return *main;
}

// Call with p.lock held, since Self adds to this map from other threads.
ThreadState* FindThreadState(ProcessContext& p, uint32_t tid)
{
    auto it = p.threads.find(tid);
    return it == p.threads.end() ? nullptr : it->second.get();
}

// With a null thread, Self registers the caller at its first use. With a null process, the caller
// goes back to the main context.
void BindThread(ProcessContext* process, ThreadState* thread)
{
    currentProcess = process;
    currentThread = thread;
}

ThreadState& Self()
{
    ProcessContext& p = Context();
    // A state that belongs to another context does not count: after a switch of process the thread
    // is registered again with the new one.
    if (currentThread != nullptr && currentThread->process == &p) return *currentThread;
    proto::ThreadHello::Reply reply;
    // Made before p.lock is taken, because CallRaw locks it too and the mutex is not recursive.
    Call(p, proto::ThreadHello{}, reply);
    std::lock_guard<std::mutex> guard(p.lock);
    auto state = std::make_unique<ThreadState>();
    state->tid = reply.tid;
    state->process = &p;
    // Taken before the move empties the unique_ptr; the state itself stays where it is on the
    // heap.
    currentThread = state.get();
    p.threads[reply.tid] = std::move(state);
    return *currentThread;
}

bool CallRaw(ProcessContext& p, std::vector<uint8_t> frame, bool replyDueAtOnce, std::vector<uint8_t>& reply)
{
    if (p.dead) return false;
    uint32_t seq = wire::DecodeHeader(frame.data()).seq;
    std::condition_variable wake;
    PendingCall call;
    call.wake = &wake;
    std::unique_lock<std::mutex> lock(p.lock);
    // Registered before the frame is written, so that even the fastest reply finds its entry.
    p.calls[seq] = &call;
    p.repliesDue++;
    {
        // The order is p.lock first, then writeLock. SendAsync is also called with p.lock held, so
        // taking p.lock while holding writeLock could deadlock.
        std::lock_guard<std::mutex> guard(p.writeLock);
        if (!wire::WriteAll(p.fd, frame.data(), frame.size())) {
            p.calls.erase(seq);
            p.repliesDue--;
            return false;
        }
    }
    if (replyDueAtOnce) {
        // Waking a sleeping thread costs more than the whole exchange: look
        // for the reply for a while before sleeping.
        lock.unlock();
        // The spin runs with p.lock released, since the receiver needs it to store the reply.
        auto until = std::chrono::steady_clock::now() + kAnswerSpin;
        while (!call.done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        lock.lock();
    }
    // The condition is tested before sleeping, so a reply that came during the spin returns at
    // once.
    wake.wait(lock, [&] { return call.done || p.dead; });
    p.calls.erase(seq);
    p.repliesDue--;
    // done decides, not dead: a reply that arrived just before the connection was lost still
    // counts.
    if (!call.done) return false;
    reply = std::move(call.payload);
    return true;
}

// Reads the mapped clock page, so asking for the time costs no exchange with the device.
int64_t Tick(ProcessContext& p) { return ClockPageTick(*p.clock, MonotonicNs()); }
int64_t Tick() { return Tick(Context()); }
bool ManualClock(ProcessContext& p) { return p.clock->manual.load(std::memory_order_acquire) != 0; }

void WakeLocked(ProcessContext& p, ThreadState& t)
{
    // The device hears of the change before the thread can run, so it does not go on counting it
    // as blocked. Clearing the flag keeps a second wake-up from sending Unblock again.
    if (&t != currentThread && t.reportedBlocked) {
        SendAsync(p, proto::Unblock{t.tid});
        t.reportedBlocked = false;
    }
    NotifyLocked(t);
}

void ReportBlockLocked(ProcessContext& p, ThreadState& t, int64_t deadline)
{
    // An unchanged report is not repeated. With delivery 7 and deadline 500 reported, the same
    // pair sends nothing; once delivery 8 is filed, for whichever thread, a new Block goes out.
    if (t.reportedBlocked && t.reportedSeq == p.deliveriesFiled && t.reportedDeadline == deadline) return;
    SendAsync(p, proto::Block{t.tid, deadline, p.deliveriesFiled});
    t.reportedBlocked = true;
    t.reportedSeq = p.deliveriesFiled;
    t.reportedDeadline = deadline;
}

void ReportRunningLocked(ThreadState& t)
{
    // The device knows without being told: it woke the thread (a delivery,
    // a manual clock's deadline), another thread told it (WakeLocked), or
    // the thread's real-clock deadline has passed, which the device counts
    // as running. The next wait reports anew.
    t.reportedBlocked = false;
}

void ServeSentLocked(ProcessContext& p, ThreadState& t, std::unique_lock<std::mutex>& lock)
{
    while (!t.sent.empty()) {
        // Copied and removed before the lock is released: the procedure may send messages itself,
        // and a nested call of this function must not find this one again.
        SentMessage s = t.sent.front();
        t.sent.pop_front();
        bool known = s.procAddress != 0 || p.windows.count(s.hwnd) != 0;
        // Window procedures run unlocked, as they may call back into functions that take p.lock.
        lock.unlock();
        t.sendDepth++;
        LRESULT result = 0;
        if (s.procAddress != 0) {
            result = reinterpret_cast<WNDPROC>(s.procAddress)(s.hwnd, s.message, s.wParam, s.lParam);
        } else if (known) {
            result = CallWindow(s.hwnd, s.message, s.wParam, s.lParam);
        }
        t.sendDepth--;
        lock.lock();
        if (s.localSender != nullptr) {
            // The sender gave up at its time-out. Erasing the id uses up the mark, and the result
            // is dropped.
            if (s.localSender->abandonedSends.erase(s.localSendId) != 0) continue;
            // known is false if the window was gone when its turn came, so the sender sees ok
            // false with result 0.
            s.localSender->results[s.localSendId] = SendResult{known, result};
            WakeLocked(p, *s.localSender);
        } else if (s.serverSendId != 0) {
            SendAsync(p, proto::SendReply{s.serverSendId, static_cast<int64_t>(result)});
        }
    }
}

SendResult AwaitResult(ProcessContext& p, ThreadState& t, std::unique_lock<std::mutex>& lock, uint32_t id,
                       int64_t deadline)
{
    p.repliesDue++;
    SendResult result;
    for (;;) {
        // Looked for before the deadline is tested, so a result that has already arrived wins over
        // a time-out.
        auto it = t.results.find(id);
        if (it != t.results.end()) {
            result = it->second;
            t.results.erase(it);
            break;
        }
        // Serving here prevents a deadlock: if A sends to B and B's procedure sends back to A, A
        // must run that message before B can answer.
        if (!t.sent.empty()) {
            ServeSentLocked(p, t, lock);
            continue;
        }
        if (deadline != kNoDeadline && Tick(p) >= deadline) {
            result.timedOut = true;
            break;
        }
        // A wait that ends at its deadline goes round again: a late result is still picked up,
        // otherwise the test above sets timedOut. Only a lost device leaves the loop here, with ok
        // false.
        if (!WaitLocked(
                p, t, lock, deadline, [&] { return t.results.count(id) != 0 || !t.sent.empty(); },
                Expect::AnswerAtOnce) &&
            p.dead)
            break;
    }
    p.repliesDue--;
    return result;
}

// There are three routes: a window of the calling thread is called directly, one of another thread
// in this program is queued on its owner, and one not in p.windows goes through the device. The
// direct call cannot time out.
SendResult SendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int64_t timeoutMs)
{
    ProcessContext& p = Context();
    ThreadState& t = Self();
    std::unique_lock<std::mutex> lock(p.lock);
    auto it = p.windows.find(hwnd);
    // Local sends, remote sends and foreign procedure calls draw on one counter per thread, so
    // their ids do not collide in results.
    uint32_t id = t.nextSendId++;
    const bool remote = it == p.windows.end();
    if (!remote) {
        ThreadState* owner = it->second.owner;
        if (owner == &t) {
            // CallWindow takes p.lock itself, so it must be released first.
            lock.unlock();
            return SendResult{true, CallWindow(hwnd, message, wParam, lParam)};
        }
        SentMessage s;
        s.hwnd = hwnd;
        s.message = message;
        s.wParam = wParam;
        s.lParam = lParam;
        s.localSender = &t;
        s.localSendId = id;
        owner->sent.push_back(s);
        WakeLocked(p, *owner);
    } else {
        proto::Send s;
        s.tid = t.tid;
        s.sendId = id;
        s.hwnd = FromHwnd(hwnd);
        s.message = message;
        s.wParam = wParam;
        s.lParam = lParam;
        if (!SendAsync(p, s)) return SendResult{};
    }
    if (timeoutMs == kNoDeadline) return AwaitResult(p, t, lock, id);
    // The time-out becomes an absolute device time: 250 ms asked for at tick 1000 gives the
    // deadline 1250.
    SendResult result = AwaitResult(p, t, lock, id, Tick(p) + timeoutMs);
    // The lock has been held since AwaitResult found no result, so none can slip in before the id
    // is marked as abandoned.
    if (result.timedOut) {
        // The one result still to come, from the window's thread or the
        // device, finds the send given up and is dropped.
        t.abandonedSends.insert(id);
        if (remote) SendAsync(p, proto::SendAbandon{t.tid, id});
    }
    return result;
}

// The answer comes back as a DeliverSendResult under this thread's tid and send id. No deadline is
// set, so only a result or a lost device ends the wait.
SendResult CallForeignProc(const proto::ProcRef& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ProcessContext& p = Context();
    ThreadState& t = Self();
    std::unique_lock<std::mutex> lock(p.lock);
    uint32_t id = t.nextSendId++;
    proto::CallProc c;
    c.tid = t.tid;
    c.sendId = id;
    c.proc = proc;
    c.hwnd = FromHwnd(hwnd);
    c.message = message;
    c.wParam = wParam;
    c.lParam = lParam;
    if (!SendAsync(p, c)) return SendResult{};
    return AwaitResult(p, t, lock, id);
}

// Call without p.lock held. The procedures are copied under the lock and run after it is released,
// so a change of procedure during the call affects only later messages. Windows of this program
// run on the calling thread; SendTo is the way to reach another thread's window.
LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ProcessContext& p = Context();
    proto::ProcRef current;
    uint64_t original = 0;
    bool ours = false;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        auto it = p.windows.find(hwnd);
        if (it != p.windows.end()) {
            ours = true;
            current = it->second.current;
            original = it->second.original;
        }
    }
    // Not one of ours: the message goes to its program.
    if (!ours) return SendTo(hwnd, message, wParam, lParam).result;
    // An address means something only in its own process, so it is called directly only when the
    // pid is this program's.
    if (current.pid == p.hello.pid) return reinterpret_cast<WNDPROC>(current.address)(hwnd, message, wParam, lParam);
    SendResult r = CallForeignProc(current, hwnd, message, wParam, lParam);
    // A subclassing program that went away leaves the window its own
    // procedure.
    if (!r.ok) return reinterpret_cast<WNDPROC>(original)(hwnd, message, wParam, lParam);
    return r.result;
}

void RunLocalMessages(const std::vector<proto::LocalMessage>& local)
{
    for (const proto::LocalMessage& m : local)
        CallWindow(ToHwnd(m.hwnd), m.message, static_cast<WPARAM>(m.wParam), static_cast<LPARAM>(m.lParam));
}

// The same procedure gets the same token each time, so programs can compare them. The token
// encodes the position in procTokens, so entries must not be removed or reordered. The third
// distinct procedure has index 2 and gets kTokenBase + 32.
WNDPROC TokenFor(ProcessContext& p, const proto::ProcRef& proc)
{
    std::lock_guard<std::mutex> guard(p.lock);
    size_t index = 0;
    for (; index < p.procTokens.size(); ++index) {
        const proto::ProcRef& r = p.procTokens[index];
        if (r.pid == proc.pid && r.address == proc.address) break;
    }
    if (index == p.procTokens.size()) p.procTokens.push_back(proc);
    return reinterpret_cast<WNDPROC>(kTokenBase + index * kTokenStep);
}

bool ProcOfToken(ProcessContext& p, WNDPROC token, proto::ProcRef& proc)
{
    auto value = reinterpret_cast<uint64_t>(token);
    // Must come before the subtraction, which would wrap around for an ordinary address.
    if (value < kTokenBase) return false;
    uint64_t index = (value - kTokenBase) / kTokenStep;
    std::lock_guard<std::mutex> guard(p.lock);
    // A value past the last token handed out is refused, and proc is left as it was.
    if (index >= p.procTokens.size()) return false;
    proc = p.procTokens[index];
    return true;
}

}  // namespace rt
