// The GfxDisplay object: back buffer, pixel format, rotation, suspend and
// resume, frames and presenting.
#include "foundation/gfx_display.h"
#include "platform/shell.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Keeps a packed 16-bit back buffer and copies it to the screen. AllocateBackBuffer sizes it from
// physicalWidth and physicalHeight, so these must be set first. SetRotation derives the corner
// pointers and layout steps from the buffer's address, so it has to run after an allocation.
// Present goes either straight to frameBuffer or through a surface lock, and both ways end in
// PresentRows. The suspended flag, set by Suspend and cleared by Resume, makes BeginDraw, EndDraw
// and Present fail.
GfxDisplay::GfxDisplay() = default;

GfxDisplay::~GfxDisplay() { FreeBuffers(); }

int GfxDisplay::AllocateBackBuffer()
{
    // Widened to 64 bits before multiplying, so the check below sees the true product. Twice that
    // product must fit the LONG byteCount.
    const int64_t pixels = static_cast<int64_t>(physicalWidth) * physicalHeight;
    if (physicalWidth <= 0 || physicalHeight <= 0 || 2 * pixels > INT32_MAX) {
        lastError = GfxErrorBackBuffer;
        return 0;
    }
    std::free(backBuffer);
    backBuffer = static_cast<WORD*>(std::calloc(static_cast<size_t>(pixels), 2));
    if (!backBuffer) {
        pixelCount = 0;
        byteCount = 0;
        lastError = GfxErrorBackBuffer;
        return 0;
    }
    pixelCount = static_cast<LONG>(pixels);
    byteCount = static_cast<LONG>(2 * pixels);
    // Packed whatever the screen memory's pitch: Present copies row by row.
    xStride = 2;
    // A 240 x 320 screen gives yStride 480, pixelCount 76800 and byteCount 153600.
    yStride = 2 * physicalWidth;
    return 1;
}

void GfxDisplay::SetPixelFormat(const GfxPixelFormat& format)
{
    pixelFormatId = format.pixelFormatId;
    formatFlag = format.formatFlag;
    blendShift = format.blendShift;
    redShift = format.redShift;
    greenShift = format.greenShift;
    blendMask = format.blendMask;
    greenMask = format.greenMask;
}

void GfxDisplay::SetRotationCode(ScreenRotation code)
{
    RestoreSurface();
    rotation = code;
    axesSwapped = (code == ScreenRotation90 || code == ScreenRotation270) ? 1 : 0;
}

void GfxDisplay::SetRotation(ScreenRotation code)
{
    SetRotationCode(code);  // restores a lost surface first
    // The corners follow the buffer and its strides, which only set-up changes.
    BYTE* base = reinterpret_cast<BYTE*>(backBuffer);
    if (base) {
        corner270 = reinterpret_cast<WORD*>(base + static_cast<ptrdiff_t>(physicalWidth - 1) * xStride);
        corner90 = reinterpret_cast<WORD*>(base + static_cast<ptrdiff_t>(physicalHeight - 1) * yStride);
        // One row past the end, less one pixel: for 240 x 320 that is byte 320 * 480 - 2 = 153598.
        corner180 = reinterpret_cast<WORD*>(base + static_cast<ptrdiff_t>(physicalHeight) * yStride - xStride);
    }
    // Each case picks the buffer corner where layout (0, 0) lies and the byte steps from there.
    // With 240 x 320 at 90 degrees the layout is 320 x 240, starts bottom-left, goes up a row
    // (-480) per layout x and right a pixel (+2) per layout y.
    switch (code) {
    case ScreenRotation90:
        layoutOrigin = corner90;
        layoutWidth = physicalHeight;
        layoutHeight = physicalWidth;
        layoutXStep = -yStride;
        layoutYStep = xStride;
        break;
    case ScreenRotation180:
        layoutOrigin = corner180;
        layoutWidth = physicalWidth;
        layoutHeight = physicalHeight;
        layoutXStep = -xStride;
        layoutYStep = -yStride;
        break;
    case ScreenRotation270:
        layoutOrigin = corner270;
        layoutWidth = physicalHeight;
        layoutHeight = physicalWidth;
        layoutXStep = yStride;
        layoutYStep = -xStride;
        break;
    default:
        layoutOrigin = backBuffer;
        layoutWidth = physicalWidth;
        layoutHeight = physicalHeight;
        layoutXStep = xStride;
        layoutYStep = yStride;
        break;
    }
}

int GfxDisplay::Suspend()
{
    AllKeys(FALSE);
    suspended = 1;
    return 1;
}

int GfxDisplay::Resume()
{
    AllKeys(TRUE);
    // The surface is restored before the flag is cleared, so frames are accepted again only after
    // the attempt.
    RestoreSurface();
    suspended = 0;
    return 1;
}

void GfxDisplay::RestoreSurface() const
{
    if (mode != DisplayModeDirectDraw || !primarySurface) return;
    if (primarySurface->IsLost() == DDERR_SURFACELOST) directDraw->RestoreAllSurfaces();
}

void GfxDisplay::FreeBuffers()
{
    // Screen memory is not this object's to free, so the pointer is only dropped; the back buffer
    // came from calloc.
    frameBuffer = nullptr;
    std::free(backBuffer);
    backBuffer = nullptr;
    corner270 = nullptr;
    corner90 = nullptr;
    corner180 = nullptr;
    layoutOrigin = nullptr;
    // Nothing may be drawn into the freed buffer: every walk clips to these.
    layoutWidth = 0;
    layoutHeight = 0;
    physicalWidth = 0;
    physicalHeight = 0;
    pixelCount = 0;
    byteCount = 0;
}

SIZE GfxDisplay::GetScreenSize() const { return SIZE{physicalWidth, physicalHeight}; }

bool GfxDisplay::IsSuspended() const { return suspended != 0; }

BYTE GfxDisplay::GetMode() const { return mode; }

GfxBlendForm GfxDisplay::BlendForm() const { return GfxBlendForm{blendShift, blendMask, redShift, greenMask}; }

int GfxDisplay::BeginDraw()
{
    if (suspended) {
        lastError = GfxErrorSuspended;
        return 0;
    }
    return 1;
}

// Presents nothing: it repeats the check, so a frame during which the display was suspended
// reports 0.
int GfxDisplay::EndDraw() { return BeginDraw(); }

int GfxDisplay::Present()
{
    if (suspended) {
        lastError = GfxErrorSuspended;
        return 0;
    }
    // From here on a 0 leaves lastError as it was; only suspension is recorded.
    if (!backBuffer) return 0;
    if (mode == DisplayModeDirectDraw) return PresentThroughSurface();
    if (mode != DisplayModeRawBuffer || !frameBuffer) return 0;
    PresentRows(frameBuffer, frameBufferPitch);
    return 1;
}

int GfxDisplay::PresentThroughSurface()
{
    if (!primarySurface) return 0;
    HRESULT locked = primarySurface->Lock(nullptr, &surfaceDesc, DDLOCK_DISCARD, nullptr);
    if (locked == DDERR_SURFACELOST) {
        if (directDraw->RestoreAllSurfaces() != DD_OK) return 0;
        locked = primarySurface->Lock(nullptr, &surfaceDesc, DDLOCK_DISCARD, nullptr);
    }
    if (locked != DD_OK) return 0;
    // The memory may have moved since set-up (a restore): copy to where this
    // lock says it is, and only when it still is the screen the back buffer holds.
    ScreenMemory memory{};
    // memory is read only after NaturalMemoryOrder has accepted the view. A size mismatch must
    // stop the copy, since PresentRows writes physicalHeight rows whatever the target holds.
    const bool same = NaturalMemoryOrder(SurfaceView(surfaceDesc), memory) && memory.width == physicalWidth &&
                      memory.height == physicalHeight;
    if (same) {
        frameBuffer = memory.first;
        frameBufferPitch = memory.pitch;
        PresentRows(frameBuffer, frameBufferPitch);
    }
    // Reached whether or not the frame was copied, so the lock is released on both paths.
    primarySurface->Unlock(nullptr);
    return same ? 1 : 0;
}

void GfxDisplay::PresentRows(BYTE* target, LONG pitch)
{
    const size_t rowBytes = static_cast<size_t>(physicalWidth) * 2;
    const BYTE* from = reinterpret_cast<const BYTE*>(backBuffer);
    // With no padding between rows one copy of byteCount does it. Otherwise each row goes alone:
    // 240 pixels into a pitch of 512 copies 480 bytes and skips 32.
    if (pitch == static_cast<LONG>(rowBytes)) {
        std::memcpy(target, from, static_cast<size_t>(byteCount));
        return;
    }
    for (LONG row = 0; row < physicalHeight; ++row)
        std::memcpy(target + static_cast<ptrdiff_t>(row) * pitch, from + row * rowBytes, rowBytes);
}
