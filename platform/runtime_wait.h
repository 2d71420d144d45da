// The platform's one wait (see runtime.h), kept in a header of its own
// because every blocking call instantiates it with its own condition.
#pragma once

#include "platform/clock_page.h"

#include <algorithm>
#include <chrono>

namespace rt {

constexpr std::chrono::milliseconds kWakeCheck{20};
// A wait first looks for its wake-up for a while without telling the
// device, which most waits never need: a spin, then a short sleep.
constexpr std::chrono::microseconds kWakeSpin{200};
constexpr std::chrono::microseconds kReplySpin{200};
constexpr std::chrono::microseconds kQuietWait{500};

// Spins until done() or the time passes; true when done.
template <typename Done> bool SpinFor(std::chrono::microseconds time, Done done)
{
    auto until = std::chrono::steady_clock::now() + time;
    do {
        if (done()) return true;
    } while (std::chrono::steady_clock::now() < until);
    return done();
}

void ReportBlockLocked(ProcessContext& p, ThreadState& t, int64_t deadline);
void ReportRunningLocked(ProcessContext& p, ThreadState& t);

template <typename Ready>
bool WaitLocked(ProcessContext& p, ThreadState& t, std::unique_lock<std::mutex>& lock, int64_t deadline, Ready ready)
{
    bool reported = false;
    auto quietUntil = std::chrono::steady_clock::now() + kQuietWait;
    auto hostDeadline = [&] {
        return std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(p.clock->realBaseNs + deadline * 1000000));
    };
    for (;;) {
        if (ready()) break;
        if (p.dead) return false;
        if (deadline != kNoDeadline && Tick(p) >= deadline) {
            if (reported) ReportRunningLocked(p, t);
            return false;
        }
        if (!reported && std::chrono::steady_clock::now() < quietUntil) {
            uint32_t seen = t.wakes.load(std::memory_order_acquire);
            lock.unlock();
            bool woken = SpinFor(kWakeSpin, [&] { return t.wakes.load(std::memory_order_acquire) != seen; });
            lock.lock();
            if (!woken && t.wakes.load(std::memory_order_acquire) == seen) {
                auto at = quietUntil;
                if (!ManualClock(p) && deadline != kNoDeadline) at = std::min(at, hostDeadline());
                t.wake.wait_until(lock, at);
            }
            continue;
        }
        ReportBlockLocked(p, t, deadline);
        reported = true;
        t.clockWoken = false;
        // Never sleep unbounded: the host's condition variables can lose a
        // wake-up under heavy signalling, and the condition is re-checked
        // anyway.
        auto at = std::chrono::steady_clock::now() + kWakeCheck;
        if (!ManualClock(p) && deadline != kNoDeadline) at = std::min(at, hostDeadline());
        t.wake.wait_until(lock, at);
    }
    if (reported) ReportRunningLocked(p, t);
    return true;
}

}  // namespace rt
