// The window map's file and its recompute: the windows on screen painted
// back to front into the copy not in use, each child inside its parent,
// then the pixels counted per window and the copy published.
#include "device/server/window_map.h"
#include "device/server/device.h"
#include "device/server/screen.h"
#include "platform/framebuffer.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace dev {

namespace {

// Gives each window a small id, paints those ids into a 16-bit picture of the panel and counts the
// pixels each window ends up with. UpdateWindowMap drives it: AssignIds first, then the entry
// table, then Painter from the screen down through the children, then the count, and the new
// generation last. The ids in WindowMapState outlive a recompute, so a window keeps its id for as
// long as it exists. Without a header mapped by OpenWindowMap the recompute returns at once.
bool Shown(const Window& w) { return w.visible && !w.minimized; }

// Rectangles that do not meet give an inverted result, not a zero one: 0..10 and 20..30 across
// give left 20 and right 10. Test the result with Empty before using it.
proto::Rect Intersect(const proto::Rect& a, const proto::Rect& b)
{
    return proto::Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
}

bool Empty(const proto::Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Gives every window an id and frees the ids of windows that are gone.
void AssignIds(Device& d, WindowMapState& map)
{
    for (auto it = map.ids.begin(); it != map.ids.end();) {
        if (d.windows.count(it->first) != 0) {
            ++it;
            continue;
        }
        // Ids are returned before the loop below hands any out, so a new window can take over the
        // id of one that went since the last update.
        map.freeIds.push_back(it->second);
        it = map.ids.erase(it);
    }
    for (const auto& [hwnd, w] : d.windows) {
        if (map.ids.count(hwnd) != 0) continue;
        // The id freed last is reused first; nextId grows only when none is free. It starts at 1
        // because 0 in the picture marks a pixel without a window.
        if (!map.freeIds.empty()) {
            map.ids[hwnd] = map.freeIds.back();
            map.freeIds.pop_back();
        } else if (map.nextId <= kWindowMapMaxIds) {
            map.ids[hwnd] = static_cast<uint16_t>(map.nextId++);
        }
        // Past the last id the window stays out of the map: CreateWindow
        // refuses more windows than ids, so this takes a device bug.
    }
}

struct Painter {
    Device& d;
    const WindowMapState& map;
    ScreenView view;
    uint16_t* ids;

    void Fill(const proto::Rect& r, uint16_t id)
    {
        // The view gives its step and offsets in bytes, and an id takes two, hence the halving.
        // Only a step of one id has a row lying contiguous in memory; otherwise the ids are
        // written one by one, xStep apart.
        ptrdiff_t xStep = view.xStep / 2;
        for (int y = r.top; y < r.bottom; ++y) {
            uint16_t* at = ids + view.At(r.left, y) / 2;
            if (xStep == 1) {
                std::fill_n(at, r.right - r.left, id);
                continue;
            }
            for (int x = r.left; x < r.right; ++x, at += xStep) *at = id;
        }
    }

    // The window inside clip, then its children back to front inside it.
    void Paint(const Window& w, const proto::Rect& clip)
    {
        auto id = map.ids.find(w.hwnd);
        proto::Rect r = Intersect(ScreenRectOf(d, w), clip);
        // A window without an id or with nothing inside clip ends the descent, so its children are
        // not painted either.
        if (id == map.ids.end() || Empty(r)) return;
        Fill(r, id->second);
        // The last child is painted first, so where siblings overlap the one nearer the front of
        // the list keeps the pixels. Passing r on as the clip confines a child to all its
        // ancestors.
        for (auto child = w.children.rbegin(); child != w.children.rend(); ++child) {
            Window* c = FindWindow(d, *child);
            if (c != nullptr && Shown(*c)) Paint(*c, r);
        }
    }
};

}  // namespace

bool OpenWindowMap(WindowMapState& map, const std::string& deviceDir, uint32_t panelWidth, uint32_t panelHeight,
                   uint32_t pitch, std::string& error)
{
    std::string path = deviceDir + "/" + kWindowMapName;
    size_t copyBytes = WindowMapCopyBytes(panelHeight, pitch);
    map.mappedBytes = WindowMapHeader::kCopiesOffset + 2 * copyBytes;
    map.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // On failure the descriptor stays in map until CloseWindowMap closes it, and map.header stays
    // null.
    if (map.fd < 0 || ::ftruncate(map.fd, static_cast<off_t>(map.mappedBytes)) != 0) {
        error = "cannot create the window map " + path;
        return false;
    }
    void* memory = ::mmap(nullptr, map.mappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, map.fd, 0);
    if (memory == MAP_FAILED) {
        error = "cannot map the window map";
        return false;
    }
    auto* header = new (memory) WindowMapHeader{};
    header->width = panelWidth;
    header->height = panelHeight;
    header->pitch = pitch;
    header->copyBytes = static_cast<uint32_t>(copyBytes);
    header->magic = WindowMapHeader::kMagic;
    map.header = header;
    return true;
}

// Works on a half-opened map too, and the reset at the end makes a second call do nothing.
void CloseWindowMap(WindowMapState& map)
{
    if (map.header != nullptr) ::munmap(map.header, map.mappedBytes);
    if (map.fd >= 0) ::close(map.fd);
    map = WindowMapState{};
}

void UpdateWindowMap(Device& d)
{
    if (!d.screen || d.screen->map.header == nullptr) return;
    WindowMapState& map = d.screen->map;
    WindowMapHeader& header = *map.header;
    AssignIds(d, map);
    uint32_t next = header.generation.load() + 1;
    WindowMapCopy* copy = WindowMapCopyOf(&header, next);

    uint32_t highest = 0;
    for (const auto& [hwnd, id] : map.ids) highest = std::max<uint32_t>(highest, id);
    // This copy still holds an older generation, so the entries are cleared up to the higher of
    // the old and new highest ids. If it reached id 9 and the windows now reach 5, entries 0 to 9
    // are zeroed.
    std::memset(copy->entries, 0, sizeof(WindowMapEntry) * (std::max(highest, copy->highestId) + 1));
    for (const auto& [hwnd, id] : map.ids) {
        const Window& w = d.windows[hwnd];
        auto parent = map.ids.find(w.parent);
        proto::Rect r = ScreenRectOf(d, w);
        WindowMapEntry& e = copy->entries[id];
        e.hwnd = hwnd;
        e.parent = parent != map.ids.end() ? parent->second : 0;
        e.flags = (w.style & WS_CLIPCHILDREN) ? WindowMapEntry::kClipChildren : 0;
        e.left = r.left;
        e.top = r.top;
        e.right = r.right;
        e.bottom = r.bottom;
    }

    uint32_t rotation = d.screen->header->rotation.load();
    // Counts whole rows by pitch, padding included; padding stays 0 and so is skipped by the pixel
    // count.
    size_t count = static_cast<size_t>(header.height) * header.pitch / 2;
    auto* ids = reinterpret_cast<uint16_t*>(WindowMapIds(copy));
    std::fill_n(ids, count, uint16_t{0});
    Painter painter{d, map, ViewOfPanel(header.width, header.height, header.pitch, rotation), ids};
    proto::Rect screen{0, 0, painter.view.width, painter.view.height};
    for (auto top = d.zOrder.rbegin(); top != d.zOrder.rend(); ++top) {
        Window* w = FindWindow(d, *top);
        if (w != nullptr && Shown(*w) && !GivesWayToFullScreen(d, *w)) painter.Paint(*w, screen);
    }
    // Counting after all painting leaves each window only what still shows: a 100x100 window with
    // a 30x100 child inside it gets 7000 pixels, the child 3000.
    for (size_t i = 0; i < count; ++i)
        if (ids[i] != 0) ++copy->entries[ids[i]].pixels;

    copy->rotation = rotation;
    copy->highestId = highest;
    // Must stay the last write: the release order makes everything written to the copy visible to
    // a reader that loads this generation with acquire.
    header.generation.store(next, std::memory_order_release);
}

}  // namespace dev
