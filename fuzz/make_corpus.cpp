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

// A lang.ini input: the field size (two bytes), then the text as UTF-16LE
// with a byte-order mark.
pictures::Bytes LangInput(uint16_t fieldSize, const std::u16string& text)
{
    pictures::Bytes bytes = {static_cast<uint8_t>(fieldSize), static_cast<uint8_t>(fieldSize >> 8), 0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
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
    // Every code of the run-length forms: runs, indices as they stand, a move,
    // line ends and the picture's end, over 4 rows of 9 pixels.
    const std::vector<uint32_t> sixteen(pictures::Gradient(16, 1));
    const pictures::Bytes rle8 = {9, 1, 0, 0, 0, 3, 2, 3, 1, 0, 6, 2, 0, 0, 0, 2, 4, 1, 5, 3, 0, 1};
    const pictures::Bytes rle4 = {9, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 4, 0xAB, 0, 0, 0, 2, 4, 1, 5, 0xCD, 0, 1};
    bool ok =
        Put(root + "/fuzz_png", "rgb.png", pictures::Png(9, 7, opaque, false)) &&
        Put(root + "/fuzz_png", "rgba.png", pictures::Png(9, 7, translucent, true)) &&
        Put(root + "/fuzz_jpeg", "baseline.jpg", pictures::Jpeg(17, 9, pictures::Gradient(17, 9))) &&
        Put(root + "/fuzz_jpeg", "progressive.jpg", pictures::Jpeg(17, 9, pictures::Gradient(17, 9), 75, true)) &&
        // Wider than a picture may be: only its reduced scales decode.
        Put(root + "/fuzz_jpeg", "wide.jpg",
            pictures::Jpeg(4104, 8, std::vector<uint32_t>(4104 * 8, 0xFF808080u), 50)) &&
        Put(root + "/fuzz_gif", "still.gif", pictures::Gif(9, 7, palette, {pictures::SolidGifFrame(9, 7, 1, -1)})) &&
        Put(root + "/fuzz_gif", "animated.gif",
            pictures::Gif(9, 7, palette, {pictures::SolidGifFrame(9, 7, 3, 10, 0), corner})) &&
        Put(root + "/fuzz_bmp", "rgb555.bmp", pictures::Bmp(9, 7, opaque, pictures::BmpKind::Rgb555)) &&
        Put(root + "/fuzz_bmp", "rgb565.bmp", pictures::Bmp(9, 7, opaque, pictures::BmpKind::Rgb565)) &&
        Put(root + "/fuzz_bmp", "rgb24.bmp", pictures::Bmp(9, 7, opaque, pictures::BmpKind::Rgb24, true)) &&
        Put(root + "/fuzz_bmp", "rgb32.bmp", pictures::Bmp(9, 7, opaque, pictures::BmpKind::Rgb32)) &&
        Put(root + "/fuzz_bmp", "argb32.bmp", pictures::Bmp(9, 7, translucent, pictures::BmpKind::Argb32)) &&
        Put(root + "/fuzz_bmp", "rle8.bmp", pictures::BmpRunLength(9, 4, 8, sixteen, rle8)) &&
        Put(root + "/fuzz_bmp", "rle4.bmp", pictures::BmpRunLength(9, 4, 4, sixteen, rle4)) &&
        Put(root + "/fuzz_lang", "lines.ini",
            LangInput(40, u"; texts\r\ns_Cancel=Cancel\r\ns_In= in \r\ns_Days=days\n=equals\r\n")) &&
        Put(root + "/fuzz_lang", "long_line.ini",
            LangInput(300, u"s_Note=" + std::u16string(270, u'x') + u"s_In=late\r\ns_Cancel=\r\n"));
    if (!ok) std::fprintf(stderr, "fuzz_corpus: cannot write into %s\n", root.c_str());
    return ok ? 0 : 1;
}
