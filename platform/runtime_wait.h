// The platform's one wait (see runtime.h), kept in a header of its own
// because every blocking call instantiates it with its own condition.
#pragma once

#include "platform/clock_page.h"

#include <chrono>

namespace rt {

void ReportBlockLocked(ProcessContext& p, ThreadState& t, int64_t deadline);
void ReportRunningLocked(ProcessContext& p, ThreadState& t);

template <typename Ready>
bool WaitLocked(ProcessContext& p, ThreadState& t, std::unique_lock<std::mutex>& lock, int64_t deadline, Ready ready)
{
    bool reported = false;
    for (;;) {
        if (ready()) break;
        if (p.dead) return false;
        if (deadline != kNoDeadline && Tick(p) >= deadline) {
            if (reported) ReportRunningLocked(p, t);
            return false;
        }
        ReportBlockLocked(p, t, deadline);
        reported = true;
        t.clockWoken = false;
        if (ManualClock(p) || deadline == kNoDeadline) {
            t.wake.wait(lock);
        } else {
            auto at = std::chrono::steady_clock::time_point(
                std::chrono::nanoseconds(p.clock->realBaseNs + deadline * 1000000));
            t.wake.wait_until(lock, at);
        }
    }
    if (reported) ReportRunningLocked(p, t);
    return true;
}

}  // namespace rt
