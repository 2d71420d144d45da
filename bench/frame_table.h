// The frame benchmarks' runs and table: each operation at each screen size,
// repeated, and printed as milliseconds and as a ratio to the first
// operation (a plain copy of the screen) of the same size, with the goal.
#pragma once

#include "bench/table_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

struct FrameScreen {
    const char* profile;
    long width, height;
};
inline constexpr FrameScreen FrameScreens[] = {{"qvga", 240, 320}, {"vga", 480, 640}};

// One timed operation of a benchmark's own kind.
template <class Operation> struct FrameOperation {
    Operation operation;
    const char* name;
    double goal;  // at most this many plain copies; 0 for the copy itself
};

// Info: .name, .goal (at most this many copies; 0 none), and what Run takes.
template <class Info> std::string FrameBenchmarkName(const Info& info, FrameScreen size)
{
    return std::string(info.name) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

template <class Info, size_t Screens, size_t Operations, class Run>
void RegisterFrameBenchmarks(const FrameScreen (&sizes)[Screens], const Info (&operations)[Operations], Run run)
{
    for (FrameScreen size : sizes)
        for (const Info& info : operations)
            benchmark::RegisterBenchmark(FrameBenchmarkName(info, size).c_str(), run, info.operation, size)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
}

// goalWidth: the goals hold for screens of that width only; 0 for all.
template <class Info, size_t Screens, size_t Operations>
void PrintFrameTable(const TableReporter& reporter, const FrameScreen (&sizes)[Screens],
                     const Info (&operations)[Operations], long goalWidth)
{
    std::printf("\n%-10s %-24s %10s %12s %8s\n", "screen", "what", "ms/frame", "x 565 copy", "goal");
    for (FrameScreen size : sizes) {
        auto copyTime = reporter.secondsPerRun.find(FrameBenchmarkName(operations[0], size));
        if (copyTime == reporter.secondsPerRun.end()) continue;
        for (const Info& info : operations) {
            auto time = reporter.secondsPerRun.find(FrameBenchmarkName(info, size));
            if (time == reporter.secondsPerRun.end()) continue;
            const std::string screen = std::to_string(size.width) + "x" + std::to_string(size.height);
            if (time->second <= 0.0 || copyTime->second <= 0.0) {
                std::printf("%-10s %-24s %10s\n", screen.c_str(), info.name, "skipped");
                continue;
            }
            const double ratio = time->second / copyTime->second;
            std::printf("%-10s %-24s %10.3f %12.1f", screen.c_str(), info.name, time->second * 1e3, ratio);
            if (info.goal > 0 && (goalWidth == 0 || size.width == goalWidth))
                std::printf(" %7.0fx  %s\n", info.goal, ratio <= info.goal ? "met" : "MISSED");
            else std::printf("\n");
        }
    }
}
