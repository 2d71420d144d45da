// Picture loading timed beside the bare library call in the same run: the
// 5-megapixel photo as a 480 x 640 wallpaper and as a thumbnail (through the
// scaled decode and through a full decode), a 480 x 640 PNG with alpha and a
// 20-frame GIF, printed as a table with the goals: each loader within 1.3x
// of its library, the scaled thumbnail at least 2x faster than the full one.
#include "bench/jpeg_library.h"
#include "bench/table_reporter.h"
#include "device/server/server.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/tests/gfx_fixture.h"
#include "platform/imaging_codecs.h"
#include "platform/testing.h"
#include "platform/tests/picture_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

// Every program has its log; the benchmark writes none.
LogFile mainLog;

namespace {

// PrepareFiles fills these before any benchmark runs. The library operations decode them from
// memory, while the loaders open the same bytes saved under /pics, so a loader's time also
// includes reaching its file.
pictures::Bytes photoBytes, pngBytes, gifBytes;
// main sets this up before the first load; the loaders take its display as their target.
MemoryScreen screen;

enum class Operation {
    WallpaperLoader,
    WallpaperLibrary,
    ThumbnailLoader,
    ThumbnailFullDecode,
    ThumbnailLibrary,
    PngLoader,
    PngLibrary,
    GifLoader,
    GifLibrary,
};

struct OperationInfo {
    Operation operation;
    const char* name;
};
// Each name does two jobs: the benchmark is registered under it, and PrintTable finds the time by
// it. The names must therefore stay distinct, and an operation without a row here is neither run
// nor found.
const OperationInfo Operations[] = {
    {Operation::WallpaperLoader, "jpeg 480x640 wallpaper, loader"},
    {Operation::WallpaperLibrary, "jpeg 1/4 decode, libjpeg"},
    {Operation::ThumbnailLoader, "jpeg thumbnail, loader (scaled)"},
    {Operation::ThumbnailFullDecode, "jpeg thumbnail, full decode"},
    {Operation::ThumbnailLibrary, "jpeg 1/8 decode, libjpeg"},
    {Operation::PngLoader, "png 480x640 alpha, loader"},
    {Operation::PngLibrary, "png decode, libpng"},
    {Operation::GifLoader, "gif 20 frames, loader"},
    {Operation::GifLibrary, "gif decode, giflib"},
};

// The bare libraries, decoding from memory into their own buffers.
size_t PngWithLibrary(const pictures::Bytes& bytes)
{
    // libpng's simplified API wants the struct zeroed and the version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    // Set after the header is read, because that call stores the file's own format here.
    // PNG_IMAGE_SIZE depends on it: 480 x 640 at 4 bytes is 1,228,800 bytes.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. This call also frees what libpng allocated for
    // the read.
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    return pixels.size();
}

size_t GifWithLibrary(const pictures::Bytes& bytes)
{
    struct Reader {
        const pictures::Bytes* bytes;
        size_t at;
    } reader{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(
        &reader,
        [](GifFileType* g, GifByteType* out, int count) {
            auto* r = static_cast<Reader*>(g->UserData);
            // Never copies past the end: with 100 bytes in all, at = 90 and count = 20, it gives
            // 10, and giflib takes the short count as a failed read.
            size_t n = std::min(static_cast<size_t>(count), r->bytes->size() - r->at);
            std::memcpy(out, r->bytes->data() + r->at, n);
            r->at += n;
            return static_cast<int>(n);
        },
        &error);
    // Decodes all the frames into memory that gif owns, so the count has to be taken before
    // DGifCloseFile frees it.
    DGifSlurp(gif);
    const size_t frames = static_cast<size_t>(gif->ImageCount);
    DGifCloseFile(gif, &error);
    return frames;
}

// A thumbnail made the slow way: the photo at full size, then reduced.
size_t ThumbnailFromFullDecode()
{
    imaging::Source source;
    source.bytes = photoBytes;
    imaging::ReadHeader(source);
    imaging::Pixels full, thumbnail;
    imaging::DecodePicture(source, 0, 0, full);
    // 128 x 96 keeps the 4:3 shape of a 2592 x 1944 photo.
    imaging::Resample(full, 128, 96, InterpolationHintAveraging, thumbnail);
    return thumbnail.argb.size();
}

// Runs one operation per iteration. The image outlives the loop, so each load after the first goes
// into an object that already holds a picture.
void RunOperation(benchmark::State& state, Operation operation)
{
    GfxImage image;
    int frames = 0;
    for (auto _ : state) {
        size_t made = 0;
        switch (operation) {
        case Operation::WallpaperLoader:
            made = image.Load(screen.display, u"\\pics\\photo.jpg", LoadFit, 480, 640, false);
            break;
        // A quarter of a 2592 x 1944 photo is 648 x 486, still wider than the 480 of the
        // wallpaper; an eighth would be only 324 x 243. The last 4 is the bytes of a BGRA pixel.
        case Operation::WallpaperLibrary: made = DecodeJpegWithLibrary(photoBytes, 1, 4, JCS_EXT_BGRA, 4); break;
        case Operation::ThumbnailLoader:
            made = image.Load(screen.display, u"\\pics\\photo.jpg", LoadThumbnail, 96, 128, false);
            break;
        case Operation::ThumbnailFullDecode: made = ThumbnailFromFullDecode(); break;
        case Operation::ThumbnailLibrary: made = DecodeJpegWithLibrary(photoBytes, 1, 8, JCS_EXT_BGRA, 4); break;
        case Operation::PngLoader:
            made = image.Load(screen.display, u"\\pics\\alpha.png", LoadOwnSize, 0, 0, false);
            break;
        case Operation::PngLibrary: made = PngWithLibrary(pngBytes); break;
        case Operation::GifLoader: made = image.LoadAnimatedGif(screen.display, u"\\pics\\anim.gif", &frames); break;
        case Operation::GifLibrary: made = GifWithLibrary(gifBytes); break;
        }
        // Whatever the operation counts (bytes, pixels or frames), zero is taken as failure.
        if (made == 0) state.SkipWithError("the decode failed");
        benchmark::DoNotOptimize(made);
    }
}

// Compares pairs of operations by the reporter's times and prints one row for each pair that has
// both.
void PrintTable(const TableReporter& reporter)
{
    struct Goal {
        Operation measured, against;
        const char* text;
        double limit;
        bool atMost;  // measured / against at most limit, else at least
    };
    const Goal goals[] = {
        {Operation::WallpaperLoader, Operation::WallpaperLibrary, "wallpaper loader / libjpeg", 1.3, true},
        {Operation::ThumbnailLoader, Operation::ThumbnailLibrary, "thumbnail loader / libjpeg", 1.3, true},
        {Operation::ThumbnailFullDecode, Operation::ThumbnailLoader, "full-decode thumbnail / scaled", 2.0, false},
        {Operation::PngLoader, Operation::PngLibrary, "png loader / libpng", 1.3, true},
        {Operation::GifLoader, Operation::GifLibrary, "gif loader / giflib", 1.3, true},
    };
    // Gives seconds, or 0.0 when the operation has no time, for instance because a benchmark
    // filter left it out.
    auto timeOf = [&](Operation op) {
        for (const OperationInfo& info : Operations)
            if (info.operation == op) {
                auto found = reporter.secondsPerRun.find(info.name);
                return found == reporter.secondsPerRun.end() ? 0.0 : found->second;
            }
        return 0.0;
    };
    std::printf("\n%-34s %10s %10s %8s %8s\n", "", "ms", "ms", "ratio", "goal");
    for (const Goal& goal : goals) {
        const double a = timeOf(goal.measured), b = timeOf(goal.against);
        // Drops the row if either side is missing, which also keeps the division away from zero.
        if (a == 0 || b == 0) continue;
        const double ratio = a / b;
        // Judged on the unrounded ratio: 1.304 against 1.3 prints as 1.30 and still counts as
        // missed. For the at-least goal, 60 ms against 20 ms gives 3.0, which meets 2.0.
        const bool met = goal.atMost ? ratio <= goal.limit : ratio >= goal.limit;
        std::printf("%-34s %10.2f %10.2f %8.2f %s%6.1f  %s\n", goal.text, a * 1e3, b * 1e3, ratio,
                    goal.atMost ? "<=" : ">=", goal.limit, met ? "met" : "MISSED");
    }
}

// Builds the three pictures, keeps their bytes for the library operations and saves them for the
// loaders. False when the photo is missing or empty, or a file can't be saved.
bool PrepareFiles(const std::string& root)
{
    std::ifstream in(KELVO_PHOTO, std::ios::binary);
    photoBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (photoBytes.empty()) {
        std::fprintf(stderr, "bench_images: no %s (make it with bench_make_photo)\n", KELVO_PHOTO);
        return false;
    }
    auto argb = pictures::Gradient(480, 640);
    // Alpha follows the row, so every value from 0 to 255 occurs: row 0 is transparent, row 255
    // opaque, row 256 transparent again, and the last row, 639, has 127.
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = (argb[i] & 0xFFFFFF) | ((i / 480) % 256) << 24;
    pngBytes = pictures::Png(480, 640, argb, true);
    std::vector<uint32_t> palette;
    // Red rises as green falls, so no two entries are alike: entry 100 is red 100, green 155, blue
    // 188.
    for (uint32_t i = 0; i < 256; ++i) palette.push_back(0xFF000000u | i << 16 | (255 - i) << 8 | (i * 7 % 256));
    std::vector<pictures::GifFrameSpec> frames;
    for (uint32_t f = 0; f < 20; ++f) {
        pictures::GifFrameSpec frame{0, 0, 160, 120, std::vector<uint8_t>(160 * 120), 10, -1};
        // Diagonal bands, moved by 8 pixels from frame to frame so that each differs from the
        // last: the pixel at x 10, y 6 has index 4 in frame 0 and 6 in frame 1. The largest index
        // is (159 + 119 + 152) / 4 = 107, well inside the palette.
        for (uint32_t i = 0; i < frame.indices.size(); ++i)
            frame.indices[i] = static_cast<uint8_t>((i % 160 + i / 160 + f * 8) / 4);
        frames.push_back(std::move(frame));
    }
    gifBytes = pictures::Gif(160, 120, palette, frames);
    std::filesystem::create_directories(root + "/pics");
    return pictures::SaveFile(root + "/pics/photo.jpg", photoBytes) &&
           pictures::SaveFile(root + "/pics/alpha.png", pngBytes) &&
           pictures::SaveFile(root + "/pics/anim.gif", gifBytes);
}

}  // namespace

int main(int argc, char** argv)
{
    // mkdtemp writes the chosen name into this array, so it can't be a pointer to a literal.
    char pattern[] = "/tmp/kelvo-bench.XXXXXX";
    const std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/.device");
    if (!PrepareFiles(root) || !SetUpMemoryScreen(screen, 480, 640, GfxFormat565, ScreenRotation0)) return 1;
    dev::DeviceOptions options;
    options.root = root;
    options.install = false;
    options.runStartup = false;
    // Stays 1 unless the benchmarks were run. A missed goal only shows in the table and doesn't
    // change the exit code.
    int result = 1;
    {
        // The inner block ends the device's life before remove_all deletes the directory it works
        // in.
        dev::TestDevice device(options);
        // The loaders run on this thread as a program of the device, so the connection has to be
        // there before the benchmarks start and last until they are done.
        ProcessContext* program = testing_platform::ConnectProgram(device.socketPath(), root + "/Windows/bench.exe");
        if (device.ok() && program != nullptr) {
            for (const OperationInfo& info : Operations)
                benchmark::RegisterBenchmark(info.name, RunOperation, info.operation)
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
            // Takes the library's own flags out of argv; whatever is left is reported as unknown,
            // and then nothing is run.
            benchmark::Initialize(&argc, argv);
            if (!benchmark::ReportUnrecognizedArguments(argc, argv)) {
                TableReporter reporter;
                benchmark::RunSpecifiedBenchmarks(&reporter);
                PrintTable(reporter);
                result = 0;
            }
            benchmark::Shutdown();
            // Comes before the device's destructor at the end of the block, while the server is
            // still there to disconnect from.
            testing_platform::DisconnectProgram(program);
        }
    }
    std::filesystem::remove_all(root);
    return result;
}
