// Window device contexts clipped to what the window map gives the window:
// the map beside the frame buffer, mapped read-only, and per context the
// pixels it may write, worked out again whenever the map's generation moves.
// A window wholly in view gets no mask, so its fills stay plain row fills.
#include "platform/gdi_surface.h"

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gdi {

namespace {

// Deeper than any window tree a program makes; bounds the walk up a table
// that another process wrote.
constexpr int kMaxDepth = 256;

const WindowMapHeader* MapFile(const std::string& path, const FramebufferHeader& screen)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    size_t size = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    void* memory =
        size >= WindowMapHeader::kCopiesOffset ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (memory == MAP_FAILED) return nullptr;
    const auto* header = static_cast<const WindowMapHeader*>(memory);
    // Used only when it is laid out as the frame buffer is and holds both
    // copies it claims.
    bool sound = header->magic == WindowMapHeader::kMagic && header->width == screen.width &&
                 header->height == screen.height && header->pitch == screen.pitch &&
                 header->copyBytes >= WindowMapCopyBytes(header->height, header->pitch) &&
                 WindowMapFileBytes(*header) <= size;
    if (!sound) {
        ::munmap(memory, size);
        return nullptr;
    }
    return header;
}

// The map of the device whose frame buffer this is; a frame buffer mapped
// anew (another device at the same root) has its own.
const WindowMapHeader* MapOf(const FramebufferHeader* screen, const std::string& framebufferFile)
{
    static std::mutex lock;
    static std::map<const FramebufferHeader*, const WindowMapHeader*> maps;
    std::lock_guard<std::mutex> guard(lock);
    auto it = maps.find(screen);
    if (it == maps.end()) it = maps.emplace(screen, MapFile(WindowMapPathBeside(framebufferFile), *screen)).first;
    return it->second;
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
}

bool InTree(const WindowMapCopy& copy, uint32_t id, uint32_t root, uint32_t highest)
{
    for (int depth = 0; id != 0 && id <= highest && depth < kMaxDepth; ++depth) {
        if (id == root) return true;
        id = copy.entries[id].parent;
    }
    return false;
}

}  // namespace

bool RefreshWindowClip(FramebufferHeader* screen, const std::string& framebufferFile, uint32_t hwnd, WindowClip& clip)
{
    const WindowMapHeader* map = MapOf(screen, framebufferFile);
    if (map == nullptr) return false;
    uint32_t generation = map->generation.load(std::memory_order_acquire);
    if (clip.map == map && clip.generation == generation) return true;
    const WindowMapCopy& copy = *WindowMapCopyOf(map, generation);
    uint16_t knownId = clip.id;
    clip = WindowClip{};
    // While the screen turns the map still shows the old turn: nothing is
    // drawn until it follows (and everything repaints for the turn anyway).
    uint32_t rotation = copy.rotation;
    if (rotation != screen->rotation.load()) return true;
    clip.map = map;
    clip.generation = generation;
    uint32_t highest = std::min(copy.highestId, kWindowMapMaxIds);
    uint32_t id = knownId != 0 && knownId <= highest && copy.entries[knownId].hwnd == hwnd ? knownId : 0;
    for (uint32_t i = 1; id == 0 && i <= highest; ++i)
        if (copy.entries[i].hwnd == hwnd) id = i;
    if (id == 0) return true;  // destroyed: draws nothing
    const WindowMapEntry& self = copy.entries[id];
    clip.id = static_cast<uint16_t>(id);
    clip.rect = RECT{self.left, self.top, self.right, self.bottom};
    ScreenView view = ViewOfPanel(map->width, map->height, map->pitch, rotation);
    RECT inView = Intersect(clip.rect, RECT{0, 0, view.width, view.height});

    // A parent without WS_CLIPCHILDREN draws over its children too.
    auto writable = std::make_shared<std::vector<uint8_t>>(highest + 1, uint8_t{0});
    uint64_t pixels = 0;
    for (uint32_t i = 1; i <= highest; ++i) {
        bool mine = i == id || ((self.flags & WindowMapEntry::kClipChildren) == 0 && copy.entries[i].hwnd != 0 &&
                                InTree(copy, copy.entries[i].parent, id, highest));
        if (!mine) continue;
        (*writable)[i] = 1;
        pixels += copy.entries[i].pixels;
    }
    uint64_t area =
        static_cast<uint64_t>(inView.right - inView.left) * static_cast<uint64_t>(inView.bottom - inView.top);
    if (pixels == 0) return true;  // hidden or covered: draws nothing
    clip.clip = inView;
    if (pixels < area) clip.mask = Mask{WindowMapIds(&copy) + view.origin, view.xStep, view.yStep, std::move(writable)};
    return true;
}

}  // namespace gdi
