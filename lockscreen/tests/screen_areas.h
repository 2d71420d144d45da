// Screenshots for the lock screen's tests: a rectangle, where two
// screenshots of the same screen differ, and a copy of each screenshot for a
// look at it.
#pragma once

#include "platform/tests/screenshot_reader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace lockfixture {

// A rectangle, right and bottom exclusive.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(const Area& inner) const
    {
        return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
    }
    bool Meets(const Area& other) const
    {
        return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Area& a)
{
    return out << "(" << a.left << "," << a.top << ")-(" << a.right << "," << a.bottom << ")";
}

// The bounding box of the pixels that differ between two screenshots of one
// size, within the area (the whole screen by default); empty when none do.
inline Area Differing(const shot::Image& a, const shot::Image& b, Area within = {0, 0, 1 << 16, 1 << 16})
{
    Area box{a.width, a.height, 0, 0};
    if (a.width != b.width || a.height != b.height) return Area{};
    for (int y = std::max(within.top, 0); y < std::min(within.bottom, a.height); ++y)
        for (int x = std::max(within.left, 0); x < std::min(within.right, a.width); ++x) {
            if (a.At(x, y) == b.At(x, y)) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    return box.Empty() ? Area{} : box;
}

// Reads the screenshot at path; KELVO_SHOTS names a folder to keep a copy in
// as name.png.
inline shot::Image ReadShot(const std::string& path, const std::string& name)
{
    if (const char* keep = std::getenv("KELVO_SHOTS"))
        std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    return shot::Read(path);
}

}  // namespace lockfixture
