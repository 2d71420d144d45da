// Processes: a device path names a real executable in the device's file
// system, started with a command line and a launch token that it presents
// when it connects. The device notices a program's end through its socket
// and its pidfd, cleans up everything it owned and signals its process
// object with the exit code.
#include "device/server/requests.h"
#include "device/server/input.h"
#include "device/server/output.h"
#include "device/server/profile.h"
#include "device/server/telephony.h"
#include "platform/error.h"
#include "platform/path.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs as host processes, keeps a record of each in d.processes, and turns their end
// into an exit code on a signalled process object. LaunchProgram completes the path and Spawn does
// the host work. An end shows up either as a lost connection, handled in OnProgramHostExit, or as
// a finished child, handled in Reap; ProcessEnded does the final step and acts once per process.
// An exit code announced by the program or chosen by its terminator takes precedence over the
// host's wait status. Device pids come from d.nextPid and are separate from host pids.
extern char** environ;

namespace dev {

void WatchPidfd(Device& d, Process& p);

namespace {

// A token is 32 hex digits, 128 bits. The remainder by 16 favours no digit, because
// std::random_device covers the full unsigned range, whose size is a multiple of 16.
std::string NewLaunchToken()
{
    static std::random_device random;
    static const char* digits = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += digits[random() % 16];
    return token;
}

// Copies the device's environment without the two variables set here. An inherited value would
// otherwise leave two entries of one name, and a lookup in the child could find the stale one.
std::vector<std::string> ChildEnvironment(Device& d, const std::string& token)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "KELVO_DEVICE_SOCKET=", 20) == 0 || std::strncmp(*e, "KELVO_LAUNCH_TOKEN=", 19) == 0)
            continue;
        env.emplace_back(*e);
    }
    env.push_back("KELVO_DEVICE_SOCKET=" + d.socketPath);
    env.push_back("KELVO_LAUNCH_TOKEN=" + token);
    return env;
}

// Gives -1 both when the build headers lack the call and when the kernel refuses it; callers take
// a negative value as no descriptor.
int OpenPidfd(int pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Call this only after waitpid has returned the child's host pid, with the status from that same
// call.
void Reap(Device& d, Process& p, int status)
{
    // A code set by the ExitProcess or TerminateProcess handler stays. The host status cannot
    // carry it in full: WEXITSTATUS keeps 8 bits, so 259 would come back as 3.
    if (!p.exitCodeSet) {
        if (WIFEXITED(status)) {
            p.exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
        } else {
            // Death by a signal puts the signal number in the low bits: SIGSEGV, 11, gives
            // 0xC000000B.
            p.exitCode = 0xC0000000u | static_cast<uint32_t>(WTERMSIG(status));
        }
        p.exitCodeSet = true;
    }
    if (p.pidfd >= 0) {
        // The descriptor has to leave the epoll set while it is still open, since epoll_ctl fails
        // on a closed one.
        epoll_ctl(d.epollFd, EPOLL_CTL_DEL, p.pidfd, nullptr);
        ::close(p.pidfd);
        p.pidfd = -1;
    }
    // The host may reuse the pid once the child is reaped, so it must not be waited for or
    // signalled again. With 0 here, OnProgramHostExit skips both of its waits and goes on to
    // ProcessEnded.
    p.hostPid = 0;
    if (p.connection != nullptr) {
        DropConnection(d, *p.connection, nullptr);
    } else {
        ProcessEnded(d, p, "exited");
    }
}

// "23#\"\Program Files\x.exe\" -arg" or "23#\Windows\y.exe": the shortcut
// files of the start-up folder.
bool ParseShortcut(const std::string& text, std::u16string& exe, std::u16string& args)
{
    size_t hash = text.find('#');
    // The number before the # is dropped unchecked; a text without # is taken whole.
    std::string rest = hash == std::string::npos ? text : text.substr(hash + 1);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
    if (rest.empty()) return false;
    std::string path, arguments;
    if (rest[0] == '"') {
        // The quotes allow spaces in the path: the first example above gives \Program Files\x.exe
        // and the arguments -arg. Without quotes the path ends at the first space.
        size_t close = rest.find('"', 1);
        if (close == std::string::npos) return false;
        path = rest.substr(1, close - 1);
        arguments = rest.substr(close + 1);
    } else {
        size_t space = rest.find(' ');
        path = rest.substr(0, space);
        arguments = space == std::string::npos ? std::string() : rest.substr(space + 1);
    }
    while (!arguments.empty() && arguments[0] == ' ') arguments.erase(0, 1);
    exe = WideFromUtf8(path);
    args = WideFromUtf8(arguments);
    return true;
}

// Checks the file first so that the caller gets a specific platform error, then starts it and
// creates its record. On failure pidOut is untouched and d.processes gains no entry.
uint32_t Spawn(Device& d, const std::u16string& exePath, const std::u16string& commandLine, uint32_t parentPid,
               uint32_t& pidOut)
{
    std::string host = HostPathOf(d.options.root, exePath);
    struct stat st {};
    if (host.empty()) return ERROR_BAD_PATHNAME;
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    if (::access(host.c_str(), X_OK) != 0) return ERROR_ACCESS_DENIED;

    std::string token = NewLaunchToken();
    std::vector<std::string> env = ChildEnvironment(d, token);
    std::vector<char*> envp;
    // These pointers lead into the strings of env, which must stay alive and unchanged until
    // posix_spawn returns.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = host;
    // The program gets just its host path as an argument; the device command line is kept unsplit
    // in the process record.
    char* argv[] = {arg0.data(), nullptr};

    uint32_t pid = d.nextPid;
    d.nextPid += 4;
    std::string name = Utf8FromWide(exePath);
    // Without a backslash, npos plus 1 wraps to 0 and the whole name is kept. For
    // \Windows\cprog.exe as process 8 the log is logs/cprog.exe.8.log.
    name = name.substr(name.find_last_of('\\') + 1);
    std::string logFile = d.deviceDir + "/logs/" + name + "." + std::to_string(pid) + ".log";
    std::error_code ec;
    // Opening the log in the child can create the file but not its folder.
    std::filesystem::create_directories(d.deviceDir + "/logs", ec);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The actions run in the order they are added, so descriptor 1 must already be the log when 2
    // becomes a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Programs start with default signal handling whatever the device blocks.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE needs this reset besides the empty
    // mask.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child lead a process group of its own, so a Ctrl+C in the device's
    // terminal does not reach it.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t hostPid = 0;
    int rc = posix_spawn(&hostPid, host.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        Log(d, "cannot start %s: %s", host.c_str(), std::strerror(rc));
        return rc == ENOEXEC ? ERROR_BAD_PATHNAME : ERROR_FILE_NOT_FOUND;
    }

    Process& p = d.processes[pid];
    p.pid = pid;
    p.parentPid = parentPid;
    p.hostPid = hostPid;
    p.hostExePath = host;
    p.exePath = DevicePathOf(d.options.root, host);
    p.commandLine = commandLine;
    p.launchToken = token;
    p.object = NewObject(d, ObjectType::Process);
    // The pid in the object lets the TerminateProcess handler get from a handle back to the
    // process.
    d.objects[p.object].pid = pid;
    p.pidfd = OpenPidfd(hostPid);
    WatchPidfd(d, p);
    pidOut = pid;
    Log(d, "launched %s (process %u, host %d) with \"%s\"", name.c_str(), pid, hostPid,
        Utf8FromWide(commandLine).c_str());
    return 0;
}

}  // namespace

uint32_t LaunchProgram(Device& d, const std::u16string& exePath, const std::u16string& commandLine, uint32_t parentPid,
                       uint32_t& pidOut)
{
    // A program named without a folder is one of the phone's own, in \Windows.
    const std::u16string path = exePath.find(u'\\') == std::u16string::npos ? u"\\Windows\\" + exePath : exePath;
    const uint32_t error = Spawn(d, path, commandLine, parentPid, pidOut);
    // A parentPid of 0 stands for a start by the device itself.
    const std::string who = parentPid != 0 ? ProcessName(d, parentPid) : "device";
    const std::string line = Utf8FromWide(path) + " \"" + Utf8FromWide(commandLine) + "\"";
    if (error == 0) AddTraceNote(d, who, "start " + line);
    else AddTraceNote(d, who, Formatted("failed start %s: error %u", line.c_str(), error));
    return error;
}

void OnProgramHostExit(Device& d, Process& p)
{
    // The program's connection is gone: what it owned goes with it now; the
    // process object is signalled once the host process is reaped.
    DestroyWindowsOf(d, p.pid);
    FailSendsOf(d, p.pid);
    CancelWaitsOf(d, p.pid);
    RemoveWatchesOf(d, p.pid);
    ForgetInputOf(d, p.pid);
    CloseFilesOf(d, p.pid);
    ForgetShellWatchesOf(d, p.pid);
    for (auto it = d.threads.begin(); it != d.threads.end();) {
        if (it->second.pid == p.pid) {
            // The object number is copied out first, because erase destroys the thread's record.
            uint32_t object = it->second.object;
            it = d.threads.erase(it);
            SignalObject(d, object);
            ReleaseObject(d, object);
        } else {
            ++it;
        }
    }
    // With a pidfd there is no need to block: one look takes a program that has already ended, and
    // otherwise its object stays unsignalled until the pidfd reports.
    if (p.hostPid > 0 && p.pidfd >= 0) {
        int status = 0;
        if (::waitpid(p.hostPid, &status, WNOHANG) == p.hostPid) Reap(d, p, status);
        return;  // the pidfd reports the end later
    }
    // waitpid works only for the device's own children. Spawn gives its processes a token, so an
    // empty one marks a process it did not start. The wait blocks the caller for at most 200 times
    // 5 ms, one second.
    if (p.hostPid > 0 && p.launchToken.size() > 0) {
        int status = 0;
        // No pidfd on this kernel: wait a little for the end, then record it.
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(p.hostPid, &status, WNOHANG) == p.hostPid) {
                Reap(d, p, status);
                return;
            }
            ::usleep(5000);
        }
    }
    ProcessEnded(d, p, "disconnected");
}

void ProcessEnded(Device& d, Process& p, const char* why)
{
    // An end can be noticed by more than one route, but the handles are closed and the object
    // signalled once.
    if (p.exited) return;
    CloseHandlesOf(d, p);
    CloseKeysOf(d, p);
    ForgetTelephonyOf(d, p.pid);
    p.exited = true;
    if (!p.exitCodeSet) p.exitCode = 0;
    Object& o = d.objects[p.object];
    // The code goes into the object before the signal, so that a waiter woken by it finds the
    // final value.
    o.exitCode = p.exitCode;
    SignalObject(d, p.object);
    Log(d, "process %u (%s) ended: %s, exit code %u", p.pid, ProcessName(d, p.pid).c_str(), why, p.exitCode);
}

void PollExitedPrograms(Device& d)
{
    for (auto& [pid, p] : d.processes) {
        if (p.exited || p.hostPid <= 0 || p.launchToken.empty()) continue;
        int status = 0;
        // WNOHANG makes waitpid return 0 for a child that still runs, so the poll does not block.
        if (::waitpid(p.hostPid, &status, WNOHANG) == p.hostPid) Reap(d, p, status);
    }
}

// Sends SIGTERM, gives the children one second together, 100 rounds of 10 ms, then kills the rest.
// It collects them itself rather than through Reap, so no exit code is recorded and no process
// object signalled.
void TerminateAll(Device& d)
{
    std::vector<int> alive;
    for (auto& [pid, p] : d.processes) {
        if (!p.exited && p.hostPid > 0 && !p.launchToken.empty()) {
            ::kill(p.hostPid, SIGTERM);
            alive.push_back(p.hostPid);
        }
    }
    for (int i = 0; i < 100 && !alive.empty(); ++i) {
        // A collected child leaves the list at once, because its pid must not be waited for or
        // killed again.
        std::erase_if(alive, [](int hostPid) {
            int status = 0;
            return ::waitpid(hostPid, &status, WNOHANG) == hostPid;
        });
        if (!alive.empty()) ::usleep(10000);
    }
    for (int hostPid : alive) {
        ::kill(hostPid, SIGKILL);
        int status = 0;
        ::waitpid(hostPid, &status, 0);
    }
    for (auto& [pid, p] : d.processes) {
        if (p.pidfd >= 0) ::close(p.pidfd);
        p.pidfd = -1;
        p.hostPid = 0;
    }
}

void RunStartupList(Device& d)
{
    uint32_t pid = 0;
    if (!HostPathOf(d.options.root, u"\\Windows\\shell.exe").empty() &&
        std::filesystem::exists(HostPathOf(d.options.root, u"\\Windows\\shell.exe"))) {
        LaunchProgram(d, u"\\Windows\\shell.exe", ProfileNamed(d.options.profile).homeScreen ? u"-manila" : u"", 0,
                      pid);
    }
    // The phone program runs from boot, like the shell.
    if (std::filesystem::exists(HostPathOf(d.options.root, u"\\Windows\\cprog.exe")))
        LaunchProgram(d, u"\\Windows\\cprog.exe", u"", 0, pid);
    std::string folder = HostPathOf(d.options.root, u"\\Windows\\StartUp");
    std::vector<std::string> shortcuts;
    std::error_code ec;
    // With an error code a missing folder gives an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".lnk") == 0)
            shortcuts.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting without regard to case makes the start order
    // repeatable.
    std::sort(shortcuts.begin(), shortcuts.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    for (const std::string& file : shortcuts) {
        FILE* f = std::fopen(file.c_str(), "rb");
        if (f == nullptr) continue;
        char text[1024] = {};
        size_t n = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        std::u16string exe, args;
        if (ParseShortcut(std::string(text, n), exe, args)) {
            uint32_t error = LaunchProgram(d, exe, args, 0, pid);
            if (error != 0) Log(d, "start-up entry %s failed: %u", file.c_str(), error);
        }
    }
}

proto::CreateProcess::Reply Handle(Device& d, Process& p, const proto::CreateProcess& m)
{
    proto::CreateProcess::Reply reply;
    uint32_t pid = 0;
    reply.error = LaunchProgram(d, m.exePath, m.commandLine, p.pid, pid);
    if (reply.error == 0) {
        Process& child = d.processes[pid];
        reply.pid = pid;
        reply.processHandle = AddHandle(d, p, child.object);
    }
    return reply;
}

proto::TerminateProcess::Reply Handle(Device& d, Process& p, const proto::TerminateProcess& m)
{
    proto::TerminateProcess::Reply reply;
    Object* o = ObjectOfHandle(d, p, m.handle);
    Process* target = o != nullptr && o->type == ObjectType::Process ? FindProcess(d, o->pid) : nullptr;
    if (target == nullptr) {
        reply.error = ERROR_INVALID_HANDLE;
    } else if (target->exited) {
        reply.error = ERROR_ACCESS_DENIED;
    } else if (target->hostPid <= 0 || target->launchToken.empty()) {
        reply.error = ERROR_ACCESS_DENIED;
    } else {
        // The code is set before the kill so that Reap keeps it; otherwise SIGKILL would show as
        // 0xC0000009. The target counts as exited only once its end is noticed.
        target->exitCode = m.exitCode;
        target->exitCodeSet = true;
        ::kill(target->hostPid, SIGKILL);
        Log(d, "process %u terminated by %u", target->pid, p.pid);
    }
    return reply;
}

proto::OpenProcess::Reply Handle(Device& d, Process& p, const proto::OpenProcess& m)
{
    proto::OpenProcess::Reply reply;
    Process* target = FindProcess(d, m.pid);
    // The record of an ended process can still be in d.processes, so finding it is not enough.
    if (target == nullptr || target->exited) {
        reply.error = ERROR_INVALID_PARAMETER;
        return reply;
    }
    reply.handle = AddHandle(d, p, target->object);
    return reply;
}

proto::Snapshot::Reply Handle(Device& d, Process&, const proto::Snapshot&)
{
    proto::Snapshot::Reply reply;
    for (auto& [pid, proc] : d.processes) {
        if (proc.exited) continue;
        proto::ProcessEntry e;
        e.pid = pid;
        e.parentPid = proc.parentPid;
        e.exePath = proc.exePath;
        size_t slash = proc.exePath.find_last_of(u'\\');
        e.exeName = slash == std::u16string::npos ? proc.exePath : proc.exePath.substr(slash + 1);
        e.commandLine = proc.commandLine;
        e.hostPid = static_cast<uint32_t>(proc.hostPid);
        for (auto& [tid, t] : d.threads)
            if (t.pid == pid) e.threads++;
        reply.processes.push_back(std::move(e));
    }
    return reply;
}

// Only notes the code. The program is still running, and its object is signalled later, when its
// end is noticed.
void Handle(Device&, Process& p, uint32_t, proto::ExitProcess& m)
{
    p.exitCode = m.exitCode;
    p.exitCodeSet = true;
}

}  // namespace dev
