// Makes the benchmark's test photo: a fixed 2592 x 1944 (5 megapixel) scene
// of sky, sun, hills, a lake and grain, the same bytes on every run, saved
// as a JPEG. bench_make_photo FILE (normally bench/images/photo.jpg).
#include "platform/tests/picture_files.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t Width = 2592, Height = 1944;

// A small fixed-seed generator, so the grain is the same everywhere.
struct Grain {
    uint32_t state = 0x12345678u;
    int Next(int spread)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 24) % static_cast<uint32_t>(2 * spread + 1)) - spread;
    }
};

uint32_t Clamp(double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint32_t>(v); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_make_photo FILE.jpg\n");
        return 2;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(Width) * Height);
    Grain grain;
    const double sunX = Width * 0.72, sunY = Height * 0.28, sunRadius = Height * 0.07;
    for (uint32_t y = 0; y < Height; ++y) {
        for (uint32_t x = 0; x < Width; ++x) {
            const double u = static_cast<double>(x) / Width, v = static_cast<double>(y) / Height;
            const double hill = 0.55 + 0.06 * std::sin(u * 7.0) + 0.03 * std::sin(u * 23.0 + 1.3);
            const double lake = 0.82;
            double r, g, b;
            if (v < hill) {  // sky, brighter near the horizon and around the sun
                const double glow = std::exp(-std::hypot(x - sunX, y - sunY) / (Height * 0.25));
                r = 70 + 120 * v + 140 * glow;
                g = 110 + 90 * v + 110 * glow;
                b = 200 + 40 * v - 30 * glow;
                if (std::hypot(x - sunX, y - sunY) < sunRadius) r = g = 250, b = 220;
            } else if (v < lake) {  // hills with rows of fields
                const double shade = (v - hill) / (lake - hill);
                const double rows = 0.5 + 0.5 * std::sin(v * 400.0 + u * 9.0);
                r = 60 + 50 * shade + 25 * rows;
                g = 110 + 40 * shade + 30 * rows;
                b = 40 + 20 * shade;
            } else {  // the lake mirrors the sky, darker and rippled
                const double ripple = 0.5 + 0.5 * std::sin(v * 900.0 + std::sin(u * 40.0) * 3.0);
                r = 40 + 60 * ripple;
                g = 70 + 60 * ripple;
                b = 120 + 70 * ripple;
            }
            const int n = grain.Next(5);
            pixels[static_cast<size_t>(y) * Width + x] = pictures::Argb(255, Clamp(r + n), Clamp(g + n), Clamp(b + n));
        }
    }
    if (!pictures::SaveFile(argv[1], pictures::Jpeg(Width, Height, pixels, 80))) {
        std::fprintf(stderr, "bench_make_photo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
