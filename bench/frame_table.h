// The frame benchmarks' runs and table: each operation at each screen size,
// repeated, and printed as milliseconds and as a ratio to its baseline (the
// first operation, a plain copy of the screen, unless it names another) of
// the same size, with the goal.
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
    double goal;       // at most this many of the baseline; 0 for none
    int baseline = 0;  // the index of the operation it is compared with
};

// Info: .name, .goal (at most this many of the baseline; 0 none), .baseline
// and what Run takes.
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
    std::printf("\n%-10s %-24s %10s %12s %8s\n", "screen", "what", "ms/frame", "x baseline", "goal");
    for (FrameScreen size : sizes) {
        for (const Info& info : operations) {
            auto time = reporter.secondsPerRun.find(FrameBenchmarkName(info, size));
            if (time == reporter.secondsPerRun.end()) continue;
            const Info& base = operations[info.baseline];
            auto baseTime = reporter.secondsPerRun.find(FrameBenchmarkName(base, size));
            const std::string screen = std::to_string(size.width) + "x" + std::to_string(size.height);
            if (baseTime == reporter.secondsPerRun.end() || time->second <= 0.0 || baseTime->second <= 0.0) {
                std::printf("%-10s %-24s %10s\n", screen.c_str(), info.name, "skipped");
                continue;
            }
            const double ratio = time->second / baseTime->second;
            std::printf("%-10s %-24s %10.3f %12.2f", screen.c_str(), info.name, time->second * 1e3, ratio);
            if (info.goal > 0 && (goalWidth == 0 || size.width == goalWidth))
                std::printf(" %7.0fx  %s (of %s)\n", info.goal, ratio <= info.goal ? "met" : "MISSED", base.name);
            else std::printf("\n");
        }
    }
}

// A frame benchmark's main up to its table: the operations registered at
// both screen sizes, run and printed; false for arguments it does not know.
// The caller prints what it adds and shuts the library down.
template <class Info, size_t Operations, class Run>
bool RunFrameBenchmarks(int& argc, char** argv, const Info (&operations)[Operations], Run run)
{
    RegisterFrameBenchmarks(FrameScreens, operations, run);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintFrameTable(reporter, FrameScreens, operations, 0);
    return true;
}
