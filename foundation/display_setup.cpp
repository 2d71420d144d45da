// Display set-up: the device models that need one back end, the raw frame
// buffer and DirectDraw back ends, the screen memory put into the panel's
// own order, and shutdown.
#include "foundation/gfx_display.h"
#include "foundation/image_load.h"
#include "foundation/screen_density.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/text.h"

#include <cstdlib>

namespace {
// Tried in this order: the longer Samsung row must come before the shorter.
const DeviceModeQuirk DeviceModeQuirks[] = {
    {u"ELF", DisplayModeRawBuffer},
    {u"MDA", DisplayModeRawBuffer},
    {u"Xda", DisplayModeRawBuffer},
    {u"TITA", DisplayModeRawBuffer},
    {u"VOGU", DisplayModeRawBuffer},
    {u"NIKI", DisplayModeRawBuffer},
    {u"Kaiser", DisplayModeRawBuffer},
    {u"Polaris", DisplayModeRawBuffer},
    {u"P3050", DisplayModeRawBuffer},
    {u"DIA", DisplayModeRawBuffer},
    {u"RAPH", DisplayModeRawBuffer},
    {u"BLACK", DisplayModeRawBuffer},
    {u"X1", DisplayModeRawBuffer},
    {u"Palm Treo 800w", DisplayModeDirectDraw},
    {u"Asus CANNES", DisplayModeDirectDraw},
    {u"PM300", DisplayModeRawBuffer},
    {u"SAMSUNG SCH-i770", DisplayModeDirectDraw},
    {u"SAMSUNG", DisplayModeRawBuffer},
};

using DirectDrawCreateFunction = HRESULT (*)(GUID*, IDirectDraw**, IUnknown*);
}  // namespace

// Tells the two supported 16-bit layouts apart by their masks. Both keep blue in the low five
// bits, so the red and green masks decide; any other layout gives null, which makes InitDirectDraw
// give up the surface.
const GfxPixelFormat* SurfacePixelFormat(const DDPIXELFORMAT& format)
{
    if (format.dwRGBBitCount != 16 || format.dwBBitMask != 0x001F) return nullptr;
    if (format.dwRBitMask == 0xF800 && format.dwGBitMask == 0x07E0) return &GfxFormat565;
    if (format.dwRBitMask == 0x7C00 && format.dwGBitMask == 0x03E0) return &GfxFormat555;
    return nullptr;
}

// Both pitches are signed byte steps from one pixel to its neighbour along x and along y, so a
// rotated or mirrored surface can be described as well.
ScreenMemoryView SurfaceView(const DDSURFACEDESC& desc)
{
    return ScreenMemoryView{static_cast<BYTE*>(desc.lpSurface), desc.lXPitch, desc.lPitch,
                            static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
}

// The first row whose text begins the OEM string, without regard to case, decides the mode.
// "SAMSUNG SCH-i770" gets DirectDraw, while any other string starting with "SAMSUNG" falls through
// to the raw buffer row. Without a match the mode passed in comes back unchanged.
BYTE ApplyDeviceModeQuirks(LPCWSTR oemInfo, BYTE mode)
{
    for (const DeviceModeQuirk& quirk : DeviceModeQuirks)
        if (_wcsnicmp(oemInfo, quirk.oemPrefix, wcslen(quirk.oemPrefix)) == 0) return quirk.mode;
    return mode;
}

// Redescribes a view in screen orientation as plain rows from the lowest address, with positive
// steps. For example, a 240 by 320 view with xStep 640 and yStep -2 has its rows along y: width
// 320, height 240, pitch 640, and first moves back by 319 * 2 = 638 bytes. The result is false,
// with nothing usable in memory, when neither step is one 16-bit pixel.
bool NaturalMemoryOrder(const ScreenMemoryView& view, ScreenMemory& memory)
{
    if (!view.first || view.width <= 0 || view.height <= 0) return false;
    // The step of one pixel runs along the panel's rows, the other one across them.
    if (std::abs(view.xStep) == 2) {
        memory.width = view.width;
        memory.height = view.height;
        memory.pitch = std::abs(view.yStep);
    } else if (std::abs(view.yStep) == 2) {
        memory.width = view.height;
        memory.height = view.width;
        memory.pitch = std::abs(view.xStep);
    } else {
        return false;
    }
    // A pitch shorter than one row of 2-byte pixels would make neighbouring rows overlap, so such
    // a view is refused.
    if (memory.pitch < 2 * memory.width) return false;
    // With a negative step the view's first pixel lies at the high end of that axis. Moving to the
    // axis's last pixel reaches the low end; both axes can need this at once.
    std::ptrdiff_t offset = 0;
    if (view.xStep < 0) offset += static_cast<std::ptrdiff_t>(view.width - 1) * view.xStep;
    if (view.yStep < 0) offset += static_cast<std::ptrdiff_t>(view.height - 1) * view.yStep;
    memory.first = view.first + offset;
    return true;
}

// The members change only after the view has been accepted, so a refused view leaves the frame
// buffer fields as they were for the other back end to fill.
bool GfxDisplay::UseScreenMemory(const ScreenMemoryView& view)
{
    ScreenMemory memory{};
    if (!NaturalMemoryOrder(view, memory)) return false;
    frameBuffer = memory.first;
    frameBufferPitch = memory.pitch;
    physicalWidth = memory.width;
    physicalHeight = memory.height;
    return true;
}

// Returns 1 on success, 0 when the back buffer cannot be allocated, and otherwise an error code.
// displayMode goes in as the wish and comes out as the back end really in use, after the device
// table and a possible fallback have changed it.
int GfxDisplay::Init(HWND mainWindow, BYTE& displayMode)
{
    window = mainWindow;
    WCHAR oemInfo[256] = {};
    if (SystemParametersInfo(SPI_GETOEMINFO, sizeof oemInfo, oemInfo, 0))
        displayMode = ApplyDeviceModeQuirks(oemInfo, displayMode);
    if (displayMode == DisplayModeGdi) displayMode = DisplayModeDirectDraw;
    // A mode no back end answers to counts as the default's.
    if (displayMode != DisplayModeRawBuffer) displayMode = DisplayModeDirectDraw;

    // Just two modes are left at this point, and each branch tries its own back end first and the
    // other one second.
    bool ready = false;
    if (displayMode == DisplayModeRawBuffer) {
        if (InitRawFrameBuffer(mainWindow)) {
            ready = true;
        } else if (InitDirectDraw(mainWindow)) {
            ready = true;
            displayMode = DisplayModeDirectDraw;
        }
    } else if (displayMode == DisplayModeDirectDraw) {
        // A failed InitDirectDraw has already released what it acquired, so the raw buffer attempt
        // starts with no DirectDraw object held.
        if (InitDirectDraw(mainWindow)) {
            ready = true;
        } else if (InitRawFrameBuffer(mainWindow)) {
            ready = true;
            displayMode = DisplayModeRawBuffer;
        }
    }
    if (!ready) {
        lastError = GfxErrorNoBackEnd;
        const int platformError = static_cast<int>(GetLastError());
        // 1 is success and 0 another failure: neither may stand for this one.
        return platformError == 0 || platformError == 1 ? GfxInitNoBackEnd : platformError;
    }

    if (!AllocateBackBuffer()) return 0;
    mode = displayMode;
    AllKeys(TRUE);
    SetRotation(GfxQueryRotation());
    return 1;
}

// Asks the display driver for its frame buffer through an escape call. Returns 0 if the driver
// does not answer, the format is not 16-bit 565 or 555, or the memory layout is refused.
int GfxDisplay::InitRawFrameBuffer(HWND mainWindow)
{
    HDC dc = GetDC(mainWindow);
    if (!dc) return 0;
    RawFrameBufferInfo info{};
    const int answer = ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, reinterpret_cast<LPSTR>(&info));
    ReleaseDC(mainWindow, dc);
    // ExtEscape gives 0 for an escape the driver does not implement and a negative value for an
    // error.
    if (answer <= 0) return 0;

    const GfxPixelFormat* format = info.wFormat == FORMAT_565   ? &GfxFormat565
                                   : info.wFormat == FORMAT_555 ? &GfxFormat555
                                                                : nullptr;
    if (!format || info.wBPP != 16) return 0;
    backEndXStride = info.cxStride;
    backEndYStride = info.cyStride;
    bitsPerPixel = info.wBPP;
    // The size is the screen's; the block's own counts are not trusted.
    const ScreenMemoryView view{static_cast<BYTE*>(info.pFramePointer), info.cxStride, info.cyStride,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!UseScreenMemory(view)) return 0;
    SetPixelFormat(*format);
    return 1;
}

// Loads DirectDraw at run time, so a device without the library merely fails here and Init can
// fall back. Every failure after the load goes through ReleaseDirectDraw, which copes with a
// set-up that stopped halfway.
int GfxDisplay::InitDirectDraw(HWND mainWindow)
{
    directDrawLibrary = LoadLibrary(u"ddraw.dll");
    if (!directDrawLibrary) return 0;
    directDrawCreate = GetProcAddress(directDrawLibrary, u"DirectDrawCreate");
    auto create = reinterpret_cast<DirectDrawCreateFunction>(directDrawCreate);
    if (!create || create(nullptr, &directDraw, nullptr) != DD_OK) {
        ReleaseDirectDraw();
        return 0;
    }
    DDCAPS driver{}, emulation{};
    // DirectDraw reads dwSize to know which structure it was given, so it has to be set before the
    // call; the same holds for the surface descriptions below.
    driver.dwSize = emulation.dwSize = sizeof(DDCAPS);
    if (directDraw->SetCooperativeLevel(mainWindow, 0) != DD_OK || directDraw->GetCaps(&driver, &emulation) != DD_OK ||
        !(driver.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE)) {
        ReleaseDirectDraw();
        return 0;
    }
    DDSURFACEDESC request{};
    request.dwSize = sizeof request;
    request.dwFlags = DDSD_CAPS;
    const DWORD memory = (driver.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    request.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | memory;
    if (directDraw->CreateSurface(&request, &primarySurface, nullptr) != DD_OK) {
        ReleaseDirectDraw();
        return 0;
    }
    surfaceDesc = DDSURFACEDESC{};
    surfaceDesc.dwSize = sizeof surfaceDesc;
    // Locking is what fills in the surface's address, pitches and pixel format, which the lines
    // below read.
    if (primarySurface->Lock(nullptr, &surfaceDesc, DDLOCK_WAITNOTBUSY, nullptr) != DD_OK) {
        ReleaseDirectDraw();
        return 0;
    }
    backEndXStride = surfaceDesc.lXPitch;
    backEndYStride = surfaceDesc.lPitch;
    bitsPerPixel = static_cast<LONG>(surfaceDesc.ddpfPixelFormat.dwRGBBitCount);
    const GfxPixelFormat* format = SurfacePixelFormat(surfaceDesc.ddpfPixelFormat);
    ScreenMemoryView view = SurfaceView(surfaceDesc);
    // The size comes from the screen metrics, as in the raw buffer path, and replaces the one
    // SurfaceView took from the description.
    view.width = GetSystemMetrics(SM_CXSCREEN);
    view.height = GetSystemMetrics(SM_CYSCREEN);
    // The format is tested first, so an unsupported one never reaches the frame buffer fields.
    const bool usable = format && UseScreenMemory(view);
    // The unlock comes before the test because it is due on both outcomes, and on failure the
    // surface is released right after.
    primarySurface->Unlock(nullptr);
    if (!usable) {
        ReleaseDirectDraw();
        return 0;
    }
    SetPixelFormat(*format);
    return 1;
}

// The order matters: the surface goes before the object that created it, and the library last,
// since both Release calls run code inside it. Clearing each pointer makes a second call harmless.
void GfxDisplay::ReleaseDirectDraw()
{
    if (primarySurface) primarySurface->Release();
    primarySurface = nullptr;
    if (directDraw) directDraw->Release();
    directDraw = nullptr;
    if (directDrawLibrary) FreeLibrary(directDrawLibrary);
    directDrawLibrary = nullptr;
    directDrawCreate = nullptr;
}

// Undoes Init: AllKeys(FALSE) pairs with its AllKeys(TRUE). With the raw buffer back end in use
// there is normally no DirectDraw object left to release.
int GfxDisplay::Shutdown()
{
    AllKeys(FALSE);
    ReleaseDirectDraw();
    FreeBuffers();
    return 1;
}
