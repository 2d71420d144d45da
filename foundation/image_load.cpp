// The loading entry, the imaging factory, sizes, file streams and the two
// decode paths that go through bitmaps of the imaging service.
#include "foundation/image_load.h"

#include "foundation/screen_density.h"

#include "platform/error.h"
#include "platform/format.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/mathutil.h"
#include "platform/rgb16.h"
#include "platform/sync.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A file larger than this is not read into memory for a stream.
constexpr DWORD MaxStreamFileBytes = 32u << 20;

// Brings an 8-bit alpha into the engine's 0..32. The added 1 is what lets full opacity reach the
// top: 255 gives 256 >> 3 = 32, where 255 >> 3 would stop at 31. 128 gives 16, and values below 7
// give 0.
BYTE PlaneValue(uint32_t alpha8) { return static_cast<BYTE>((alpha8 + 1) >> 3); }

// Whether the rectangle lies in a decodeWidth x decodeHeight bitmap and its
// pixels, packed, fit the image.
bool FitsImage(const GfxImage& image, LONG decodeWidth, LONG decodeHeight, LONG left, LONG top, LONG right, LONG bottom)
{
    // Empty and reversed rectangles are refused here, so both differences below are positive
    // before they are cast to unsigned.
    if (left < 0 || top < 0 || right <= left || bottom <= top || right > decodeWidth || bottom > decodeHeight)
        return false;
    // Multiplied in 64 bits so that a large rectangle cannot wrap to a small count and pass the
    // test; each pixel then takes two bytes.
    const uint64_t count = static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
    return image.pixels != nullptr && count * 2 <= image.pixelBytes;
}

}  // namespace

IImagingFactory* GfxGetImagingFactory()
{
    // The initialiser runs once, on the first call, and its result is kept for the life of the
    // program. A failure is kept too, as null, so callers have to test the pointer. COM is
    // initialised only on the thread that makes that first call.
    static IImagingFactory* const factory = [] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IImagingFactory* made = nullptr;
        return SUCCEEDED(CreateImagingFactory(&made)) ? made : nullptr;
    }();
    return factory;
}

// Scales width and height to fit the box with their ratio kept, filling the box height first and
// falling back to the box width. 400 x 200 in a 100 x 100 box gives 200 for the first try, too
// wide, so the size becomes 100 x 50. The return value is that first try, 200, and not the final
// width.
LONG GfxFitSize(LONG boxWidth, LONG boxHeight, LONG* width, LONG* height)
{
    if (width == nullptr || height == nullptr) return boxWidth;
    const LONG first = MulDiv(*width, boxHeight, *height);
    // MulDiv gives -1 for a zero divisor or an overflow, so those cases take the box width as
    // well.
    if (first < 0 || first > boxWidth) {
        *height = MulDiv(*height, boxWidth, *width);
        *width = boxWidth;
    } else {
        *width = first;
        *height = boxHeight;
    }
    // Closes a gap of one pixel left by rounding: 297 x 200 in a 150 x 100 box gives width 149,
    // which becomes 150.
    if (*width - boxWidth == 1 || boxWidth - *width == 1) *width = boxWidth;
    if (*height - boxHeight == 1 || boxHeight - *height == 1) *height = boxHeight;
    return first;
}

bool GfxFileWithin(LPCWSTR path, DWORD limit)
{
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    CloseHandle(file);
    // A nonzero high part means 4 GB or more. A failed size query returns 0xFFFFFFFF, which is
    // over any smaller limit.
    return high == 0 && size <= limit;
}

// Reads the whole file into a global block and puts a stream over it. The caller ends the stream
// with GfxCloseFileStream, since a plain Release would leave the block allocated.
HRESULT GfxOpenFileStream(LPCWSTR path, IStream** stream)
{
    if (stream == nullptr) return E_INVALIDARG;
    *stream = nullptr;
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return E_FAIL;
    // Setting the top bit makes the result a failure code even when the last error is 0.
    auto lastError = [] { return static_cast<HRESULT>(GetLastError() | 0x80000000u); };
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    HRESULT result = S_OK;
    HGLOBAL block = nullptr;
    if (high != 0 || size > MaxStreamFileBytes) {
        result = E_OUTOFMEMORY;
    } else if ((block = GlobalAlloc(GMEM_MOVEABLE, size)) == nullptr) {
        result = lastError();
    } else {
        DWORD read = 0;
        void* bytes = GlobalLock(block);
        const BOOL ok = size == 0 || ReadFile(file, bytes, size, &read, nullptr);
        GlobalUnlock(block);
        if (!ok) result = lastError();
        else if (read != size) result = E_FAIL;
    }
    CloseHandle(file);
    // FALSE keeps the block out of the stream's ownership, so on failure it is freed here and on
    // success by GfxCloseFileStream.
    if (SUCCEEDED(result)) result = CreateStreamOnHGlobal(block, FALSE, stream);
    if (FAILED(result) && block != nullptr) GlobalFree(block);
    return result;
}

void GfxCloseFileStream(IStream* stream)
{
    if (stream == nullptr) return;
    HGLOBAL block = nullptr;
    // The handle must be fetched while the stream still exists. This fits only streams that do not
    // own their block; one that does would free it a second time on Release.
    GetHGlobalFromStream(stream, &block);
    GlobalFree(block);
    stream->Release();
}

HRESULT GfxGetStreamSize(IStream* stream, DWORD* size)
{
    if (stream == nullptr || size == nullptr) return E_INVALIDARG;
    ULONGLONG end = 0;
    // Seeking to the end yields the size. The stream is then left at its start, wherever it stood
    // before.
    HRESULT result = stream->Seek(0, STREAM_SEEK_END, &end);
    if (FAILED(result)) return result;
    *size = static_cast<DWORD>(end);
    return stream->Seek(0, STREAM_SEEK_SET, nullptr);
}

int GfxIsPngName(LPCWSTR name)
{
    if (name == nullptr) return 0;
    const size_t length = wcslen(name);
    if (length < 4) return 0;
    const WCHAR* tail = name + length - 4;
    // Setting bit 0x20 turns a capital ASCII letter into its small form, so ".PNG" and ".Png"
    // match too.
    return tail[0] == u'.' && (tail[1] | 0x20) == u'p' && (tail[2] | 0x20) == u'n' && (tail[3] | 0x20) == u'g';
}

SIZE GfxScreenBox(const GfxDisplay& display)
{
    const ScreenRotation rotation = GfxQueryRotation();
    const bool turned = rotation == ScreenRotation90 || rotation == ScreenRotation270;
    // A quarter turn swaps the sides: a 240 x 320 panel gives a box of 320 x 240. A half turn
    // leaves them.
    return turned ? SIZE{display.physicalHeight, display.physicalWidth}
                  : SIZE{display.physicalWidth, display.physicalHeight};
}

int GfxImage::Load(const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth, LONG boxHeight, bool keep)
{
    if (path == nullptr) {
        // A snapshot of the frame being drawn.
        if (display.backBuffer == nullptr || !SetSize(display.physicalWidth, display.physicalHeight)) return 0;
        // Only the size goes to 0, which marks the image as having no plane; the buffer stays for
        // reuse.
        alphaBytes = 0;
        // Copies 2 x width x height bytes in one go, so the back buffer must hold its rows packed
        // in the physical layout.
        std::memcpy(pixels, display.backBuffer, pixelBytes);
        return 1;
    }
    // The old picture is forgotten before the load starts, so a load that fails before setting a
    // size leaves an empty image.
    width = 0;
    height = 0;
    alphaBytes = 0;
    if (keep) {
        ReleaseKeptPicture();
        return LoadFileKeep(display, path, mode, boxWidth, boxHeight);
    }
    return LoadFile(display, path, mode, boxWidth, boxHeight);
}

void GfxImage::ReleaseKeptPicture()
{
    if (keptPicture != nullptr) keptPicture->Release();
    keptPicture = nullptr;
}

void GfxImage::ReleaseKeptBitmap()
{
    if (keptBitmap != nullptr) keptBitmap->Release();
    keptBitmap = nullptr;
}

// Scales the picture to decodeWidth x decodeHeight and copies the given rectangle of it into
// pixels and alpha. Both buffers must have been sized beforehand; nothing is allocated for them
// here, and a rectangle that does not fit gives 0.
int GfxImage::DecodeWithAlpha(const GfxDisplay& display, IImage* picture, LONG decodeWidth, LONG decodeHeight,
                              LONG left, LONG top, LONG right, LONG bottom)
{
    IImagingFactory* factory = GfxGetImagingFactory();
    if (factory == nullptr || picture == nullptr || decodeWidth <= 0 || decodeHeight <= 0 ||
        !FitsImage(*this, decodeWidth, decodeHeight, left, top, right, bottom) || !HasAlphaPlane() ||
        static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top) > alphaBytes)
        return 0;
    IBitmapImage* bitmap = nullptr;
    if (FAILED(factory->CreateBitmapFromImage(picture, static_cast<UINT>(decodeWidth), static_cast<UINT>(decodeHeight),
                                              PixelFormat32bppARGB, InterpolationHintDefault, &bitmap)))
        return 0;
    const RECT rect{left, top, right, bottom};
    BitmapData data{};
    // Locking just the rectangle makes data start at its top-left corner, with its width and
    // height.
    if (FAILED(bitmap->LockBits(&rect, ImageLockModeRead, PixelFormat32bppARGB, &data))) {
        bitmap->Release();
        return 0;
    }
    const unsigned greenShift = display.greenShift, redShift = display.redShift;
    WORD* to = pixels;
    BYTE* plane = alpha;
    for (UINT y = 0; y < data.Height; ++y) {
        // Each row is found through the stride, which may be longer than the pixels. The output
        // runs on without gaps at the rectangle's width, so the image should be equally wide for
        // its rows to line up.
        const BYTE* row = static_cast<const BYTE*>(data.Scan0) + static_cast<size_t>(y) * data.Stride;
        for (UINT x = 0; x < data.Width; ++x, row += 4) {
            *to++ = PackRgb16(row[2], row[1], row[0], redShift, greenShift);
            *plane++ = PlaneValue(row[3]);
        }
    }
    bitmap->UnlockBits(&data);
    bitmap->Release();
    return 1;
}

int GfxImage::DecodeNative(const GfxDisplay& display, IImage* picture, LONG decodeWidth, LONG decodeHeight, LONG left,
                           LONG top, LONG right, LONG bottom)
{
    // Comes before the checks, so the image is without plane even when the decode fails.
    alphaBytes = 0;
    IImagingFactory* factory = GfxGetImagingFactory();
    // Only the two 16-bit formats are accepted: the service converts to the display's own format
    // and the rows are then copied unchanged, two bytes a pixel.
    const PixelFormatID format = display.pixelFormatId;
    if (factory == nullptr || picture == nullptr || decodeWidth <= 0 || decodeHeight <= 0 ||
        (format != PixelFormat16bppRGB565 && format != PixelFormat16bppRGB555) ||
        !FitsImage(*this, decodeWidth, decodeHeight, left, top, right, bottom))
        return 0;
    IBitmapImage* bitmap = nullptr;
    if (FAILED(factory->CreateBitmapFromImage(picture, static_cast<UINT>(decodeWidth), static_cast<UINT>(decodeHeight),
                                              format, InterpolationHintAveraging, &bitmap)))
        return 0;
    const RECT rect{left, top, right, bottom};
    BitmapData data{};
    if (FAILED(bitmap->LockBits(&rect, ImageLockModeRead, format, &data))) {
        bitmap->Release();
        return 0;
    }
    for (UINT y = 0; y < data.Height; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * data.Width,
                    static_cast<const BYTE*>(data.Scan0) + static_cast<size_t>(y) * data.Stride,
                    static_cast<size_t>(data.Width) * 2);
    bitmap->UnlockBits(&data);
    bitmap->Release();
    return 1;
}

// ---- the drawing bitmap -------------------------------------------------------

GfxDrawingBitmap::~GfxDrawingBitmap()
{
    // The old bitmap goes back first because GDI does not delete one that is still selected into a
    // device context. Each handle is tested, since Open may have stopped part way.
    if (dc != nullptr && previous != nullptr) SelectObject(dc, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
}

// Returns at the first failure and leaves what was already made to the destructor. Call it once
// per object: a second call would overwrite the handles.
bool GfxDrawingBitmap::Open(LONG bitmapWidth, LONG bitmapHeight)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bitmapWidth;
    info.bmiHeader.biHeight = bitmapHeight;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return false;
    void* memory = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (bitmap == nullptr) return false;
    previous = SelectObject(dc, bitmap);
    if (previous == nullptr) return false;
    bits = static_cast<BYTE*>(memory);
    width = bitmapWidth;
    height = bitmapHeight;
    // DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
    stride = (bitmapWidth * 3 + 3) / 4 * 4;
    return true;
}

void GfxConvertDrawing(const GfxDisplay& display, const GfxDrawingBitmap& drawing, GfxImage& image, LONG firstColumn)
{
    const unsigned greenShift = display.greenShift, redShift = display.redShift;
    // Cut to what both sides hold. A firstColumn at or past the image's right edge gives no
    // columns, and the inner loop does not run.
    const LONG columns = std::min<LONG>(drawing.width, image.width - firstColumn);
    const LONG rows = std::min<LONG>(drawing.height, image.height);
    for (LONG y = 0; y < rows; ++y) {
        // The drawing is stored bottom row first and the image top row first, so with a height of
        // 10 image row 0 reads stored row 9.
        const BYTE* row =
            drawing.bits + static_cast<size_t>(drawing.height - 1 - y) * static_cast<size_t>(drawing.stride);
        WORD* to = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.width) + firstColumn;
        for (LONG x = 0; x < columns; ++x, row += 3) to[x] = PackRgb16(row[2], row[1], row[0], redShift, greenShift);
    }
}

int LoadProgramPicture(GfxImage& image, const GfxDisplay& display, LPCWSTR programFolder, LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    bool truncated = false;
    FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\%s", programFolder, name);
    if (truncated) {
        // A cut path could name a different file, so nothing is loaded and the image is reset with
        // its buffers kept.
        image.Reset(false);
        return 0;
    }
    return image.Load(display, path, LoadOwnSize, 0, 0, false);
}
