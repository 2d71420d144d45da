// The device server's loop: accepts programs and control clients on the Unix
// socket, reads their frames and hands each request to the file of its kind
// of object. A client that sends a malformed frame, dies mid-send or stops
// reading its deliveries is dropped; the others go on.
#include "device/server/device.h"
#include "device/server/input.h"
#include "device/server/power.h"
#include "device/server/profile.h"
#include "device/server/screen.h"
#include "device/server/contacts.h"
#include "device/server/notifications.h"
#include "device/server/state.h"
#include "device/server/telephony.h"
#include "device/server/requests.h"
#include "device/server/sensors.h"
#include "device/server/schedule.h"
#include "device/server/server.h"
#include "device/server/sound.h"
#include "platform/text.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace dev {

namespace {

// The epoll tags share one 64-bit value with Connection pointers. The small numbers cannot be
// addresses of heap objects, and user-space pointers leave the top bit clear, so Loop can tell the
// kinds apart by value.
constexpr uint64_t kListenTag = 1;
constexpr int kSpinMicros = 200;
constexpr uint64_t kWakeTag = 2;
constexpr uint64_t kShellWatchTag = 3;
constexpr uint64_t kPidfdTag = 1ull << 63;

// Output readiness is watched only while data waits. Epoll is level-triggered here, so watching a
// writable socket with nothing to send would wake the loop without end.
void WatchOutput(Device& d, Connection& c, bool on)
{
    epoll_event ev{};
    ev.events = EPOLLIN | (on ? EPOLLOUT : 0u);
    ev.data.u64 = reinterpret_cast<uint64_t>(&c);
    epoll_ctl(d.epollFd, EPOLL_CTL_MOD, c.fd, &ev);
}

// Writes as much queued output as the socket takes now.
bool FlushOutput(Device& d, Connection& c)
{
    while (!c.output.empty()) {
        std::vector<uint8_t>& front = c.output.front();
        // A send may take part of a frame: if 60 of 100 bytes go out, outputOffset becomes 60 and
        // the next send starts there with 40 left. MSG_NOSIGNAL turns a vanished reader into an
        // error return instead of SIGPIPE.
        ssize_t n = ::send(c.fd, front.data() + c.outputOffset, front.size() - c.outputOffset, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The socket is full, which is no failure: the rest stays queued and Loop calls
                // again when EPOLLOUT arrives.
                WatchOutput(d, c, true);
                return true;
            }
            return false;
        }
        c.outputOffset += static_cast<size_t>(n);
        c.outputBytes -= static_cast<size_t>(n);
        if (c.outputOffset == front.size()) {
            c.output.pop_front();
            c.outputOffset = 0;
        }
    }
    WatchOutput(d, c, false);
    return true;
}

// Runs the whole frames of a client's input and keeps the rest for later.
void HandleInput(Device& d, Connection& c)
{
    size_t offset = 0;
    // Handling a frame can kill or doom this very client, so both are tested before the next one.
    // Offset never passes the end of the input, which keeps the unsigned subtraction from
    // wrapping.
    while (!c.dead && c.doomed == nullptr && c.input.size() - offset >= wire::kHeaderSize) {
        wire::FrameHeader h = wire::DecodeHeader(c.input.data() + offset);
        // Tested before waiting for the payload; otherwise a client could announce a huge length
        // and have the device buffer input without limit.
        if (h.length > wire::kMaxFrame) {
            DropConnection(d, c, "oversized frame");
            return;
        }
        if (c.input.size() - offset - wire::kHeaderSize < h.length) break;
        const uint8_t* start = c.input.data() + offset + wire::kHeaderSize;
        // The handler gets its own copy of the payload, so it holds no pointers into c.input.
        std::vector<uint8_t> payload(start, start + h.length);
        offset += wire::kHeaderSize + h.length;
        HandleFrame(d, c, h, payload);
    }
    // Erased once after the loop rather than per frame. With two whole frames and half a third,
    // offset stands at the start of the third, and that half stays for the next read.
    if (!c.dead) c.input.erase(c.input.begin(), c.input.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Drains the socket into c.input, then runs the whole frames found there. End of file is an
// ordinary hang-up and drops the client without a reason, so nothing is logged and its process is
// not killed.
void ReadInput(Device& d, Connection& c)
{
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(c.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            DropConnection(d, c, "read failed");
            return;
        }
        if (n == 0) {
            DropConnection(d, c, nullptr);
            return;
        }
        c.input.insert(c.input.end(), buffer, buffer + n);
        // A short read means the socket was drained, which saves a further read. Bytes that arrive
        // later raise a new event.
        if (static_cast<size_t>(n) < sizeof buffer) break;
    }
    HandleInput(d, c);
}

// Takes connections until accept4 fails, normally because none is waiting. The raw pointer in the
// epoll entry stays good when the vector grows, since the vector owns each Connection through a
// unique_ptr.
void Accept(Device& d)
{
    for (;;) {
        int fd = ::accept4(d.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = reinterpret_cast<uint64_t>(c.get());
        epoll_ctl(d.epollFd, EPOLL_CTL_ADD, fd, &ev);
        d.connections.push_back(std::move(c));
    }
}

void RemoveDeadConnections(Device& d)
{
    // Dropping one client can doom another (its sends fail to a reader
    // that does not read): repeat until none is left.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < d.connections.size(); ++i) {
            Connection& c = *d.connections[i];
            if (!c.dead && c.doomed != nullptr) {
                DropConnection(d, c, c.doomed);
                again = true;
            }
        }
    }
    // Objects are freed here and not in DropConnection, whose callers still hold references to
    // them. Pointers in the current batch of epoll events need the same delay.
    std::erase_if(d.connections, [](const std::unique_ptr<Connection>& c) { return c->dead; });
}

// Gives the device's name for a host file. With root /tmp/dev, /tmp/dev/Windows/a.exe becomes
// \Windows\a.exe; a file outside the root keeps just its last name, so /home/build/demo becomes
// \demo.
std::u16string DevicePathOfHost(Device& d, const std::string& hostPath)
{
    std::error_code ec;
    auto root = std::filesystem::weakly_canonical(d.options.root, ec).string();
    auto path = std::filesystem::weakly_canonical(hostPath, ec).string();
    std::string device;
    // The slash after the root keeps a sibling such as /tmp/dev2 from passing as part of /tmp/dev.
    if (!root.empty() && path.rfind(root + "/", 0) == 0) {
        device = path.substr(root.size());
    } else {
        device = "/" + std::filesystem::path(hostPath).filename().string();
    }
    for (char& ch : device)
        if (ch == '/') ch = '\\';
    return WideFromUtf8(device);
}

bool OpenSocket(Device& d, std::string& error)
{
    sockaddr_un addr{};
    // sun_path has a small fixed size and must also hold the terminating zero that the memcpy
    // below copies, hence >= and not >.
    if (d.socketPath.size() >= sizeof addr.sun_path) {
        error = "the device root path is too long for its socket: " + d.socketPath;
        return false;
    }
    ::unlink(d.socketPath.c_str());
    // A socket file left by an earlier run would make bind fail, so it was unlinked first. The
    // descriptor goes straight into the device, where ShutDevice closes it even if bind or listen
    // fails.
    d.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, d.socketPath.c_str(), d.socketPath.size() + 1);
    if (::bind(d.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(d.listenFd, 64) != 0) {
        error = "cannot listen on " + d.socketPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// One thread does all the work here: due work first, then pending control answers, then clients,
// so the handlers need no locks among themselves. RunDueWork gives the time to wait, and a timeout
// of 0 skips both the spin and the sleep.
void Loop(Device& d)
{
    epoll_event events[64];
    while (!d.stopping) {
        int timeout = RunDueWork(d);
        ProgressPendingControls(d);
        RemoveDeadConnections(d);
        // A short spin before sleeping: replies and sends come in quick
        // succession, and a sleeping device wakes slowly.
        int n = 0;
        auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
        do {
            n = epoll_wait(d.epollFd, events, 64, 0);
        } while (n == 0 && timeout != 0 && std::chrono::steady_clock::now() < spinUntil);
        if (n == 0 && timeout != 0) n = epoll_wait(d.epollFd, events, 64, timeout);
        // An interrupted wait leaves n at -1, so the batch below is empty and the loop goes round
        // again.
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            uint64_t tag = events[i].data.u64;
            if (tag == kListenTag) {
                Accept(d);
            } else if (tag == kShellWatchTag) {
                TakeInHostFileChanges(d);
            } else if (tag == kWakeTag) {
                uint64_t value;
                // Reading resets the eventfd's counter; left unread, it would stay readable and
                // the loop could not sleep. The value itself does not matter.
                if (::read(d.wakeFd, &value, sizeof value) < 0) {}
            } else if (tag & kPidfdTag) {
                // The pid in the tag is not read back; any ending makes the device look through
                // its programs.
                PollExitedPrograms(d);
            } else {
                auto* c = reinterpret_cast<Connection*>(tag);
                // An earlier event of the same batch may have dropped this client. Its object
                // still exists because removal waits until the batch is done.
                if (c->dead) continue;
                if (events[i].events & EPOLLOUT) {
                    if (!FlushOutput(d, *c)) c->doomed = "write failed";
                }
                // A hang-up or socket error is also sent to ReadInput, where the read finds the
                // end or the error and drops the client.
                if (!c->dead && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) ReadInput(d, *c);
            }
        }
        RemoveDeadConnections(d);
    }
}

// Makes the root usable and derives the device's paths from it. A missing or empty folder becomes
// a new device; one that already has .device is opened again.
bool PrepareRoot(Device& d, std::string& error)
{
    std::error_code ec;
    std::filesystem::path root(d.options.root);
    if (std::filesystem::exists(root, ec) && !std::filesystem::is_directory(root, ec)) {
        error = d.options.root + " is not a folder";
        return false;
    }
    // Refuse a folder with files that is not a device: it may be anything.
    if (std::filesystem::exists(root, ec) && !std::filesystem::is_empty(root, ec) &&
        !std::filesystem::exists(root / ".device", ec)) {
        error = d.options.root + " is not empty and is not a device root";
        return false;
    }
    // The marker folder comes first, so a root whose setup stopped halfway is still recognised as
    // a device at the next start.
    std::filesystem::create_directories(root / ".device", ec);
    for (const char* folder : {"Windows", "Windows/StartUp", "Program Files", "My Documents",
                               "My Documents/My Pictures", "Storage Card", "Temp"}) {
        std::filesystem::create_directories(root / folder, ec);
    }
    if (ec) {
        error = "cannot create the device folders in " + d.options.root + ": " + ec.message();
        return false;
    }
    // canonical needs an existing path, so this comes after the folders are made. The paths below
    // build on the resolved root, and until logPath is set Log writes nothing.
    d.options.root = std::filesystem::canonical(root, ec).string();
    d.deviceDir = d.options.root + "/.device";
    d.socketPath = d.deviceDir + "/socket";
    d.logPath = d.deviceDir + "/device.log";
    return true;
}

// Opens the parts in the order they depend on each other and stops at the first failure, leaving
// what is already open to the caller, who must run ShutDevice either way.
bool StartDevice(Device& d, std::string& error)
{
    signal(SIGPIPE, SIG_IGN);
    if (!PrepareRoot(d, error)) return false;
    if (!OpenClock(d, error)) return false;
    if (!OpenScreen(d, error)) return false;
    if (!OpenRegistry(d, error)) return false;
    if (!OpenFileStore(d, error)) return false;
    if (!OpenInput(d, error)) return false;
    PublishStateDefaults(d);
    PublishPhoneDefaults(d);
    if (!OpenPower(d, error)) return false;
    if (!OpenSchedule(d, error)) return false;
    if (!OpenShellWatch(d, error)) return false;
    if (!OpenSensors(d, error)) return false;
    if (d.options.install && !InstallSuite(d, error)) return false;
    d.epollFd = epoll_create1(EPOLL_CLOEXEC);
    d.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!OpenSocket(d, error)) return false;
    // One epoll_event serves the three registrations: epoll_ctl copies it, so just the tag changes
    // between the calls.
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenTag;
    epoll_ctl(d.epollFd, EPOLL_CTL_ADD, d.listenFd, &ev);
    ev.data.u64 = kWakeTag;
    epoll_ctl(d.epollFd, EPOLL_CTL_ADD, d.wakeFd, &ev);
    ev.data.u64 = kShellWatchTag;
    epoll_ctl(d.epollFd, EPOLL_CTL_ADD, ShellWatchFd(d), &ev);
    Log(d, "device started: root %s, profile %s, %s clock", d.options.root.c_str(), d.options.profile.c_str(),
        d.options.manualClock ? "manual" : "real");
    // Startup programs are launched last, when the socket already listens. Those that connect
    // before Loop runs wait in the listen queue.
    if (d.options.runStartup) RunStartupList(d);
    return true;
}

// Also runs after a failed start, so a part that was never opened must be tolerated; descriptors
// still at -1 are skipped. Programs are ended before the services they use are closed.
void ShutDevice(Device& d)
{
    TerminateAll(d);
    for (auto& c : d.connections) {
        if (c->fd >= 0) ::close(c->fd);
    }
    d.connections.clear();
    ClosePower(d);
    CloseShellWatch(d);
    CloseInput(d);
    CloseRegistry(d);
    CloseScreen(d);
    CloseClock(d);
    if (d.listenFd >= 0) {
        ::close(d.listenFd);
        ::unlink(d.socketPath.c_str());
    }
    if (d.epollFd >= 0) ::close(d.epollFd);
    if (d.wakeFd >= 0) ::close(d.wakeFd);
    Log(d, "device stopped");
}

}  // namespace

// The first message of a client. A control client learns just the root; a program gets a process
// record, a main thread and the whole description of the device it runs on.
void Handle(Device& d, Connection& c, uint32_t seq, const proto::Hello& hello)
{
    c.kind = hello.clientKind;
    c.helloDone = true;
    proto::Hello::Reply reply;
    reply.root = d.options.root;
    if (c.kind == proto::ClientKind::Control) {
        Reply(d, c, seq, reply);
        return;
    }
    Process* p = nullptr;
    if (!hello.launchToken.empty()) {
        for (auto& [pid, proc] : d.processes) {
            // A program launched by the device already has a record waiting under its token.
            // Requiring it to be neither started nor exited means a token is good for one hello.
            if (!proc.started && !proc.exited && proc.launchToken == hello.launchToken) {
                p = &proc;
                break;
            }
        }
    }
    if (p == nullptr) {
        // A program started outside the device (a test, a debugger run).
        uint32_t pid = d.nextPid;
        // Ids advance in steps of 4, as NewThread does for threads: after 8 comes 12.
        d.nextPid += 4;
        p = &d.processes[pid];
        p->pid = pid;
        p->hostPid = static_cast<int>(hello.hostPid);
        p->hostExePath = hello.hostExePath;
        p->exePath = DevicePathOfHost(d, hello.hostExePath);
        p->commandLine = hello.commandLine;
        p->object = NewObject(d, ObjectType::Process);
        d.objects[p->object].pid = pid;
    }
    p->started = true;
    p->connection = &c;
    c.pid = p->pid;
    Thread& t = NewThread(d, p->pid);
    // The main thread is made here, so the program learns its id from this reply; further threads
    // announce themselves with ThreadHello.
    p->mainTid = t.tid;

    reply.pid = p->pid;
    reply.mainTid = t.tid;
    reply.exePath = p->exePath;
    reply.commandLine = p->commandLine;
    reply.clockFile = d.deviceDir + "/clock";
    reply.framebufferFile = d.screen ? d.screen->path : std::string();
    const DeviceProfile& profile = ProfileNamed(d.options.profile);
    reply.profile = profile.name;
    // With a screen open, the size follows the rotation: a 480 by 640 panel turned by 90 degrees
    // is given as 640 by 480.
    reply.screenWidth = static_cast<uint32_t>(d.screen ? ScreenWidth(d) : profile.width);
    reply.screenHeight = static_cast<uint32_t>(d.screen ? ScreenHeight(d) : profile.height);
    reply.dpi = static_cast<uint32_t>(profile.dpi);
    reply.systemLocale = profile.systemLocale;
    reply.userLocale = profile.userLocale;
    TIME_ZONE_INFORMATION zone = TimeZoneOf(profile);
    reply.tzBias = zone.Bias;
    reply.tzStandardBias = zone.StandardBias;
    reply.tzDaylightBias = zone.DaylightBias;
    reply.tzStandardName = zone.StandardName;
    reply.tzDaylightName = zone.DaylightName;
    // Flattens a SYSTEMTIME into eight words in its memory order, with the weekday before the day.
    // A change on the last Sunday of October at 3:00 is {0, 10, 0, 5, 3, 0, 0, 0}: year 0 marks a
    // yearly rule and day 5 the last such weekday.
    auto words = [](const SYSTEMTIME& t) {
        return std::vector<uint16_t>{t.wYear, t.wMonth,  t.wDayOfWeek, t.wDay,
                                     t.wHour, t.wMinute, t.wSecond,    t.wMilliseconds};
    };
    reply.tzStandardDate = words(zone.StandardDate);
    reply.tzDaylightDate = words(zone.DaylightDate);
    reply.emergencyNumbers = profile.emergencyNumbers;
    reply.missingLibraries = profile.missingLibraries;
    // Without a wheel its library is listed as missing, so the program can find out that the phone
    // lacks one.
    if (!profile.navWheel) reply.missingLibraries.push_back(u"HTCAPI.dll");
    reply.memoryTotal = profile.memoryTotal;
    reply.memoryAvailable = profile.memoryAvailable;
    Reply(d, c, seq, reply);
    Log(d, "process %u started: %s", p->pid, Utf8FromWide(p->exePath).c_str());
}

proto::ThreadHello::Reply Handle(Device& d, Process& p, const proto::ThreadHello&)
{
    proto::ThreadHello::Reply reply;
    reply.tid = NewThread(d, p.pid).tid;
    return reply;
}

void Handle(Device& d, Process& p, uint32_t, proto::ThreadExit& m)
{
    auto it = d.threads.find(m.tid);
    // A thread can be ended only by its own process; an unknown or foreign id is ignored.
    if (it == d.threads.end() || it->second.pid != p.pid) return;
    // Copied out because the erase below destroys the thread entry that holds it.
    uint32_t object = it->second.object;
    d.threads.erase(it);
    if (Object* o = &d.objects[object]) {
        // Set before the signal, so whoever wakes on the thread's end finds the exit code in
        // place. The thread's own reference goes last.
        o->exitCode = m.exitCode;
        SignalObject(d, object);
        ReleaseObject(d, object);
    }
}

// The program reports that one of its threads is about to wait. The deadline and the sequence
// number it had seen are kept with the state; the message has no reply.
void Handle(Device& d, Process& p, uint32_t, proto::Block& m)
{
    Thread* t = FindThread(d, m.tid);
    if (t == nullptr || t->pid != p.pid) return;
    t->state = ThreadState::Blocked;
    t->deadline = m.deadline;
    t->blockedSeq = m.seenSeq;
}

void Handle(Device& d, Process& p, uint32_t, proto::Unblock& m)
{
    Thread* t = FindThread(d, m.tid);
    // Only a blocked thread is set running. Other states stay, so an Unblock that comes late
    // cannot overwrite them.
    if (t != nullptr && t->pid == p.pid && t->state == ThreadState::Blocked) t->state = ThreadState::Running;
}

// Queues a frame and tries to send it at once. Failures only mark the client as doomed: the caller
// may be in the middle of a request that uses the connection, so the drop is left to
// RemoveDeadConnections.
void SendFrame(Device& d, Connection& c, std::vector<uint8_t> frame)
{
    if (c.dead || c.doomed != nullptr) return;
    c.outputBytes += frame.size();
    c.output.push_back(std::move(frame));
    // The limit counts unsent bytes including this frame. With a limit of 1000 and 900 waiting, a
    // frame of 100 passes and one of 101 dooms the client.
    if (c.outputBytes > d.options.maxPendingOutput) {
        c.doomed = "client does not read its deliveries";
        return;
    }
    // With more than one frame queued, an earlier one is already waiting for EPOLLOUT, and this
    // one follows it in order when the socket has room.
    if (c.output.size() == 1 && !FlushOutput(d, c)) c.doomed = "write failed";
}

// Opens, appends and closes for each line, so no file stays open between calls. Text beyond 1023
// bytes is cut, and lines written before the clock exists carry the time 0.
void Log(Device& d, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    FILE* f = d.logPath.empty() ? nullptr : std::fopen(d.logPath.c_str(), "a");
    if (f != nullptr) {
        std::fprintf(f, "[%10lld] %s\n", static_cast<long long>(d.clock ? Now(d) : 0), line);
        std::fclose(f);
    }
}

Process* FindProcess(Device& d, uint32_t pid)
{
    auto it = d.processes.find(pid);
    return it == d.processes.end() ? nullptr : &it->second;
}

Thread& NewThread(Device& d, uint32_t pid)
{
    Thread& t = d.threads[d.nextTid];
    t.tid = d.nextTid;
    t.pid = pid;
    t.object = NewObject(d, ObjectType::Thread);
    d.objects[t.object].tid = t.tid;
    d.nextTid += 4;
    return t;
}

Thread* FindThread(Device& d, uint32_t tid)
{
    auto it = d.threads.find(tid);
    return it == d.threads.end() ? nullptr : &it->second;
}

// For messages and logs: \Windows\a.exe gives a.exe. An unknown pid, 0 included, is taken as the
// device itself.
std::string ProcessName(Device& d, uint32_t pid)
{
    Process* p = FindProcess(d, pid);
    if (p == nullptr) return "device";
    std::string path = Utf8FromWide(p->exePath);
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts a client off but leaves its object in the list. A null why is an ordinary hang-up; a reason
// is logged and, for a program the device launched, also ends its host process.
void DropConnection(Device& d, Connection& c, const char* why)
{
    if (c.dead) return;
    // Set before anything else, so a nested call returns at once and SendFrame refuses frames for
    // this client while its process is being wound up.
    c.dead = true;
    if (why != nullptr)
        Log(d, "dropping %s %u: %s", c.kind == proto::ClientKind::Control ? "control client" : "process", c.pid, why);
    epoll_ctl(d.epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    c.fd = -1;
    // Pending controls point at the connection, which is freed soon after; one left behind would
    // be answered through a dangling pointer.
    std::erase_if(d.pendingControls, [&](const PendingControl& pc) { return pc.connection == &c; });
    // Control clients and those that never said hello have no process record to wind up.
    if (c.kind != proto::ClientKind::Program || !c.helloDone) return;
    Process* p = FindProcess(d, c.pid);
    if (p == nullptr) return;
    // Cleared before the exit handling, so nothing there can send through the closed connection.
    p->connection = nullptr;
    // A program dropped for misbehaving cannot go on without its device.
    if (why != nullptr && p->hostPid > 0 && !p->launchToken.empty()) ::kill(p->hostPid, SIGKILL);
    OnProgramHostExit(d, *p);
}

void WatchPidfd(Device& d, Process& p)
{
    // A negative pidfd means there is no descriptor to watch, and the call does nothing.
    if (p.pidfd < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kPidfdTag | p.pid;
    epoll_ctl(d.epollFd, EPOLL_CTL_ADD, p.pidfd, &ev);
}

// Must give the path PrepareRoot sets up, so a client and the device meet at one socket however
// the root is spelled. weakly_canonical also works before the root exists; if it fails, the root
// is used as given.
std::string DeviceSocketPath(const std::string& root)
{
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(root, ec);
    return (ec ? std::filesystem::path(root) : canonical).string() + "/.device/socket";
}

int RunDevice(const DeviceOptions& options, void (*ready)(void*), void* context)
{
    Device d;
    d.options = options;
    std::string error;
    if (!StartDevice(d, error)) {
        std::fprintf(stderr, "kelvo-device: %s\n", error.c_str());
        ShutDevice(d);
        return 1;
    }
    // Called when the socket is listening, so a client that ready sets going can connect at once,
    // though it is served only when Loop runs.
    if (ready != nullptr) ready(context);
    Loop(d);
    ShutDevice(d);
    return 0;
}

struct TestDevice::Impl {
    Device device;
    std::thread thread;
};

TestDevice::TestDevice(DeviceOptions options) : impl_(std::make_unique<Impl>())
{
    impl_->device.options = std::move(options);
    std::string error;
    // Started on the caller's thread, so the result and the resolved root are known when the
    // constructor returns; only the loop moves to the new thread.
    ok_ = StartDevice(impl_->device, error);
    root_ = impl_->device.options.root;
    if (!ok_) {
        std::fprintf(stderr, "test device: %s\n", error.c_str());
        ShutDevice(impl_->device);
        return;
    }
    impl_->thread = std::thread([this] { Loop(impl_->device); });
}

TestDevice::~TestDevice() { Stop(); }

std::string TestDevice::socketPath() const { return impl_->device.socketPath; }

void TestDevice::Stop()
{
    // After a failed start or an earlier Stop there is no thread to join, so the destructor can
    // call this a second time without effect.
    if (!impl_ || !impl_->thread.joinable()) return;
    impl_->device.stopping = true;
    uint64_t one = 1;
    // The flag alone would not be seen while the loop sleeps in epoll_wait. The write makes wakeFd
    // readable; an eventfd takes exactly eight bytes.
    if (::write(impl_->device.wakeFd, &one, sizeof one) < 0) {}
    // The loop uses the device until it returns, so the thread is joined before the parts are
    // shut.
    impl_->thread.join();
    ShutDevice(impl_->device);
}

struct DirectDevice::Impl {
    Device device;
};

DirectDevice::DirectDevice(const std::string& root) : impl_(std::make_unique<Impl>())
{
    DeviceOptions& options = impl_->device.options;
    options.root = root;
    // With a manual clock, no suite, no startup programs and no thread of its own, this device
    // does work only inside Feed, on the caller's thread.
    options.manualClock = true;
    options.install = false;
    options.runStartup = false;
    options.controlCommands = false;
    std::string error;
    ok_ = StartDevice(impl_->device, error);
    if (!ok_) std::fprintf(stderr, "direct device: %s\n", error.c_str());
    // Thousands of short clients would fill the log with their comings and goings.
    impl_->device.logPath.clear();
}

DirectDevice::~DirectDevice() { ShutDevice(impl_->device); }

// Plays one short-lived client whose whole input is data. The bytes go straight into the input
// buffer, while replies go to a real socket pair whose other end stays open until the end, so
// sends have a peer.
void DirectDevice::Feed(const uint8_t* data, size_t size)
{
    if (!ok_) return;
    Device& d = impl_->device;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return;
    auto owned = std::make_unique<Connection>();
    Connection& c = *owned;
    c.fd = fds[0];
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = reinterpret_cast<uint64_t>(&c);
    // Registered though no loop waits on it, because FlushOutput changes this entry whenever it
    // has sent or must wait.
    epoll_ctl(d.epollFd, EPOLL_CTL_ADD, c.fd, &ev);
    d.connections.push_back(std::move(owned));
    c.input.assign(data, data + size);
    HandleInput(d, c);
    // The client hangs up, unless the device dropped it already; then what
    // fell due meanwhile runs.
    if (!c.dead && c.doomed == nullptr) DropConnection(d, c, nullptr);
    // Frees the connection, so c must not be used below this call.
    RemoveDeadConnections(d);
    RunDueWork(d);
    ProgressPendingControls(d);
    ::close(fds[1]);
}

}  // namespace dev
