// The settings program's theme jobs on a vga device with the default 192 dpi
// theme: the save (every gfx and clock file deflated into theme.kelvo) and
// the load of that package (checked, staged, swapped in), each timed beside
// minizip alone doing the same work on the same files in the same run
// (deflating them into an archive; inflating them into a folder). Prints
// each job's time as a ratio to minizip's, with the goal of 1.5.
#include "bench/table_reporter.h"
#include "bench/themed_device.h"
#include "foundation/log.h"
#include "platform/text.h"
#include "settings/globals.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/theme_jobs.h"
#include "settings/theme_workers.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

constexpr double Goal = 1.5;

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Folder(const ThemedDevice& device) { return fs::path(device.root()) / "Program Files" / "Kelvo"; }

bool SetUpJobs()
{
    ResetSettingsState();
    logEnabled = 0;
    wcscpy(settingsProgram.programFolder, u"\\Program Files\\Kelvo");
    return true;
}

// minizip alone: the plain files of gfx and gfx/clock deflated, read and
// written on the host.
void DeflateAlone(const fs::path& folder, const fs::path& package)
{
    zipFile zip = zipOpen64(package.string().c_str(), APPEND_STATUS_CREATE);
    for (const char* sub : {"gfx", "gfx/clock"}) {
        for (const auto& entry : fs::directory_iterator(folder / sub)) {
            if (!entry.is_regular_file()) continue;
            const std::string data = ReadFile(entry.path());
            const std::string name = std::string(sub) + "/" + entry.path().filename().string();
            zip_fileinfo info{};
            zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0);
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
            zipCloseFileInZip(zip);
        }
    }
    zipClose(zip, nullptr);
}

// minizip alone: every item of the package inflated into a folder.
void InflateAlone(const fs::path& package, const fs::path& into)
{
    unzFile zip = unzOpen64(package.string().c_str());
    std::vector<char> buffer(64 * 1024);
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[256] = {};
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        const fs::path file = into / name;
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        unzOpenCurrentFile(zip);
        for (int read = 0; (read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0;)
            out.write(buffer.data(), read);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
}

void SaveJob(benchmark::State& state)
{
    ThemedDevice device("vga", {});
    if (!device.ok() || !SetUpJobs()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) SaveThemeJob();
    if (!fs::exists(Folder(device) / "theme.kelvo")) state.SkipWithError("no package saved");
}

void SaveAlone(benchmark::State& state)
{
    ThemedDevice device("vga", {});
    for (auto _ : state) DeflateAlone(Folder(device), Folder(device) / "alone.zip");
}

void LoadJob(benchmark::State& state)
{
    ThemedDevice device("vga", {});
    if (!device.ok() || !SetUpJobs()) {
        state.SkipWithError("no device");
        return;
    }
    SaveThemeJob();
    lstrcpyn(themeJobs.loadPath, u"\\Program Files\\Kelvo\\theme.kelvo", MAX_PATH);
    for (auto _ : state) LoadThemeJob();
    if (themeJobs.loadFailed) state.SkipWithError("the package did not load");
}

void LoadAlone(benchmark::State& state)
{
    ThemedDevice device("vga", {});
    if (!device.ok() || !SetUpJobs()) {
        state.SkipWithError("no device");
        return;
    }
    SaveThemeJob();
    for (auto _ : state) InflateAlone(Folder(device) / "theme.kelvo", Folder(device) / "alone");
}

}  // namespace

BENCHMARK(SaveJob)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadJob)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-6s %12s %12s %8s %6s\n", "job", "job ms", "minizip ms", "ratio", "goal");
    for (const char* job : {"Save", "Load"}) {
        const double mine = reporter.secondsPerRun[std::string(job) + "Job"];
        const double alone = reporter.secondsPerRun[std::string(job) + "Alone"];
        if (mine <= 0 || alone <= 0) continue;
        std::printf("%-6s %12.2f %12.2f %8.2f %6.1f  %s\n", job, mine * 1000, alone * 1000, mine / alone, Goal,
                    mine / alone <= Goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
