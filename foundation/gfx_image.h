// GfxImage, the picture object of the graphics engine: 16-bit pixels in the
// display's format, row-major and top row first, an optional alpha plane of
// one value 0..32 a pixel, and the frame delays of an animated GIF. Every
// picture the programs draw is one. This module owns the buffers and the
// operations that size, fill, copy and mask an image; drawing it (blit.cpp,
// compose.cpp) and making it from another image (transform.cpp) are declared
// here too, since they are members.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_pixel.h"
#include "platform/types.h"

#include <vector>

struct IImage;  // platform/imaging.h
struct IBitmapImage;
struct IStream;

// A source rectangle and where it goes, cut to both sides by GfxClipPart.
struct GfxPart {
    long long srcX, srcY, x, y, width, height;
};

// Cuts the part to a sourceWidth x sourceHeight source and a targetWidth x
// targetHeight target; columns and rows cut at the left and top move the
// other side's start along. False when nothing is left.
bool GfxClipPart(GfxPart& part, LONG sourceWidth, LONG sourceHeight, LONG targetWidth, LONG targetHeight);

class GfxImage {
public:
    GfxImage() = default;
    ~GfxImage();
    GfxImage(const GfxImage&) = delete;
    GfxImage& operator=(const GfxImage&) = delete;
    // Takes the other image's buffers; a moved-to image hands its own to the
    // other, which frees them.
    GfxImage(GfxImage&& other) noexcept;
    GfxImage& operator=(GfxImage&& other) noexcept;

    // Lifetime and size.
    int Reset(bool freeBuffers);
    SIZE GetSize() const;
    // width x height with the pixel buffer grown when needed; the content of a
    // kept buffer stays. 0 (and an empty image) when the size is out of range
    // or the buffer cannot be had.
    int SetSize(LONG newWidth, LONG newHeight);
    // An alpha plane of width x height values, grown when needed; 0 when it
    // cannot be had (the image is then without plane).
    int MakeAlphaPlane();
    // The image can be drawn from: a pixel buffer holding width x height pixels.
    bool HasPixels() const;
    bool HasAlphaPlane() const;

    // Filling and masking.
    int CreateBlank(const GfxDisplay& display, LONG newWidth, LONG newHeight, BYTE fill, bool withAlpha,
                    BYTE alphaFill);
    int MakeColorKeyAlpha(BYTE alphaValue);
    int SetAlphaBand(LONG x, LONG bandWidth);
    int CopyFrom(const GfxImage& source, LONG copyWidth, LONG copyHeight, LONG srcX, LONG srcY, BYTE fill);
    // Delay of a frame counted from 1, in hundredths of a second; 0 outside
    // the loaded frames.
    DWORD GetFrameDelay(int frame) const;

    // Drawing onto the display (layout coordinates) and onto images.
    int DrawPart(GfxDisplay& display, LONG x, LONG y, LONG partWidth, LONG partHeight, LONG srcX, LONG srcY,
                 GfxDrawMode mode, int alphaValue) const;
    int Draw(GfxDisplay& display, LONG x, LONG y, LONG drawWidth, LONG drawHeight, GfxDrawMode mode,
             int alphaValue) const;
    // The whole picture with its top-left corner at x, y.
    int DrawWhole(GfxDisplay& display, LONG x, LONG y, GfxDrawMode mode, int alphaValue) const
    {
        return DrawPart(display, x, y, 0, 0, 0, 0, mode, alphaValue);
    }
    int Compose(const GfxDisplay& display, const GfxImage& source, LONG x, LONG y, LONG partWidth, LONG partHeight,
                LONG srcX, LONG srcY, GfxDrawMode mode, int alphaValue);
    // The screen as shown now, in physical layout.
    int CaptureScreen(const GfxDisplay& display);
    // Writes a screen-sized image over the whole back buffer at brightness 0..32.
    int PutFullScreen(GfxDisplay& display, int brightness) const;

    // Loading (image_load.h, load_*.cpp): from a file, a stream, an animated
    // GIF or a contact's picture, through the imaging service.
    int Load(const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth, LONG boxHeight, bool keep);
    int LoadFile(const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth, LONG boxHeight);
    int LoadFileKeep(const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth, LONG boxHeight);
    int LoadAnimatedGif(const GfxDisplay& display, LPCWSTR path, int* frameCount);
    HRESULT LoadStream(const GfxDisplay& display, IStream* stream, LONG boxWidth, LONG boxHeight);
    int LoadContactPicture(const GfxDisplay& display, int boxKind, LPCWSTR phoneNumber, LONG side);
    int DecodeWithAlpha(const GfxDisplay& display, IImage* picture, LONG decodeWidth, LONG decodeHeight, LONG left,
                        LONG top, LONG right, LONG bottom);
    int DecodeNative(const GfxDisplay& display, IImage* picture, LONG decodeWidth, LONG decodeHeight, LONG left,
                     LONG top, LONG right, LONG bottom);
    void ReleaseKeptPicture();
    // Lets the kept bitmap go (GfxCreateKeptBitmap makes it); the image's
    // release and reset do too.
    void ReleaseKeptBitmap();

    // Text (text.h): the text drawn on a plain background, optionally with a
    // hard drop shadow.
    int RenderText(const GfxDisplay& display, LONG fontHeight, LONG weight, COLORREF color, LPCWSTR text, UINT format,
                   LONG textWidth, LONG textHeight, LONG extraWidth, COLORREF background, bool shadow,
                   LONG shadowOffset);
    int RenderTextWithFont(const GfxDisplay& display, HFONT font, COLORREF color, LPCWSTR text, UINT format,
                           LONG textWidth, LONG textHeight, LONG extraWidth, COLORREF background, bool shadow,
                           LONG shadowOffset);

    // Transforms: this image := the source changed.
    int Rotate(const GfxImage& source, ScreenRotation rotation);
    int Blur(const GfxDisplay& display, const GfxImage& source, int kernel);
    int Scale(const GfxDisplay& display, const GfxImage& source, LONG newWidth, LONG newHeight);
    int Reflect(const GfxImage& source, LONG rows);

    LONG width = 0;
    LONG height = 0;
    WORD* pixels = nullptr;
    DWORD pixelBytes = 0;  // 2 x width x height
    BYTE* alpha = nullptr;
    DWORD alphaBytes = 0;                // 0: the image has no alpha plane
    std::vector<DWORD> frameDelays;      // one delay a frame, hundredths of a second
    IImage* keptPicture = nullptr;       // the decoded picture of a keeping load, for crops
    IBitmapImage* keptBitmap = nullptr;  // the kept picture at a chosen size, for the zoom

private:
    void DropAlphaPlane();

    DWORD pixelCapacity = 0;  // bytes allocated behind pixels
    DWORD alphaCapacity = 0;
};
