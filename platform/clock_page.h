// The device clock's shared page: the device writes it, every program maps
// it read-only and reads the time from it without asking the device.
#pragma once

#include <atomic>
#include <cstdint>

struct ClockPage {
    static constexpr uint64_t kMagic = 0x4B454C564F434C4Bull;  // "KELVOCLK"
    uint64_t magic;
    std::atomic<int32_t> manual;       // 1: the clock moves only when told
    std::atomic<int64_t> manualTick;   // ms since boot, manual clock
    int64_t realBaseNs;                // CLOCK_MONOTONIC at boot, real clock
    std::atomic<int64_t> utcAtBootMs;  // system time at tick 0, ms since 1601 UTC
};

static_assert(std::atomic<int64_t>::is_always_lock_free, "the clock page needs lock-free 64-bit atomics");

// The device tick in milliseconds since boot.
inline int64_t ClockPageTick(const ClockPage& page, int64_t monotonicNs)
{
    if (page.manual.load(std::memory_order_acquire)) return page.manualTick.load(std::memory_order_acquire);
    return (monotonicNs - page.realBaseNs) / 1000000;
}
