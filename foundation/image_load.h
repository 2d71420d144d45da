// Image loading: how a GfxImage is filled from a file, a stream, an animated
// GIF or a contact's picture through the platform's imaging service. The
// loaders themselves are GfxImage members (gfx_image.h); this header holds
// the helpers around them: the process's one imaging factory, fitting a
// size into a box, file streams and the ".png" name rule.
//
// Scaling modes of GfxImage::LoadFile and LoadFileKeep, for a box of width
// x height (0 x 0: the screen in its current orientation):
//   0      never scaled;
//   2      when both picture sides exceed the box's longer side: a thumbnail;
//   3      when either side exceeds the box's shorter side: fitted into the box;
//   4      always fitted into the box;
//   other  when both sides exceed the box's longer side: the long side fitted.
// A picture whose format has alpha keeps it in the alpha plane only when its
// file name ends in ".png".
#pragma once

#include "foundation/gfx_image.h"
#include "platform/imaging.h"
#include "platform/types.h"

enum GfxLoadMode : int {
    LoadOwnSize = 0,
    LoadThumbnail = 2,
    LoadFitWhenLarger = 3,
    LoadFit = 4,
};

// Box kinds of GfxImage::LoadContactPicture.
enum GfxContactBox : int {
    ContactBoxSquare = 2,   // side x side
    ContactBoxQuarter = 3,  // half the screen each way
};

// The delay an animated GIF frame gets when its file gives none (or 0),
// in hundredths of a second.
inline constexpr DWORD GfxDefaultFrameDelay = 10;

// The process's imaging factory, made on first use and kept for the
// process; null when it cannot be made.
IImagingFactory* GfxGetImagingFactory();

// Scales *width x *height to fit the box keeping the aspect ratio, a side
// within one pixel of the box taking the box's. Returns the first width
// computed (the box width when a pointer is null, which changes nothing).
LONG GfxFitSize(LONG boxWidth, LONG boxHeight, LONG* width, LONG* height);

// The file holds at most limit bytes (a picture file is read whole before
// it is decoded).
bool GfxFileWithin(LPCWSTR path, DWORD limit);

// The whole file in a movable memory block behind a memory stream that does
// not free it: the caller asks the stream for its block, frees the block and
// releases the stream (GfxCloseFileStream does all three).
HRESULT GfxOpenFileStream(LPCWSTR path, IStream** stream);
void GfxCloseFileStream(IStream* stream);

// The stream's size (its low 32 bits), leaving it at its start.
HRESULT GfxGetStreamSize(IStream* stream, DWORD* size);

// Screen pictures, those that fill the screen (the wallpaper, the album
// art): such a picture is decoded at the smallest of its decoder's scales
// that still covers the size it is shown at, and refused when that decode,
// or its file, would take more than four screens' worth of decoded pixels
// (4 bytes each): the program showing it keeps to its memory however large
// the picture is.
inline constexpr DWORD GfxScreenPictureScreens = 4;
DWORD GfxScreenPictureLimit(const GfxDisplay& display);

// The size a picture of the information's format and size is decoded at to
// be shown at width x height: a JPEG at the smallest eighth of its size (1/8
// to 8/8) that still covers it, any other format at its own size.
SIZE GfxDecodedSize(const ImageInfo& info, LONG width, LONG height);

// GfxImage::Load of a screen picture from a file (the scaling mode and box as
// there); 0 and an empty image for a picture beyond the limit.
int GfxLoadScreenPicture(GfxImage& image, const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth,
                         LONG boxHeight);
// GfxImage::LoadAnimatedGif of a screen picture: the strip of all its frames
// counts as its decoded size.
int GfxLoadScreenAnimation(GfxImage& image, const GfxDisplay& display, LPCWSTR path, int* frameCount);

// Whether the name ends in ".png" in any letter case.
int GfxIsPngName(LPCWSTR name);

// The screen box of a display in the display's current orientation.
SIZE GfxScreenBox(const GfxDisplay& display);

// For the loaders: a 24-bit bottom-up bitmap selected into a memory device
// context, which pictures are drawn into, and its conversion into an image.
struct GfxDrawingBitmap {
    HDC dc = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    BYTE* bits = nullptr;
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;

    GfxDrawingBitmap() = default;
    ~GfxDrawingBitmap();
    GfxDrawingBitmap(const GfxDrawingBitmap&) = delete;
    GfxDrawingBitmap& operator=(const GfxDrawingBitmap&) = delete;
    // Black width x height pixels; false when it cannot be made.
    bool Open(LONG bitmapWidth, LONG bitmapHeight);
};

// The bitmap's rows into the image's columns from firstColumn on, the
// bitmap's last row becoming the image's first, in the display's format.
void GfxConvertDrawing(const GfxDisplay& display, const GfxDrawingBitmap& drawing, GfxImage& image, LONG firstColumn);

// A picture of a program's theme: "%s\gfx\%s" with the program folder, at
// its own size. 0, the image empty, when the path does not fit MAX_PATH or
// the picture cannot be loaded.
int LoadProgramPicture(GfxImage& image, const GfxDisplay& display, LPCWSTR programFolder, LPCWSTR name);
