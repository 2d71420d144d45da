// The display surface of a program: a packed 16-bit back buffer in the
// screen's pixel format and physical layout, the mapping from the layout the
// program draws in (which follows the screen rotation) to back-buffer
// addresses, the pixel format every blend needs, the suspended state, and
// the drawing that needs no image: lines, fills, clear, fade and grey filter.
// Presenting copies the back buffer into the screen memory row by row. The
// screen memory is reached through the display driver's raw frame buffer or
// through the DirectDraw primary surface, whichever the device allows.
#pragma once

struct IImagingFactory;

#include "foundation/gfx_pixel.h"
#include "platform/ddraw.h"
#include "platform/library.h"
#include "platform/types.h"

enum GfxDisplayMode : BYTE {
    DisplayModeRawBuffer = 1,
    DisplayModeDirectDraw = 2,
    DisplayModeGdi = 3,  // accepted, runs as DirectDraw
};

enum GfxError : LONG {
    GfxErrorNoBackEnd = 100,
    GfxErrorBackBuffer = 102,
    GfxErrorSuspended = 105,
    GfxErrorNullObject = 113,
};

// The platform's display-orientation codes.
enum ScreenRotation : BYTE {
    ScreenRotation0 = 0,
    ScreenRotation90 = 1,
    ScreenRotation180 = 2,
    ScreenRotation270 = 4,
};

// Type tags that selectable objects carry as their first field.
enum GfxObjectTag : LONG {
    GfxTagPen = 10000,
    GfxTagBrush = 10001,
};

// GfxDisplay::Init's result when no back end could be used and the
// platform's last error would read as 0 or 1.
inline constexpr int GfxInitNoBackEnd = -100;

// A device model whose display works through one back end only.
struct DeviceModeQuirk {
    const WCHAR* oemPrefix;
    GfxDisplayMode mode;
};
// The mode a device must use: that of the first row whose text begins the
// OEM text (compared without case, over the row's length); mode itself when
// no row matches.
BYTE ApplyDeviceModeQuirks(LPCWSTR oemInfo, BYTE mode);

// Screen memory as a back end describes it: the address of the pixel the
// user sees top-left, the byte steps one pixel right and one pixel down, and
// the size the user sees.
struct ScreenMemoryView {
    BYTE* first;
    LONG xStep;
    LONG yStep;
    LONG width;
    LONG height;
};
// The same memory in the panel's own order: the first pixel at the lowest
// address, rows of width pixels pitch bytes apart.
struct ScreenMemory {
    BYTE* first;
    LONG pitch;
    LONG width;
    LONG height;
};
// False when the steps describe no memory a packed back buffer can be copied
// into row by row (no step of one pixel, or rows shorter than a row of pixels).
bool NaturalMemoryOrder(const ScreenMemoryView& view, ScreenMemory& memory);
// What a locked DirectDraw surface describes.
ScreenMemoryView SurfaceView(const DDSURFACEDESC& desc);
// The engine's format for a surface's pixels; null for one it cannot draw
// (not 16 bits, or masks of neither 565 nor 555).
const GfxPixelFormat* SurfacePixelFormat(const DDPIXELFORMAT& format);

// A fill colour selected into a display.
struct GfxBrush {
    LONG typeTag = GfxTagBrush;
    WORD color = 0;  // native colour of the display's format

    int SetColor(WORD nativeColor);
};

class GfxDisplay {
public:
    GfxDisplay();
    ~GfxDisplay();
    GfxDisplay(const GfxDisplay&) = delete;
    GfxDisplay& operator=(const GfxDisplay&) = delete;

    // Set-up with the program's main window. displayMode comes in as the
    // DisplayMode setting plus one and goes out as the mode in use; a device
    // model in DeviceModeQuirks overrides it, DisplayModeGdi and any mode
    // that names no back end run as DisplayModeDirectDraw (the default), and
    // each mode falls back on the other back end.
    // Results: 1 ready; 0 when the back buffer cannot be had (lastError
    // GfxErrorBackBuffer); when neither back end can be used, lastError
    // GfxErrorNoBackEnd and the platform's last error, or GfxInitNoBackEnd
    // when that would read 0 or 1. Anything but 1 leaves the display unusable.
    int Init(HWND mainWindow, BYTE& displayMode);
    // The back ends: 1 when usable, with the screen memory, its size and the
    // pixel format recorded.
    int InitRawFrameBuffer(HWND mainWindow);
    int InitDirectDraw(HWND mainWindow);
    // Turns the all-keys switch off, lets DirectDraw go, frees the back buffer.
    int Shutdown();
    // DirectDraw only: restores the surfaces when the device took the memory.
    void RestoreSurface() const;

    // The back buffer is sized from physicalWidth x physicalHeight and packed
    // (xStride 2, yStride 2 x physicalWidth); 0 with lastError
    // GfxErrorBackBuffer when it cannot be had.
    int AllocateBackBuffer();
    void SetPixelFormat(const GfxPixelFormat& format);
    // Turns the layout: origin, size and steps follow the code (0, 1, 2, 4).
    void SetRotation(ScreenRotation code);
    // Only records the rotation; the layout stays as it is.
    void SetRotationCode(ScreenRotation code);
    // While suspended frames are refused; the all-keys switch follows.
    int Suspend();
    int Resume();
    void FreeBuffers();

    SIZE GetScreenSize() const;
    bool IsSuspended() const;
    BYTE GetMode() const;
    GfxBlendForm BlendForm() const;

    // Frames.
    int BeginDraw();
    int EndDraw();
    // Shows the back buffer. Through DirectDraw it locks the surface
    // (restoring it once when lost) and copies to where that lock puts the
    // screen; the frame is dropped (0) when the surface cannot be locked or
    // no longer holds a screen of the back buffer's size.
    int Present();
    // Copies the back buffer to screen memory whose rows lie pitch bytes apart.
    void PresentRows(BYTE* target, LONG pitch);

    // Drawing without images. HLine, VLine and FillRectPhysical take physical
    // coordinates, Line and FillRect layout coordinates of the given rotation;
    // end coordinates are exclusive.
    int Clear(BYTE fill);
    WORD RgbToNative(int red, int green, int blue) const;
    int HLine(int x1, int y1, int x2, int y2, WORD color, int alpha);
    int VLine(int x1, int y1, int x2, int y2, WORD color, int alpha);
    int Line(int x1, int y1, int x2, int y2, ScreenRotation rotation, WORD color, int alpha);
    // Fills with the selected brush; 0 when no brush is selected.
    int FillRectPhysical(int x1, int y1, int x2, int y2, int alpha);
    int FillRect(int x1, int y1, int x2, int y2, int alpha, ScreenRotation rotation);
    // object begins with its LONG type tag. Returns the object it replaces.
    void* Select(void* object);
    // Darkens the screen to black in steps of step / 32, presenting each frame.
    int FadeOut(int step);
    void Grayscale();

    LONG xStride = 0;
    LONG yStride = 0;
    LONG layoutWidth = 0;
    LONG layoutHeight = 0;
    LONG layoutXStep = 0;  // bytes for layout x + 1
    LONG layoutYStep = 0;  // bytes for layout y + 1
    BYTE blendShift = 0;
    BYTE redShift = 0;
    BYTE greenShift = 0;
    DWORD blendMask = 0;
    DWORD greenMask = 0;
    ScreenRotation rotation = ScreenRotation0;
    IImagingFactory* imagingFactory = nullptr;  // the process's, fetched by Init
    DWORD pixelFormatId = 0;
    BYTE axesSwapped = 0;
    WORD* corner270 = nullptr;  // top-right pixel
    WORD* corner90 = nullptr;   // bottom-left pixel
    WORD* corner180 = nullptr;  // last pixel
    WORD* backBuffer = nullptr;
    WORD* layoutOrigin = nullptr;
    BYTE* frameBuffer = nullptr;
    LONG frameBufferPitch = 0;  // bytes between rows of the screen memory, set with frameBuffer
    LONG physicalWidth = 0;
    LONG physicalHeight = 0;
    LONG backEndXStride = 0;
    LONG backEndYStride = 0;
    LONG bitsPerPixel = 0;
    LONG formatFlag = 0;
    BYTE mode = 0;
    LONG pixelCount = 0;
    LONG byteCount = 0;
    LONG suspended = 0;
    HWND window = nullptr;
    LONG lastError = 0;
    void* penSlot = nullptr;
    GfxBrush* brushSlot = nullptr;
    IDirectDraw* directDraw = nullptr;
    DDSURFACEDESC surfaceDesc{};  // every lock of the primary surface fills it
    IDirectDrawSurface* primarySurface = nullptr;
    HMODULE directDrawLibrary = nullptr;
    FARPROC directDrawCreate = nullptr;

private:
    // Records the screen memory in the panel's order; false when it cannot be served.
    bool UseScreenMemory(const ScreenMemoryView& view);
    void ReleaseDirectDraw();
    int PresentThroughSurface();
    void FillPhysical(long long x1, long long y1, long long x2, long long y2, int alpha);
    void HorizontalRun(long long x1, long long x2, long long y, WORD color, int alpha);
    void VerticalRun(long long x, long long y1, long long y2, WORD color, int alpha);
};

// Darkens the whole back buffer in place to factor / 32 of each channel
// (32 leaves it, 16 halves it, 0 makes it black).
void GfxDimDisplay(GfxDisplay& display, int factor);
