// The platform's one wait (see runtime.h), kept in a header of its own
// because every blocking call instantiates it with its own condition.
//
// A waiting thread tells the device that it blocks, then sleeps on its
// condition variable until it is woken or its deadline comes: nothing wakes
// it on a period. That is sound because everything a waiter checks (its
// queues, timers, results, the device's death) changes only under p.lock
// and is followed by NotifyLocked or WakeLocked under that same lock.
#pragma once

#include "platform/clock_page.h"

#include <chrono>
#include <thread>

namespace rt {

// How long a wait for an answer due at once looks for it before sleeping:
// waking a sleeping thread costs more than the whole exchange. The look
// yields its core at each turn, to the thread that will answer if that one
// waits for it.
constexpr std::chrono::microseconds kAnswerSpin{200};

void ReportBlockLocked(ProcessContext& p, ThreadState& t, int64_t deadline);
void ReportRunningLocked(ThreadState& t);

// The host time at which the real clock reaches a device tick.
inline std::chrono::steady_clock::time_point HostTimeOfTick(const ProcessContext& p, int64_t tick)
{
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(p.clock->realBaseNs + tick * 1000000));
}

template <typename Ready>
bool WaitLocked(ProcessContext& p, ThreadState& t, std::unique_lock<std::mutex>& lock, int64_t deadline, Ready ready,
                Expect expect)
{
    bool woken = true;
    bool looked = expect == Expect::Nothing;
    for (;;) {
        if (ready()) break;
        if (!looked) {
            // Every wake-up is counted under the lock: one that comes after
            // the count is read is seen here or finds the thread asleep.
            looked = true;
            uint32_t seen = t.notified.load(std::memory_order_acquire);
            lock.unlock();
            auto until = std::chrono::steady_clock::now() + kAnswerSpin;
            while (t.notified.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
            continue;
        }
        if (p.dead) {
            woken = false;
            break;
        }
        if (deadline != kNoDeadline && Tick(p) >= deadline) {
            woken = false;
            break;
        }
        ReportBlockLocked(p, t, deadline);
        // A manual clock's deadline comes as a delivery from the device.
        if (deadline == kNoDeadline || ManualClock(p)) {
            t.wake.wait(lock);
        } else {
            t.wake.wait_until(lock, HostTimeOfTick(p, deadline));
        }
    }
    ReportRunningLocked(t);
    return woken;
}

}  // namespace rt
