// Writes the fuzzers' seed corpus: small valid files of each format, one
// folder a target (fuzz_corpus DIR, normally fuzz/corpus).
#include "platform/tests/picture_files.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool Put(const std::string& folder, const std::string& name, const pictures::Bytes& bytes)
{
    std::filesystem::create_directories(folder);
    return pictures::SaveFile(folder + "/" + name, bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_corpus DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    const auto opaque = pictures::Gradient(9, 7);
    auto translucent = opaque;
    for (size_t i = 0; i < translucent.size(); ++i) translucent[i] = (translucent[i] & 0xFFFFFF) | (i * 9 % 256) << 24;
    const std::vector<uint32_t> palette = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    pictures::GifFrameSpec corner{2, 1, 3, 3, std::vector<uint8_t>(9, 2), 0, 1};
    bool ok =
        Put(root + "/fuzz_png", "rgb.png", pictures::Png(9, 7, opaque, false)) &&
        Put(root + "/fuzz_png", "rgba.png", pictures::Png(9, 7, translucent, true)) &&
        Put(root + "/fuzz_jpeg", "baseline.jpg", pictures::Jpeg(17, 9, pictures::Gradient(17, 9))) &&
        Put(root + "/fuzz_jpeg", "progressive.jpg", pictures::Jpeg(17, 9, pictures::Gradient(17, 9), 75, true)) &&
        Put(root + "/fuzz_gif", "still.gif", pictures::Gif(9, 7, palette, {pictures::SolidGifFrame(9, 7, 1, -1)})) &&
        Put(root + "/fuzz_gif", "animated.gif",
            pictures::Gif(9, 7, palette, {pictures::SolidGifFrame(9, 7, 3, 10, 0), corner})) &&
        Put(root + "/fuzz_bmp", "rgb555.bmp", pictures::Bmp(9, 7, opaque, pictures::BmpKind::Rgb555)) &&
        Put(root + "/fuzz_bmp", "rgb565.bmp", pictures::Bmp(9, 7, opaque, pictures::BmpKind::Rgb565)) &&
        Put(root + "/fuzz_bmp", "rgb24.bmp", pictures::Bmp(9, 7, opaque, pictures::BmpKind::Rgb24, true)) &&
        Put(root + "/fuzz_bmp", "rgb32.bmp", pictures::Bmp(9, 7, opaque, pictures::BmpKind::Rgb32)) &&
        Put(root + "/fuzz_bmp", "argb32.bmp", pictures::Bmp(9, 7, translucent, pictures::BmpKind::Argb32));
    if (!ok) std::fprintf(stderr, "fuzz_corpus: cannot write into %s\n", root.c_str());
    return ok ? 0 : 1;
}
