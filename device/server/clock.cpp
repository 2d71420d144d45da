// The device clock: the programs' only time source, real or manual. On a
// manual clock `clock advance` moves time deadline by deadline: it waits
// until every program is idle, moves to the earliest deadline of any thread
// or device timer, lets what fell due run, and repeats up to the target.
#include "device/server/schedule.h"
#include "device/server/requests.h"
#include "platform/clock_page.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace dev {

namespace {

int64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// 1601-01-01 to 1970-01-01 in milliseconds.
constexpr int64_t kEpochDeltaMs = 11644473600000LL;
// A manual clock starts on a fixed day so that runs repeat: 2026-01-05 09:00 UTC.
constexpr int64_t kManualStartUnixMs = 1767603600000LL;

int64_t HostUtcMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + kEpochDeltaMs;
}

void SetTick(Device& d, int64_t tick)
{
    if (tick > d.clock->manualTick.load()) d.clock->manualTick.store(tick, std::memory_order_release);
}

// The earliest moment anything on the device waits for.
int64_t EarliestDeadline(Device& d)
{
    int64_t earliest = proto::kNoDeadline;
    auto consider = [&](int64_t t) {
        if (t != proto::kNoDeadline && (earliest == proto::kNoDeadline || t < earliest)) earliest = t;
    };
    for (auto& [tid, t] : d.threads) {
        if (t.state == ThreadState::Blocked) consider(t.deadline);
    }
    consider(EarliestWaitDeadline(d));
    for (auto& [id, timer] : d.timers) consider(timer.due);
    return earliest;
}

// Fires device timers, time-outs and thread deadlines that are due now.
// Returns true when anything was due.
bool RunDue(Device& d)
{
    int64_t now = Now(d);
    bool any = false;
    for (;;) {
        auto due = d.timers.end();
        for (auto it = d.timers.begin(); it != d.timers.end(); ++it) {
            if (it->second.due <= now && (due == d.timers.end() || it->second.due < due->second.due)) due = it;
        }
        if (due == d.timers.end()) break;
        auto run = std::move(due->second.run);
        d.timers.erase(due);
        run(d);
        any = true;
    }
    if (EarliestWaitDeadline(d) != proto::kNoDeadline && EarliestWaitDeadline(d) <= now) {
        ExpireWaits(d);
        any = true;
    }
    for (auto& [tid, t] : d.threads) {
        if (t.state == ThreadState::Blocked && t.deadline != proto::kNoDeadline && t.deadline <= now) any = true;
    }
    if (d.options.manualClock) WakeDueThreads(d);
    return any;
}

// A command that acts at moments of device time. On a manual clock it runs
// whenever every program is idle, and once what it did has run too, the
// clock moves deadline by deadline toward its next moment; on a real clock
// a device timer wakes it. True once it is done: it then waits for idle
// like `idle` before it answers.
bool RunSteps(Device& d, PendingControl& pending)
{
    for (;;) {
        if (d.options.manualClock && !EverythingIdle(d)) return false;
        int64_t moment = pending.steps(d);
        if (moment == proto::kNoDeadline) {
            if (pending.wakeTimer != 0) CancelTimer(d, pending.wakeTimer);
            pending.what = PendingControl::What::Idle;
            return true;
        }
        if (!d.options.manualClock) {
            if (pending.wakeTimer == 0 || moment != pending.target) {
                if (pending.wakeTimer != 0) CancelTimer(d, pending.wakeTimer);
                pending.wakeTimer = AddTimer(d, moment, [](Device&) {});
                pending.target = moment;
            }
            return false;
        }
        if (!EverythingIdle(d)) return false;
        int64_t next = EarliestDeadline(d);
        if (next != proto::kNoDeadline && next < moment) {
            SetTick(d, next);
            if (RunDue(d)) continue;
        }
        SetTick(d, moment);
        RunDue(d);
    }
}

}  // namespace

bool OpenClock(Device& d, std::string& error)
{
    std::string path = d.deviceDir + "/clock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0) {
        error = "cannot create the clock page " + path;
        if (fd >= 0) ::close(fd);
        return false;
    }
    void* memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) {
        error = "cannot map the clock page";
        return false;
    }
    d.clock = new (memory) ClockPage{};
    d.clock->realBaseNs = MonotonicNs();
    d.clock->manual.store(d.options.manualClock ? 1 : 0);
    d.clock->manualTick.store(0);
    d.clock->utcAtBootMs.store(d.options.manualClock ? kManualStartUnixMs + kEpochDeltaMs : HostUtcMs());
    d.clock->magic = ClockPage::kMagic;
    return true;
}

void CloseClock(Device& d)
{
    if (d.clock != nullptr) ::munmap(d.clock, 4096);
    d.clock = nullptr;
}

int64_t Now(Device& d) { return ClockPageTick(*d.clock, MonotonicNs()); }

int64_t UtcNowMs(Device& d) { return d.clock->utcAtBootMs.load() + Now(d); }

void SetUtcNow(Device& d, int64_t utcMs) { d.clock->utcAtBootMs.store(utcMs - Now(d)); }

uint64_t AddTimer(Device& d, int64_t due, std::function<void(Device&)> run)
{
    uint64_t id = d.nextTimer++;
    d.timers[id] = ServerTimer{id, due, std::move(run)};
    return id;
}

void CancelTimer(Device& d, uint64_t id) { d.timers.erase(id); }

int RunDueWork(Device& d)
{
    RunDue(d);
    if (d.options.manualClock) return -1;
    int64_t next = proto::kNoDeadline;
    for (auto& [id, timer] : d.timers)
        if (next == proto::kNoDeadline || timer.due < next) next = timer.due;
    int64_t wait = EarliestWaitDeadline(d);
    if (wait != proto::kNoDeadline && (next == proto::kNoDeadline || wait < next)) next = wait;
    if (next == proto::kNoDeadline) return -1;
    int64_t delta = next - Now(d);
    return delta <= 0 ? 0 : static_cast<int>(delta > 1000000 ? 1000000 : delta);
}

void WakeDueThreads(Device& d)
{
    int64_t now = Now(d);
    std::map<uint32_t, proto::DeliverClock> byProcess;
    for (auto& [tid, t] : d.threads) {
        if (t.state == ThreadState::Blocked && t.deadline != proto::kNoDeadline && t.deadline <= now) {
            byProcess[t.pid].tids.push_back(tid);
            // Woken: it runs until it reports blocking again.
            t.state = ThreadState::Running;
        }
    }
    for (auto& [pid, message] : byProcess) {
        Process* p = FindProcess(d, pid);
        if (p != nullptr) Deliver(d, *p, 0, message);
    }
}

bool EverythingIdle(Device& d)
{
    for (auto& [pid, p] : d.processes) {
        if (p.exited) continue;
        if (!p.started) return false;  // launched, not yet connected
        if (p.connection == nullptr) continue;
    }
    int64_t now = Now(d);
    for (auto& [tid, t] : d.threads) {
        Process* p = FindProcess(d, t.pid);
        if (p == nullptr || p->connection == nullptr) continue;
        if (t.state == ThreadState::Running) return false;
        if (t.state != ThreadState::Blocked) continue;
        if (t.blockedSeq < t.targetSeq) return false;
        // On a real clock a thread wakes at its deadline by itself and runs
        // until it reports blocking again.
        if (!d.options.manualClock && t.deadline != proto::kNoDeadline && t.deadline <= now) return false;
    }
    return true;
}

void ProgressPendingControls(Device& d)
{
    while (!d.pendingControls.empty()) {
        PendingControl& pending = d.pendingControls.front();
        if (pending.what == PendingControl::What::Steps && !RunSteps(d, pending)) return;
        if (!EverythingIdle(d)) return;
        if (pending.what == PendingControl::What::Advance) {
            int64_t next = EarliestDeadline(d);
            if (next != proto::kNoDeadline && next <= pending.target) {
                SetTick(d, next);
                if (RunDue(d)) continue;  // let what fell due run, then look again
            }
            SetTick(d, pending.target);
            RunDue(d);
            if (!EverythingIdle(d)) return;
        }
        PendingControl done = pending;
        d.pendingControls.erase(d.pendingControls.begin());
        FinishControl(d, done, "");
    }
}

proto::SetTime::Reply Handle(Device& d, Process&, const proto::SetTime& m)
{
    SetUtcNow(d, m.utcMs);
    ScheduleClockSet(d);
    return {};
}

}  // namespace dev
