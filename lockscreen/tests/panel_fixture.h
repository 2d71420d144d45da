// The status bar, clock and alarm panels on a themed phone: the pictures,
// texts and layout loaded as at start-up, the device's local time set, a
// panel drawn over a black screen and read back from a screenshot, a
// panel's picture compared with a picture file of the theme, and the lines
// the lock screen logged.
#pragma once

#include "lockscreen/tests/pad_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace lockfixture {

// A screenshot pixel's colour, drawn at alpha 0..32 over black, within
// what the 16-bit pixels and the blend lose.
inline bool Near(uint32_t rgb, int red, int green, int blue, int alpha)
{
    auto close = [alpha](int got, int full) { return std::abs(got - full * alpha / 32) <= 14; };
    return close(rgb >> 16 & 0xFF, red) && close(rgb >> 8 & 0xFF, green) && close(rgb & 0xFF, blue);
}

class PanelScreen : public PadScreen {
protected:
    explicit PanelScreen(const std::string& profile = "vga", const std::vector<const char*>& removed = {})
        : PadScreen(profile, removed)
    {
        kelvo.Run([&] {
            width_ = screenWidth;
            height_ = screenHeight;
            scale_ = ScaleValue(1);
        });
    }
    ~PanelScreen() override
    {
        kelvo.Run([] {
            logEnabled = 0;
            mainLog = LogFile();
        });
    }
    void SetTime(const std::string& local) { device.Control({"clock", "set", local}); }
    int S(int base) const { return base * scale_; }

    // The screen after draw ran over black.
    shot::Image Frame(const std::function<void()>& draw, const std::string& name = "panel")
    {
        return Show(
            [&] {
                mainDisplay.Clear(0);
                draw();
            },
            name);
    }
    // The pixels of a rectangle (right and bottom exclusive) that are not black.
    static int Lit(const shot::Image& frame, int left, int top, int right, int bottom)
    {
        int lit = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) lit += frame.At(x, y) != 0;
        return lit;
    }
    // Two screens agree within the rectangle.
    static bool SameIn(const shot::Image& a, const shot::Image& b, int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
        return true;
    }

    // On the lock screen's thread: the image holds the pixels of the picture
    // "gfx\<name>", as loaded, or of its quarter turns clockwise.
    static bool IsPicture(const GfxImage& image, const std::u16string& name, int quarterTurns = 0)
    {
        GfxImage picture;
        if (!LoadGfxImage(picture, name.c_str()) || !picture.HasPixels() || !image.HasPixels()) return false;
        const bool swapped = quarterTurns % 2 != 0;
        const LONG w = picture.width, h = picture.height;
        if (image.width != (swapped ? h : w) || image.height != (swapped ? w : h)) return false;
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                LONG tx = x, ty = y;
                for (int turn = 0; turn < quarterTurns; ++turn) {
                    // One turn clockwise of a picture of the current size.
                    const LONG height = turn % 2 == 0 ? h : w;
                    const LONG nx = height - 1 - ty;
                    ty = tx;
                    tx = nx;
                }
                if (image.pixels[ty * image.width + tx] != picture.pixels[y * w + x]) return false;
            }
        return true;
    }

    // What the lock screen logs from now on, into "panels.log".
    void StartLog()
    {
        kelvo.Run([] {
            mainLog = LogFile(u"panels.log", LogColumns::TimeOnly);
            logEnabled = 1;
        });
    }
    // The messages logged since StartLog, one a line.
    std::vector<std::string> LoggedLines()
    {
        kelvo.Run([] {
            logEnabled = 0;
            mainLog = LogFile();
        });
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(device.root())) {
            if (entry.path().filename() != "panels.log") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string text;
            for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
            std::istringstream stream(text);
            for (std::string line; std::getline(stream, line);) {
                const size_t tab = line.find('\t');
                std::string message = tab == std::string::npos ? line : line.substr(tab + 1);
                if (!message.empty() && message.back() == '\r') message.pop_back();
                lines.push_back(message);
            }
        }
        return lines;
    }
    int CountLogged(const std::vector<std::string>& lines, const std::string& message) const
    {
        return static_cast<int>(std::count(lines.begin(), lines.end(), message));
    }

    int width_ = 0;
    int height_ = 0;
    int scale_ = 1;
};

}  // namespace lockfixture
