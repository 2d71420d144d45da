// GDI objects, device contexts, DIB sections, fills, block copies and
// regions. Every object lives in this program's tables, guarded by one lock;
// a drawing call takes what it needs (its Target) under the lock and draws
// after, the pixels kept alive by the bitmap's shared memory. A window's
// device context writes only the pixels the window map gives the window.
#include "platform/gdi.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi_surface.h"
#include "platform/rgb16.h"
#include "platform/runtime.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace gdi {

namespace {

// Upper bound on each side of a bitmap a program can create. At 24 bits a pixel the largest is
// 8192 rows of 24576 bytes, 201326592 bytes in all, so the size arithmetic below stays within 32
// bits.
constexpr int kMaxBitmapSide = 8192;

enum class Kind { Brush, Pen, Font, Bitmap, Region };

// A region is immutable once made: combining builds a new node over its
// operands, so a later change of an operand's handle leaves it as it was.
struct Region {
    // The shape decides which of the fields below mean anything: Box reads points[0] of a Polygon
    // and Inside follows `first` of a Combined region without a check, so whoever builds a region
    // must fill them in.
    enum class Shape { Rect, Polygon, Combined } shape = Shape::Rect;
    RECT rect{0, 0, 0, 0};      // Rect
    std::vector<POINT> points;  // Polygon
    int fillMode = ALTERNATE;
    int mode = RGN_OR;  // Combined
    std::shared_ptr<const Region> first, second;
};

// The surface is only a view into `memory`, and its first pixel need not be the start of the
// block: a bottom-up DIB points at the last row and steps backwards. Whoever copies the surface to
// use it outside the lock must copy `memory` too.
struct Bitmap {
    Surface surface;
    std::shared_ptr<uint8_t[]> memory;
    int bitsPixel = 16;
    bool dib = false;
    // The memory DC that holds this bitmap now, or null. SelectObject refuses a second DC while it
    // is set; stock bitmaps leave it null and may sit in several DCs at once.
    HDC selectedInto = nullptr;
};

// One struct serves every kind of handle, with `kind` telling which fields count. Stock objects
// are statics outside the `objects` set and are never deleted.
struct Object {
    Kind kind = Kind::Brush;
    bool stock = false;
    COLORREF color = 0;   // brushes and pens
    bool hollow = false;  // the null brush and pen
    LOGFONT logFont{};
    std::shared_ptr<Font> font;
    Bitmap bitmap;
    std::shared_ptr<const Region> region;
};

// The object pointers do not own what they point to; DeleteObject keeps them valid by refusing an
// object still in use. Brush, pen and font are set before a context enters the table, and so is
// the bitmap of a memory DC, which is why the code follows them without null checks.
struct DeviceContext {
    bool memory = false;
    HWND window = nullptr;
    RECT windowRect{0, 0, 0, 0};  // window DCs: the window on screen when it was made
    WindowClip clip;              // window DCs: where the window map lets it draw
    Object* bitmap = nullptr;     // memory DCs
    Object* brush = nullptr;
    Object* pen = nullptr;
    Object* font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
};

// Guards both sets and the contents of what they hold. It is not recursive: Add and TargetOf take
// it themselves and must be called with it free.
std::mutex gdiLock;
std::set<DeviceContext*> contexts;
std::set<Object*> objects;

Object MakeStockBrush(COLORREF color, bool hollow = false)
{
    Object o;
    o.kind = Kind::Brush;
    o.stock = true;
    o.color = color;
    o.hollow = hollow;
    return o;
}

Object MakeStockPen(COLORREF color, bool hollow = false)
{
    Object o = MakeStockBrush(color, hollow);
    o.kind = Kind::Pen;
    return o;
}

Object MakeSystemFont()
{
    Object o;
    o.kind = Kind::Font;
    o.stock = true;
    const char16_t face[] = u"Tahoma";
    // The count takes in the terminating zero: six letters and the zero make 7 elements.
    std::copy(face, face + sizeof face / sizeof face[0], o.logFont.lfFaceName);
    o.logFont.lfWeight = FW_NORMAL;
    return o;
}

// What a memory DC holds before a bitmap is selected: one pixel.
Object MakeDefaultBitmap()
{
    Object o;
    o.kind = Kind::Bitmap;
    o.stock = true;
    // The array is zeroed, so the pixel is black. Its 2 bytes are padded to a 4-byte row like
    // those of the other bitmaps.
    o.bitmap.memory = std::shared_ptr<uint8_t[]>(new uint8_t[4]());
    o.bitmap.surface = BitmapSurface(o.bitmap.memory.get(), 1, 1, 4, PixelFormat::Rgb565);
    return o;
}

// GetStockObject indexes this table directly with the stock constants, so the order must follow
// their values: the brushes from WHITE_BRUSH (0) to NULL_BRUSH (5), then the pens from WHITE_PEN
// (6) to NULL_PEN (8).
Object stockObjects[] = {
    MakeStockBrush(0xFFFFFF), MakeStockBrush(0xC0C0C0), MakeStockBrush(0x808080),
    MakeStockBrush(0x404040), MakeStockBrush(0x000000), MakeStockBrush(0, true),
    MakeStockPen(0xFFFFFF),   MakeStockPen(0x000000),   MakeStockPen(0, true),
};
Object systemFont = MakeSystemFont();
Object defaultBitmap = MakeDefaultBitmap();

// Turns a handle into an object by comparing addresses, without reading through the pointer, so a
// null, deleted or foreign handle gives null instead of a crash. Call it with gdiLock held, and
// use the result only while the lock is held.
Object* AsObject(HGDIOBJ handle)
{
    auto* o = reinterpret_cast<Object*>(handle);
    if (o == &systemFont || o == &defaultBitmap) return o;
    for (Object& stock : stockObjects)
        if (o == &stock) return o;
    return objects.count(o) != 0 ? o : nullptr;
}

// The same membership test for device contexts, under the same lock rule.
DeviceContext* AsContext(HDC dc)
{
    auto* c = reinterpret_cast<DeviceContext*>(dc);
    return contexts.count(c) != 0 ? c : nullptr;
}

HGDIOBJ Handle(Object* o) { return reinterpret_cast<HGDIOBJ>(o); }
HDC Handle(DeviceContext* c) { return reinterpret_cast<HDC>(c); }

// Puts a finished object on the heap, hands it to the table, which owns it until DeleteObject, and
// returns its address as the handle. It locks gdiLock, so a caller that already holds the lock
// would deadlock.
HGDIOBJ Add(Object o)
{
    auto* made = new Object(std::move(o));
    std::lock_guard<std::mutex> guard(gdiLock);
    objects.insert(made);
    return Handle(made);
}

// Anything but 555 counts as 565, and so does a missing framebuffer, which lets
// CreateCompatibleBitmap ask without checking the header first.
PixelFormat ScreenFormat(const FramebufferHeader* header)
{
    return header != nullptr && header->format == 555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
}

// The screen as it is turned now, over the panel's memory.
Surface ScreenSurface(FramebufferHeader* header)
{
    // The view's yStep becomes the surface's row stride and xStep its pixel step. A 240 x 320
    // panel with a pitch of 480 turned by 90 gives a 320 x 240 surface that starts 319 * 480 =
    // 153120 bytes in, moves -480 bytes per pixel and 2 per row.
    ScreenView view = CurrentView(*header);
    return Surface{
        FramebufferPixels(header) + view.origin, view.width, view.height, view.yStep, ScreenFormat(header), view.xStep};
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The window's rectangle on screen: children are placed in their parent.
bool WindowOnScreen(HWND window, RECT& rect)
{
    if (!GetWindowRect(window, &rect)) return false;
    // Adds each parent's corner until it has added that of a window without WS_CHILD, whose
    // rectangle is already in screen coordinates. A child at (10, 20) inside a top-level window at
    // (100, 50) ends up at (110, 70). If a parent's rectangle cannot be read, the sum so far is
    // kept and the call still succeeds.
    for (HWND parent = GetParent(window); parent != nullptr; parent = GetParent(parent)) {
        if (!(GetWindowLong(window, GWL_STYLE) & WS_CHILD)) break;
        RECT outer;
        if (!GetWindowRect(parent, &outer)) break;
        rect.left += outer.left;
        rect.right += outer.left;
        rect.top += outer.top;
        rect.bottom += outer.top;
        window = parent;
    }
    return true;
}

// Copies w x h pixels; the two may be the same surface, overlapping.
void CopyPixels(const Surface& to, int toX, int toY, const Surface& from, int fromX, int fromY, int w, int h)
{
    // Equal formats with packed rows on both sides need no conversion, so whole rows are moved as
    // bytes.
    if (to.format == from.format && to.RowsPacked() && from.RowsPacked()) {
        size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(to.BytesPerPixel());
        // Moving down within one surface has to start at the last row. Copying 4 rows from y 3 to
        // y 5 writes rows 5 to 8; going top down, row 5 would be overwritten before it was read as
        // the source of row 7. memmove takes care of overlap inside a row.
        bool upward = to.pixels == from.pixels && toY > fromY;
        for (int i = 0; i < h; ++i) {
            int row = upward ? h - 1 - i : i;
            std::memmove(to.At(toX, toY + row), from.At(fromX, fromY + row), bytes);
        }
        return;
    }
    if (to.pixels == from.pixels) {
        // Within the turned screen a row may run across the panel's rows:
        // an overlapping copy goes through a copy of the source.
        int bytesPerPixel = from.BytesPerPixel();
        // The nested calls cannot come back to this branch, because the temporary buffer's pixels
        // differ from those of both surfaces.
        std::vector<uint8_t> kept(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bytesPerPixel));
        Surface copy = BitmapSurface(kept.data(), w, h, static_cast<ptrdiff_t>(w) * bytesPerPixel, from.format);
        CopyPixels(copy, 0, 0, from, fromX, fromY, w, h);
        CopyPixels(to, toX, toY, copy, 0, 0, w, h);
        return;
    }
    // Goes through COLORREF for each pixel, so any pair of formats works, and advances each side
    // by its own step, so a turned screen can be either side.
    for (int row = 0; row < h; ++row) {
        const uint8_t* in = from.At(fromX, fromY + row);
        uint8_t* out = to.At(toX, toY + row);
        for (int x = 0; x < w; ++x, in += from.step, out += to.step)
            Store(to.format, out, Pack(to.format, Unpack(from.format, in)));
    }
}

// Copies w x h pixels to what the target may write of them.
void CopyToTarget(const Target& to, int toX, int toY, const Surface& from, int fromX, int fromY, int w, int h)
{
    // Without a mask the whole clipped rectangle is writable, as for memory DCs and the
    // whole-screen DC, and one block copy does it.
    if (to.mask.writable == nullptr) {
        CopyPixels(to.surface, toX, toY, from, fromX, fromY, w, h);
        return;
    }
    // Within the screen the pieces may overlap their source: it is taken
    // whole first.
    std::vector<uint8_t> kept;
    // `source` may come to point into `kept`, which is therefore declared outside the branch so
    // that it lives until the last run is copied.
    Surface source = from;
    if (from.pixels == to.surface.pixels) {
        int bytesPerPixel = from.BytesPerPixel();
        kept.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bytesPerPixel));
        source = BitmapSurface(kept.data(), w, h, static_cast<ptrdiff_t>(w) * bytesPerPixel, from.format);
        CopyPixels(source, 0, 0, from, fromX, fromY, w, h);
        fromX = fromY = 0;
    }
    // Each run is one piece of a row, and its source position is found by its distance from the
    // target's corner. With toX 100 and fromX 20, a run starting at 130 reads from 50. After the
    // copy above, fromX and fromY are 0 because `kept` starts at the source's corner.
    ForEachWritableRun(to, RECT{toX, toY, toX + w, toY + h}, [&](int y, int left, int right) {
        CopyPixels(to.surface, left, y, source, fromX + left - toX, fromY + y - toY, right - left, 1);
    });
}

bool Inside(const Region& r, int x, int y)
{
    switch (r.shape) {
    case Region::Shape::Rect: return x >= r.rect.left && x < r.rect.right && y >= r.rect.top && y < r.rect.bottom;
    case Region::Shape::Polygon: {
        // The pixel's centre against the edges: crossings for ALTERNATE,
        // the winding number for WINDING.
        double px = x + 0.5, py = y + 0.5;
        // Both counts are taken along a ray going right from the pixel's centre. In the square
        // (0,0), (4,0), (4,4), (0,4), pixel (1,1) tests (1.5, 1.5): the edge at x = 4 lies to the
        // right and counts once, the edge at x = 0 does not, so the pixel is inside under either
        // mode.
        int crossings = 0, winding = 0;
        for (size_t i = 0, n = r.points.size(); i < n; ++i) {
            const POINT& a = r.points[i];
            const POINT& b = r.points[(i + 1) % n];
            // Skips edges with both ends on the same side of the ray. That includes horizontal
            // ones, so the division below never has a zero divisor. Vertices are whole numbers and
            // the ray is at a half, so it never passes through a vertex and no corner is counted
            // twice.
            if ((a.y <= py) == (b.y <= py)) continue;
            double crossX = a.x + (py - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            if (crossX > px) {
                ++crossings;
                winding += b.y > a.y ? 1 : -1;
            }
        }
        return r.fillMode == WINDING ? winding != 0 : (crossings & 1) != 0;
    }
    case Region::Shape::Combined: {
        // Recurses through the operands down to rectangles and polygons; a missing second operand
        // counts as containing nothing.
        bool a = Inside(*r.first, x, y), b = r.second != nullptr && Inside(*r.second, x, y);
        switch (r.mode) {
        case RGN_AND: return a && b;
        case RGN_OR: return a || b;
        case RGN_XOR: return a != b;
        case RGN_DIFF: return a && !b;
        default: return a;
        }
    }
    }
    return false;
}

// Gives a bounding box, which may be larger than the pixels the region really contains. For
// RGN_DIFF it is the first operand's box, whatever the second one cuts away.
RECT Box(const Region& r)
{
    switch (r.shape) {
    case Region::Shape::Rect: return r.rect;
    case Region::Shape::Polygon: {
        // Starts from the first vertex, so the polygon must not be empty; CreatePolygonRgn insists
        // on at least three points.
        RECT box{r.points[0].x, r.points[0].y, r.points[0].x, r.points[0].y};
        for (const POINT& p : r.points) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
        return box;
    }
    case Region::Shape::Combined: {
        RECT a = Box(*r.first);
        if (r.mode == RGN_COPY || r.mode == RGN_DIFF || r.second == nullptr) return a;
        RECT b = Box(*r.second);
        if (r.mode == RGN_AND) return Intersect(a, b);
        // An empty operand must not stretch the union: (0,0,0,0) joined with (50,50,60,60) would
        // otherwise give a box starting at (0,0).
        if (Empty(a)) return b;
        if (Empty(b)) return a;
        return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    }
    }
    return RECT{0, 0, 0, 0};
}

// Judges by shape and bounding box, not by pixels: a combined region with a non-empty box is
// COMPLEXREGION even if its pixels form a plain rectangle.
int KindOf(const Region& r)
{
    RECT box = Box(r);
    if (Empty(box)) return NULLREGION;
    return r.shape == Region::Shape::Rect ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

void FillArea(const Target& t, const RECT& area, COLORREF color)
{
    const Surface& s = t.surface;
    // The colour is packed once for the whole fill. The callers in this file pass an area already
    // cut to the target's clip and not empty.
    uint32_t packed = Pack(s.format, color);
    ForEachWritableRun(t, area, [&](int y, int left, int right) {
        uint8_t* at = s.At(left, y);
        for (int x = left; x < right; ++x, at += s.step) Store(s.format, at, packed);
    });
}

uint32_t Pack(PixelFormat format, COLORREF color)
{
    uint32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    switch (format) {
    case PixelFormat::Rgb565: return PackRgb565(r, g, b);
    case PixelFormat::Rgb555: return PackRgb555(r, g, b);
    // Blue goes in the lowest byte, matching Unpack, which reads blue from at[0] and red from
    // at[2]. COLORREF has red lowest, so pure red 0x0000FF becomes 0xFF0000.
    case PixelFormat::Bgr888: return b | g << 8 | r << 16;
    }
    return 0;
}

COLORREF Unpack(PixelFormat format, const uint8_t* at)
{
    if (format == PixelFormat::Bgr888) return RGB(at[2], at[1], at[0]);
    // Pixels of 16 bits are read low byte first: the bytes 00 F8 give 0xF800, pure red in 565.
    const auto p = static_cast<uint16_t>(at[0] | at[1] << 8);
    const Rgb8 c = format == PixelFormat::Rgb565 ? UnpackRgb565(p) : UnpackRgb555(p);
    return RGB(c.red, c.green, c.blue);
}

// Collects everything a drawing call needs, in surface coordinates, so that the caller can draw
// without the lock. Returns false for an unknown DC, or for a screen DC when there is no
// framebuffer.
bool TargetOf(HDC dc, Target& target)
{
    // Asked before the lock: the first call of a program asks the device.
    FramebufferHeader* header = display::Framebuffer();
    const std::string& framebufferFile = rt::Context().hello.framebufferFile;
    int dpi = static_cast<int>(display::Profile().dpi);
    std::lock_guard<std::mutex> guard(gdiLock);
    DeviceContext* c = AsContext(dc);
    if (c == nullptr) return false;
    target.textColor = c->textColor;
    target.bkColor = c->bkColor;
    target.bkMode = c->bkMode;
    if (c->memory) {
        Bitmap& b = c->bitmap->bitmap;
        target.surface = b.surface;
        // Shares ownership of the pixels, so the bitmap may be deleted by another thread while the
        // caller is still drawing into it.
        target.keepAlive = b.memory;
        target.origin = POINT{0, 0};
        target.clip = RECT{0, 0, b.surface.width, b.surface.height};
    } else {
        if (header == nullptr) return false;
        target.screen = header;
        target.surface = ScreenSurface(header);
        RECT screen{0, 0, target.surface.width, target.surface.height};
        if (c->window == nullptr) {
            target.clip = screen;  // the whole screen, over every window
        } else if (RefreshWindowClip(header, framebufferFile, rt::FromHwnd(c->window), c->clip)) {
            // RefreshWindowClip works on the clip stored in the DC, so it has to run under the
            // lock. The origin and clip come from that refreshed state, not from the rectangle
            // saved by GetDC.
            target.origin = POINT{c->clip.rect.left, c->clip.rect.top};
            target.clip = c->clip.clip;
            target.mask = c->clip.mask;
        } else {
            // A device without a window map: the window's rectangle.
            target.origin = POINT{c->windowRect.left, c->windowRect.top};
            target.clip = Intersect(c->windowRect, screen);
        }
    }
    Object* font = c->font;
    // The font is realized at its first use and kept in the font object, so later calls and other
    // DCs with the same font share it.
    if (!font->font) font->font = RealizeFont(font->logFont, dpi);
    target.font = font->font;
    return true;
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int object)
{
    if (object >= WHITE_BRUSH && object <= NULL_PEN) return Handle(&stockObjects[object]);
    if (object == SYSTEM_FONT) return Handle(&systemFont);
    return nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    Object o;
    o.kind = Kind::Brush;
    o.color = color & 0xFFFFFF;
    return Add(std::move(o));
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    if (font == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Object o;
    o.kind = Kind::Font;
    o.logFont = *font;  // made ready to draw at its first use
    return Add(std::move(o));
}

// Puts the object in the slot for its kind and returns the one it replaces, so the caller can
// select that back later. A failure leaves the DC unchanged.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    DeviceContext* c = AsContext(dc);
    Object* o = AsObject(handle);
    if (c == nullptr || o == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Object** slot = nullptr;
    switch (o->kind) {
    case Kind::Brush: slot = &c->brush; break;
    case Kind::Pen: slot = &c->pen; break;
    case Kind::Font: slot = &c->font; break;
    case Kind::Bitmap:
        if (!c->memory || (o->bitmap.selectedInto != nullptr && o->bitmap.selectedInto != dc && !o->stock)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The old bitmap's mark is cleared before the new one is set. Selecting the bitmap that is
        // already there passes through both steps, and the other order would leave it unmarked
        // while in use.
        c->bitmap->bitmap.selectedInto = nullptr;
        if (!o->stock) o->bitmap.selectedInto = dc;
        slot = &c->bitmap;
        break;
    case Kind::Region: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    Object* previous = *slot;
    *slot = o;
    return Handle(previous);
}

BOOL DeleteObject(HGDIOBJ handle)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    Object* o = AsObject(handle);
    if (o == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a stock object succeeds and does nothing, so programs may delete whatever
    // SelectObject gave back.
    if (o->stock) return TRUE;
    // Deleting what a device context still uses would leave it drawing
    // with freed memory.
    for (DeviceContext* c : contexts)
        if (c->bitmap == o || c->brush == o || c->pen == o || c->font == o) return FALSE;
    // Erased from the table before it is freed, so the handle is no longer accepted. Pixels and
    // regions are shared, and last as long as a Target or a combined region still holds them.
    objects.erase(o);
    delete o;
    return TRUE;
}

// Returns the number of bytes written, or 0 for a bad handle, a null or too small buffer, or a
// kind other than bitmap and font. Only a DIB section gives out its pixel pointer.
int GetObject(HGDIOBJ handle, int size, LPVOID buffer)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    Object* o = AsObject(handle);
    if (o == nullptr || buffer == nullptr) return 0;
    if (o->kind == Kind::Bitmap && size >= static_cast<int>(sizeof(BITMAP))) {
        const Bitmap& b = o->bitmap;
        BITMAP info{0,
                    b.surface.width,
                    b.surface.height,
                    static_cast<LONG>(b.surface.stride),
                    1,
                    static_cast<WORD>(b.bitsPixel),
                    b.dib ? b.memory.get() : nullptr};
        std::memcpy(buffer, &info, sizeof info);
        return sizeof info;
    }
    if (o->kind == Kind::Font && size >= static_cast<int>(sizeof(LOGFONT))) {
        std::memcpy(buffer, &o->logFont, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    }
    return 0;
}

HDC GetDC(HWND window)
{
    if (display::Framebuffer() == nullptr) return nullptr;
    auto c = std::make_unique<DeviceContext>();
    // The window's place is worked out before the lock is taken. TargetOf falls back on this saved
    // rectangle when there is no window map; a null window means the whole screen.
    if (window != nullptr && !WindowOnScreen(window, c->windowRect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    c->window = window;
    c->brush = &stockObjects[WHITE_BRUSH];
    c->pen = &stockObjects[BLACK_PEN];
    c->font = &systemFont;
    std::lock_guard<std::mutex> guard(gdiLock);
    // The unique_ptr lets go only after the insert has succeeded; from then on the table owns the
    // context until ReleaseDC or DeleteDC.
    contexts.insert(c.get());
    return Handle(c.release());
}

int ReleaseDC(HWND, HDC dc)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    DeviceContext* c = AsContext(dc);
    // Memory DCs are refused here and have to go through DeleteDC, which accepts both sorts and
    // also frees the selected bitmap's mark.
    if (c == nullptr || c->memory) return 0;
    contexts.erase(c);
    delete c;
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    auto c = std::make_unique<DeviceContext>();
    c->memory = true;
    c->bitmap = &defaultBitmap;
    c->brush = &stockObjects[WHITE_BRUSH];
    c->pen = &stockObjects[BLACK_PEN];
    c->font = &systemFont;
    std::lock_guard<std::mutex> guard(gdiLock);
    contexts.insert(c.get());
    return Handle(c.release());
}

BOOL DeleteDC(HDC dc)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    DeviceContext* c = AsContext(dc);
    if (c == nullptr) return FALSE;
    // Without this the bitmap would stay marked for a DC that is gone, and no other DC could
    // select it.
    if (c->memory && !c->bitmap->stock) c->bitmap->bitmap.selectedInto = nullptr;
    contexts.erase(c);
    delete c;
    return TRUE;
}

BOOL GdiIsDeviceContext(HDC dc)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    return AsContext(dc) != nullptr ? TRUE : FALSE;
}

int GetDeviceCaps(HDC dc, int index)
{
    int bitsPixel = 16;
    {
        // The lock covers only the look at the DC and is released before the calls into the window
        // and display code.
        std::lock_guard<std::mutex> guard(gdiLock);
        DeviceContext* c = AsContext(dc);
        if (c == nullptr) return 0;
        if (c->memory) bitsPixel = c->bitmap->bitmap.bitsPixel;
    }
    switch (index) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return bitsPixel;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return static_cast<int>(display::Profile().dpi);
    default: return 0;
    }
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    RECT client;
    if (paint == nullptr || !GetClientRect(window, &client)) return nullptr;
    HDC dc = GetDC(window);
    if (dc == nullptr) return nullptr;
    std::memset(paint, 0, sizeof *paint);
    paint->hdc = dc;
    // The paint rectangle is the whole client area, not just the part that needs painting. The
    // window is validated only once a DC has been obtained, so a failed BeginPaint leaves it still
    // needing paint.
    paint->rcPaint = client;
    ValidateRect(window, nullptr);
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr) return FALSE;
    return ReleaseDC(window, paint->hdc) != 0 ? TRUE : FALSE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared first, so that after any failure the caller finds a null pointer.
    if (bits != nullptr) *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A negative biHeight marks a top-down bitmap; its absolute value is the number of rows.
    LONG width = h.biWidth, height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    PixelFormat format = PixelFormat::Rgb565;
    bool known = true;
    // Three layouts are accepted: 24-bit BGR, 16-bit BI_RGB, which means 555, and 16-bit
    // BI_BITFIELDS, whose three masks follow the header and must spell exactly 555 or 565.
    if (h.biBitCount == 24 && h.biCompression == BI_RGB) {
        format = PixelFormat::Bgr888;
    } else if (h.biBitCount == 16 && h.biCompression == BI_RGB) {
        format = PixelFormat::Rgb555;
    } else if (h.biBitCount == 16 && h.biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        std::memcpy(masks, info->bmiColors, sizeof masks);
        if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) format = PixelFormat::Rgb555;
        else known = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    } else {
        known = false;
    }
    if (!known || width <= 0 || width > kMaxBitmapSide || height <= 0 || height > kMaxBitmapSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Rows are rounded up to a multiple of 4 bytes. A width of 3 at 24 bits is 72 bits: (72 + 31)
    // / 32 = 3, times 4 is 12 bytes.
    ptrdiff_t stride = (static_cast<ptrdiff_t>(width) * h.biBitCount + 31) / 32 * 4;
    Object o;
    o.kind = Kind::Bitmap;
    Bitmap& b = o.bitmap;
    b.dib = true;
    b.bitsPixel = h.biBitCount;
    b.memory = std::shared_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(stride) * static_cast<size_t>(height)]());
    // Bottom-up rows: the first row in memory is the bottom one.
    if (h.biHeight > 0) {
        // Points the surface at the last row in memory and walks back, so y = 0 is the top for the
        // drawing code. With 2 rows of 12 bytes it starts at byte 12 with a stride of -12.
        b.surface = BitmapSurface(b.memory.get() + stride * (height - 1), static_cast<int>(width),
                                  static_cast<int>(height), -stride, format);
    } else {
        b.surface = BitmapSurface(b.memory.get(), static_cast<int>(width), static_cast<int>(height), stride, format);
    }
    // The program gets the start of the memory block whatever the row order, so in a bottom-up
    // bitmap this is the bottom row.
    if (bits != nullptr) *bits = b.memory.get();
    return Add(std::move(o));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    PixelFormat format = ScreenFormat(display::Framebuffer());
    int bitsPixel = 16;
    {
        std::lock_guard<std::mutex> guard(gdiLock);
        DeviceContext* c = AsContext(dc);
        if (c == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A memory DC passes on its selected bitmap's format. One that still holds the stock pixel
        // has no format of its own to give, so the screen's is used.
        if (c->memory && !c->bitmap->stock) {
            format = c->bitmap->bitmap.surface.format;
            bitsPixel = c->bitmap->bitmap.bitsPixel;
        }
    }
    if (width <= 0 || width > kMaxBitmapSide || height <= 0 || height > kMaxBitmapSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ptrdiff_t stride = (static_cast<ptrdiff_t>(width) * bitsPixel + 31) / 32 * 4;
    Object o;
    o.kind = Kind::Bitmap;
    o.bitmap.bitsPixel = bitsPixel;
    o.bitmap.memory =
        std::shared_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(stride) * static_cast<size_t>(height)]());
    o.bitmap.surface = BitmapSurface(o.bitmap.memory.get(), width, height, stride, format);
    return Add(std::move(o));
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    Target to;
    if (!TargetOf(target, to) || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller's coordinates are relative to the DC; adding the origin turns them into surface
    // coordinates, in which the clip is given.
    RECT wanted{to.origin.x + x, to.origin.y + y, to.origin.x + x + width, to.origin.y + y + height};
    RECT area = Intersect(wanted, to.clip);
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        COLORREF color = rop == BLACKNESS ? 0 : 0xFFFFFF;
        if (rop == PATCOPY) {
            std::lock_guard<std::mutex> guard(gdiLock);
            DeviceContext* c = AsContext(target);
            // The null brush paints nothing and still succeeds; a DC deleted since TargetOf makes
            // the call fail.
            if (c == nullptr || c->brush->hollow) return c != nullptr;
            color = c->brush->color;
        }
        if (!Empty(area)) FillArea(to, area, color);
        to.Drawn();
        return TRUE;
    }
    Target from;
    if (rop != SRCCOPY || !TargetOf(source, from)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The source rectangle, clipped to what the source has, clips the
    // target the same way.
    int shiftX = from.origin.x + sourceX - wanted.left, shiftY = from.origin.y + sourceY - wanted.top;
    // The shift takes surface coordinates of the target to those of the source, so clipping can go
    // both ways. Copying 50 pixels to x = -10 from source x = 0 leaves target 0..40; the shift of
    // 10 makes that source 10..50, a source 30 wide cuts it to 10..30, and shifting back gives
    // target 0..20.
    RECT sourceRect{area.left + shiftX, area.top + shiftY, area.right + shiftX, area.bottom + shiftY};
    RECT available = Intersect(sourceRect, from.clip);
    area = RECT{available.left - shiftX, available.top - shiftY, available.right - shiftX, available.bottom - shiftY};
    if (Empty(area)) return TRUE;
    CopyToTarget(to, area.left, area.top, from.surface, available.left, available.top, area.right - area.left,
                 area.bottom - area.top);
    to.Drawn();
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    COLORREF color;
    {
        std::lock_guard<std::mutex> guard(gdiLock);
        Object* o = AsObject(brush);
        if (rect == nullptr || o == nullptr || o->kind != Kind::Brush) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (o->hollow) return 1;
        // The colour is copied out so that the lock can be released before TargetOf takes it, and
        // the brush is not touched again.
        color = o->color;
    }
    Target to;
    if (!TargetOf(dc, to)) return 0;
    RECT area = Intersect(
        RECT{to.origin.x + rect->left, to.origin.y + rect->top, to.origin.x + rect->right, to.origin.y + rect->bottom},
        to.clip);
    if (!Empty(area)) FillArea(to, area, color);
    to.Drawn();
    return 1;
}

namespace {

// Swaps one field of a DC, named by a member pointer, and returns the old value, or `failure` for
// an unknown DC.
template <typename Field, typename Value> Value Exchange(HDC dc, Field field, Value value, Value failure)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    DeviceContext* c = AsContext(dc);
    if (c == nullptr) return failure;
    return std::exchange(c->*field, value);
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    // Stored colours are cut to 24 bits, so the failure value 0xFFFFFFFF can never be mistaken for
    // a previous colour.
    return Exchange(dc, &DeviceContext::textColor, color & 0xFFFFFF, 0xFFFFFFFFu);
}
COLORREF SetBkColor(HDC dc, COLORREF color)
{
    return Exchange(dc, &DeviceContext::bkColor, color & 0xFFFFFF, 0xFFFFFFFFu);
}

int SetBkMode(HDC dc, int mode)
{
    // Zero is neither mode, so it can stand for failure both here and for an unknown DC.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Exchange(dc, &DeviceContext::bkMode, mode, 0);
}

namespace {

HRGN AddRegion(Region region)
{
    Object o;
    o.kind = Kind::Region;
    o.region = std::make_shared<const Region>(std::move(region));
    return Add(std::move(o));
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    Region r;
    // The corners may come in any order; sorting them gives Inside and Box a rectangle with left
    // <= right and top <= bottom.
    r.rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return AddRegion(std::move(r));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (points == nullptr || count < 3 || count > 65536 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Region r;
    r.shape = Region::Shape::Polygon;
    r.points.assign(points, points + count);
    r.fillMode = fillMode;
    return AddRegion(std::move(r));
}

// Replaces the region behind the existing `dest` handle instead of making a new one, so `dest`
// must already be a region. It returns the kind of the result, or RGN_ERROR with `dest` untouched.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    Object* d = AsObject(dest);
    Object* a = AsObject(src1);
    // RGN_COPY has only one source, so src2 is not even looked up and may be anything.
    Object* b = mode == RGN_COPY ? nullptr : AsObject(src2);
    bool regions = d != nullptr && d->kind == Kind::Region && a != nullptr && a->kind == Kind::Region &&
                   (mode == RGN_COPY || (b != nullptr && b->kind == Kind::Region));
    if (!regions || mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    if (mode == RGN_COPY) {
        d->region = a->region;
    } else {
        Region combined;
        combined.shape = Region::Shape::Combined;
        combined.mode = mode;
        // The new node shares the operands' current regions. `dest` may therefore also be a
        // source: its old region lives on inside the new one.
        combined.first = a->region;
        combined.second = b->region;
        d->region = std::make_shared<const Region>(std::move(combined));
    }
    return KindOf(*d->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    Object* o = AsObject(region);
    if (o == nullptr || o->kind != Kind::Region) return FALSE;
    return Inside(*o->region, x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box)
{
    std::lock_guard<std::mutex> guard(gdiLock);
    Object* o = AsObject(region);
    if (o == nullptr || o->kind != Kind::Region || box == nullptr) return RGN_ERROR;
    *box = Box(*o->region);
    // An empty region may still have a box with coordinates, such as a zero-width rectangle at x =
    // 20; callers get all zeros instead.
    if (Empty(*box)) *box = RECT{0, 0, 0, 0};
    return KindOf(*o->region);
}
