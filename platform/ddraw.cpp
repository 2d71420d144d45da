// DirectDraw's primary surface over the device's frame buffer.
#include "platform/ddraw.h"
#include "platform/display.h"

#include <algorithm>
#include <cstring>

namespace {

// The turned screen over the panel's memory. A reversed profile describes
// it from the far corner, as half a turn more.
ScreenView SurfaceView(const IDirectDraw& dd)
{
    // The rotation is read anew on every call because the device may turn the screen between two
    // locks.
    const FramebufferHeader& h = *dd.screen;
    uint32_t degrees = h.rotation.load();
    // The remainder keeps the angle within a full turn: 0 becomes 180, and 270 becomes 450 % 360 =
    // 90.
    if (dd.layout == static_cast<int>(proto::SurfaceLayout::Reversed)) degrees = (degrees + 180) % 360;
    return ViewOfPanel(h.width, h.height, h.pitch, degrees);
}

// Fills the whole description from zero. GetCaps does not use it; Lock does, after it has checked
// the rectangle, since the offset below is computed without a bounds check.
void Describe(const IDirectDraw& dd, DDSURFACEDESC& desc, const RECT* rect)
{
    const FramebufferHeader& h = *dd.screen;
    ScreenView view = SurfaceView(dd);
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_XPITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(view.width);
    desc.dwHeight = static_cast<DWORD>(view.height);
    desc.lXPitch = static_cast<LONG>(view.xStep);
    desc.lPitch = static_cast<LONG>(view.yStep);
    // The view's origin is the byte offset of the turned (0, 0). The const is cast away because
    // the caller draws through this pointer.
    desc.lpSurface = FramebufferPixels(const_cast<FramebufferHeader*>(&h)) + view.origin;
    // Both pitches are in bytes and signed, so one formula serves every rotation. With lPitch 480
    // and lXPitch 2, a rectangle at left 10, top 5 starts 5 * 480 + 10 * 2 = 2420 bytes on.
    if (rect != nullptr)
        desc.lpSurface = static_cast<uint8_t*>(desc.lpSurface) + rect->top * desc.lPitch + rect->left * desc.lXPitch;
    DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    f.dwSize = sizeof f;
    f.dwFlags = DDPF_RGB;
    f.dwRGBBitCount = 16;
    bool is555 = h.format == 555;
    // 555 gives each colour five bits and leaves the top bit unused; 565 gives green the sixth
    // bit.
    f.dwRBitMask = is555 ? 0x7C00 : 0xF800;
    f.dwGBitMask = is555 ? 0x03E0 : 0x07E0;
    f.dwBBitMask = 0x001F;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY;
    // The size is that of the whole buffer, even when a rectangle was asked for.
    desc.dwSurfaceSize = h.pitch * h.height;
}

const LibraryExport kDirectDrawExports[] = {
    {u"DirectDrawCreate", 0, reinterpret_cast<FARPROC>(&DirectDrawCreate)},
};
// The last value is the number of entries in the export array and has to grow with it.
const LibraryTable kDirectDraw = {u"ddraw.dll", kDirectDrawExports, 1};

}  // namespace

const LibraryTable& DirectDrawLibrary() { return kDirectDraw; }

HRESULT DirectDrawCreate(GUID*, IDirectDraw** directDraw, IUnknown* outer)
{
    if (directDraw == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    FramebufferHeader* screen = display::Framebuffer();
    if (screen == nullptr || !display::Profile().hasDirectDraw) return DDERR_GENERIC;
    // The new object starts with one reference, the caller's, to be given back through Release.
    auto* dd = new IDirectDraw;
    dd->screen = screen;
    dd->layout = static_cast<int>(display::Profile().surfaceLayout);
    *directDraw = dd;
    return DD_OK;
}

HRESULT IDirectDraw::SetCooperativeLevel(HWND, DWORD)
{
    // Window and flags are ignored; the call only opens the way for CreateSurface, which refuses
    // until it has been made.
    cooperative = true;
    return DD_OK;
}

HRESULT IDirectDraw::GetCaps(DDCAPS* driver, DDCAPS* emulation)
{
    // Both sizes are checked before either structure is written, so a refusal leaves both as they
    // were.
    for (DDCAPS* caps : {driver, emulation}) {
        if (caps != nullptr && caps->dwSize < sizeof(DDCAPS)) return DDERR_INVALIDPARAMS;
    }
    if (driver != nullptr) {
        // The caller's size is saved across the clearing. Only sizeof(DDCAPS) bytes are cleared,
        // even if the caller states a larger structure.
        DWORD size = driver->dwSize;
        std::memset(driver, 0, sizeof *driver);
        driver->dwSize = size;
        driver->dwVidMemTotal = screen->pitch * screen->height;
        driver->dwVidMemStride = screen->pitch;
        driver->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY;
    }
    if (emulation != nullptr) {
        // Apart from the size everything stays zero: no emulated capabilities are reported.
        DWORD size = emulation->dwSize;
        std::memset(emulation, 0, sizeof *emulation);
        emulation->dwSize = size;
    }
    return DD_OK;
}

HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer)
{
    if (desc == nullptr || surface == nullptr || outer != nullptr || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!cooperative) return DDERR_NOCOOPERATIVELEVELSET;
    if (!(desc->dwFlags & DDSD_CAPS) || !(desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE)) return DDERR_UNSUPPORTED;
    // The list therefore holds at most one surface; a new one can be made once the old one is
    // fully released.
    if (!surfaces.empty()) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    auto* made = new IDirectDrawSurface;
    made->owner = this;
    made->screen = screen;
    // Starting from the present loss count makes the new surface usable at once; earlier losses do
    // not concern it.
    made->lossSeen = screen->surfaceLoss.load();
    surfaces.push_back(made);
    // This reference belongs to the surface, whose last Release gives it back.
    AddRef();
    *surface = made;
    return DD_OK;
}

HRESULT IDirectDraw::RestoreAllSurfaces()
{
    for (IDirectDrawSurface* s : surfaces) s->Restore();
    return DD_OK;
}

ULONG IDirectDraw::AddRef() { return ++references; }

ULONG IDirectDraw::Release()
{
    ULONG left = --references;
    if (left == 0) delete this;
    return left;
}

HRESULT IDirectDrawSurface::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD, HANDLE)
{
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    // Loss is tested before the lock flag, so a surface that was locked when it was lost reports
    // the loss, and Restore then clears the lock.
    if (IsLost() != DD_OK) return DDERR_SURFACELOST;
    if (locked) return DDERR_SURFACEBUSY;
    ScreenView view = SurfaceView(*owner);
    // The rectangle is in turned coordinates with right and bottom exclusive: on a 320 by 240 view
    // (0, 0, 320, 240) passes, while an empty rectangle is refused.
    if (rect != nullptr && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
                            rect->right > view.width || rect->bottom > view.height))
        return DDERR_INVALIDPARAMS;
    Describe(*owner, *desc, rect);
    locked = true;
    return DD_OK;
}

HRESULT IDirectDrawSurface::Unlock(RECT*)
{
    if (!locked) return DDERR_NOTLOCKED;
    locked = false;
    // The count moves on every successful Unlock, whether or not pixels were written.
    screen->generation.fetch_add(1);
    return DD_OK;
}

// Loss is a difference of counts, not a flag: with lossSeen 3 and a count of 4 the surface stays
// lost until Restore takes over the 4.
HRESULT IDirectDrawSurface::IsLost() { return screen->surfaceLoss.load() != lossSeen ? DDERR_SURFACELOST : DD_OK; }

HRESULT IDirectDrawSurface::Restore()
{
    lossSeen = screen->surfaceLoss.load();
    // A lock does not outlive a restore: the caller must call Lock again for a current pointer,
    // and Unlock before that gives DDERR_NOTLOCKED.
    locked = false;
    return DD_OK;
}

ULONG IDirectDrawSurface::Release()
{
    ULONG left = --references;
    if (left == 0) {
        // The order matters: the surface leaves its owner's list first, because the owner's
        // Release may delete the owner. The surface itself goes last, and the result comes from a
        // local.
        std::erase(owner->surfaces, this);
        owner->Release();
        delete this;
    }
    return left;
}
