// The imaging service's objects: the factory, pictures, bitmaps and
// decoders, over the decoders of imaging_*.cpp. A picture holds its encoded
// bytes and decodes them each time a size is asked of it, so a thumbnail or
// a screen-sized bitmap of a large JPEG goes through its scaled decoding.
#include "platform/imaging.h"

#include "platform/error.h"
#include "platform/file.h"
#include "platform/gdi_surface.h"
#include "platform/imaging_codecs.h"
#include "platform/rgb16.h"
#include "platform/sync.h"

#include <algorithm>
#include <cstring>
#include <new>

using imaging::Pixels;
using imaging::Source;

// Turns encoded picture bytes into pixels that can be drawn or locked, behind reference-counted
// objects. The factory reads a stream or file, has the header read, and gives the resulting const
// source to a picture or decoder; a thumbnail shares its picture's source and adds pixels of its
// own. Between steps pixels travel as 32-bit ARGB words: PixelsOf makes them from a picture,
// StorePixels and LoadPixels convert to and from a bitmap's format, and DrawPixels and Blend put
// them on a surface. A decoder needs its calls in order: BeginDecode takes a bitmap of the
// picture's size, Decode fills it, EndDecode lets it go. A bitmap's locked flag refuses a second
// lock or a BeginDecode until UnlockBits.
static HRESULT NewBitmap(UINT width, UINT height, PixelFormatID format, bool withStorage, IBitmapImage** bitmap);

namespace {

template <typename T> ULONG ReleaseObject(T* object)
{
    // The new count is kept in a local because the object, and its counter with it, may be gone by
    // the time it is returned.
    const ULONG left = --object->references;
    if (left == 0) delete object;
    return left;
}

UINT BytesPerPixel(PixelFormatID format)
{
    // The default of 4 is right only for the 32-bit formats, so NewBitmap passes a format through
    // StoredFormat before it asks for a size here.
    switch (format) {
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565: return 2;
    case PixelFormat24bppRGB: return 3;
    default: return 4;
    }
}

// The formats a bitmap keeps as they are; any other is kept as 32-bit ARGB.
PixelFormatID StoredFormat(PixelFormatID format)
{
    switch (format) {
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat24bppRGB:
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB: return format;
    default: return PixelFormat32bppARGB;
    }
}

// Adding 127 before the division rounds to the nearest value: channel 200 at alpha 128 gives
// (25600 + 127) / 255 = 100. Alpha 0 gives 0, and alpha 255 gives the channel back.
uint32_t OverBlack(uint32_t channel, uint32_t alpha) { return (channel * alpha + 127) / 255; }

// The colour of a pixel as drawn over black.
inline void OverBlackChannels(uint32_t p, uint32_t& r, uint32_t& g, uint32_t& b)
{
    const uint32_t a = p >> 24;
    r = (p >> 16) & 0xFF;
    g = (p >> 8) & 0xFF;
    b = p & 0xFF;
    if (a != 0xFF) {
        r = OverBlack(r, a);
        g = OverBlack(g, a);
        b = OverBlack(b, a);
    }
}

// Decoded pixels into the bitmap's own format; formats without alpha get the
// picture as drawn over black. A bitmap without storage of its own takes the
// 32-bit pixels over; one that has storage keeps it (its bits stay where a
// caller may have them).
void StorePixels(Pixels& pixels, IBitmapImage& bitmap)
{
    // The pixels must have the bitmap's width and height, since the copy below takes its length
    // from the bitmap and the row loops take theirs from the pixels. Decode compares the sizes
    // first; CreateBitmapFromImage makes the bitmap at the size it asked the pixels for.
    if (bitmap.format == PixelFormat32bppARGB || bitmap.format == PixelFormat32bppRGB) {
        if (bitmap.wide.empty()) bitmap.wide = std::move(pixels.argb);
        else std::memcpy(bitmap.wide.data(), pixels.argb.data(), bitmap.wide.size() * 4);
        if (bitmap.format == PixelFormat32bppRGB)
            for (uint32_t& p : bitmap.wide) p |= 0xFF000000u;
        return;
    }
    for (uint32_t y = 0; y < pixels.height; ++y) {
        const uint32_t* from = pixels.argb.data() + static_cast<size_t>(y) * pixels.width;
        // Bitmap rows are stride bytes apart, which can be more than the pixels fill, while the
        // decoded words are packed without gaps. The two row starts are therefore computed
        // separately.
        uint8_t* row = bitmap.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.stride);
        uint32_t r, g, b;
        if (bitmap.format == PixelFormat24bppRGB) {
            for (uint32_t x = 0; x < pixels.width; ++x, row += 3) {
                OverBlackChannels(from[x], r, g, b);
                // 24-bit pixels lie in memory as blue, green, red; LoadPixels and Put use the same
                // order.
                row[0] = static_cast<uint8_t>(b);
                row[1] = static_cast<uint8_t>(g);
                row[2] = static_cast<uint8_t>(r);
            }
        } else {
            const bool is565 = bitmap.format == PixelFormat16bppRGB565;
            auto* to = reinterpret_cast<uint16_t*>(row);
            for (uint32_t x = 0; x < pixels.width; ++x) {
                OverBlackChannels(from[x], r, g, b);
                to[x] = is565 ? PackRgb565(r, g, b) : PackRgb555(r, g, b);
            }
        }
    }
}

bool LoadPixels(const IBitmapImage& bitmap, Pixels& out)
{
    // Sizes the output before the row loop below writes through its data pointer.
    if (!out.Allocate(bitmap.width, bitmap.height)) return false;
    if (!bitmap.wide.empty()) {
        // A copy, so the caller may change or resize the result without touching the bitmap.
        out.argb = bitmap.wide;
        // The top byte of this format carries no alpha, and whoever locked the bits may have left
        // anything in it. It is set to 255 here because BlendRows would skip a pixel whose top
        // byte is 0.
        if (bitmap.format == PixelFormat32bppRGB)
            for (uint32_t& p : out.argb) p |= 0xFF000000u;
        return true;
    }
    for (uint32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* row = bitmap.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.stride);
        uint32_t* to = out.argb.data() + static_cast<size_t>(y) * bitmap.width;
        for (uint32_t x = 0; x < bitmap.width; ++x) {
            uint32_t r, g, b, a = 0xFF;
            switch (bitmap.format) {
            case PixelFormat16bppRGB565:
            case PixelFormat16bppRGB555: {
                // The low byte comes first in memory: bytes 0x34, 0x12 make 0x1234.
                const auto v = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
                const Rgb8 c = bitmap.format == PixelFormat16bppRGB565 ? UnpackRgb565(v) : UnpackRgb555(v);
                r = c.red;
                g = c.green;
                b = c.blue;
                break;
            }
            case PixelFormat24bppRGB:
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
                break;
            default:
                b = row[4 * x];
                g = row[4 * x + 1];
                r = row[4 * x + 2];
                if (bitmap.format == PixelFormat32bppARGB) a = row[4 * x + 3];
                break;
            }
            to[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return true;
}

// The picture's pixels at width x height: a thumbnail's own pixels resized,
// or the source decoded (a JPEG at the reduced scale that still covers the
// size) and resized.
bool PixelsOf(const IImage& image, uint32_t width, uint32_t height, InterpolationHint hint, Pixels& out)
{
    if (!imaging::FitsLimits(width, height)) return false;
    // Ready pixels win over the source, so a thumbnail of a thumbnail, or a thumbnail drawn
    // larger, is made from the reduced pixels and not from the encoded picture.
    if (image.decoded != nullptr) return imaging::Resample(*image.decoded, width, height, hint, out);
    if (image.source == nullptr) return false;
    Pixels whole;
    if (!imaging::DecodePicture(*image.source, width, height, whole)) return false;
    // The decoder may return a size other than the one asked for. An exact match is moved out
    // without a copy; anything else is resampled, so a successful call gives the caller the size
    // it named.
    if (whole.width == width && whole.height == height) {
        out = std::move(whole);
        return true;
    }
    return imaging::Resample(whole, width, height, hint, out);
}

SIZE SizeOf(const IImage& image)
{
    // A thumbnail reports its reduced size, not that of the source it shares. An image without
    // decoded pixels must have a source, which is read here without a check.
    if (image.decoded != nullptr)
        return SIZE{static_cast<LONG>(image.decoded->width), static_cast<LONG>(image.decoded->height)};
    return SIZE{static_cast<LONG>(image.source->width), static_cast<LONG>(image.source->height)};
}

// One surface format's put: the colour over what is there at alpha a (1..255).
template <gdi::PixelFormat Format> inline void Put(uint8_t* at, uint32_t p)
{
    // The weights a and 255 - a add up to 255, so a result cannot exceed 255. For example, 200 at
    // alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150. Opaque pixels skip reading the
    // surface.
    const uint32_t a = p >> 24;
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (a != 0xFF) {
        const COLORREF old = gdi::Unpack(Format, at);
        r = (r * a + GetRValue(old) * (255 - a) + 127) / 255;
        g = (g * a + GetGValue(old) * (255 - a) + 127) / 255;
        b = (b * a + GetBValue(old) * (255 - a) + 127) / 255;
    }
    if constexpr (Format == gdi::PixelFormat::Bgr888) {
        at[0] = static_cast<uint8_t>(b);
        at[1] = static_cast<uint8_t>(g);
        at[2] = static_cast<uint8_t>(r);
    } else {
        const uint16_t v = Format == gdi::PixelFormat::Rgb565 ? PackRgb565(r, g, b) : PackRgb555(r, g, b);
        // Copying the two bytes puts no alignment demand on the surface address.
        std::memcpy(at, &v, 2);
    }
}

template <gdi::PixelFormat Format>
void BlendRows(const gdi::Target& t, const uint32_t* argb, uint32_t width, LONG x, LONG y, const RECT& area)
{
    // The format is a template argument, so the step and the branches in Put are settled once per
    // instantiation and not for each pixel.
    const int step = Format == gdi::PixelFormat::Bgr888 ? 3 : 2;
    for (LONG sy = area.top; sy < area.bottom; ++sy) {
        // Turns surface coordinates back into picture coordinates by taking off the origin and the
        // drawing position. With origin.x 10, x 5 and area.left 20, reading starts at column 5 of
        // the row. Blend has cut the area to the picture, so the offsets stay inside the array.
        const uint32_t* from = argb + static_cast<size_t>(sy - t.origin.y - y) * width + (area.left - t.origin.x - x);
        uint8_t* at = t.surface.At(area.left, sy);
        // Pixels with alpha 0 are passed over and leave the surface as it was; Put sees only alpha
        // 1 to 255.
        for (LONG sx = area.left; sx < area.right; ++sx, ++from, at += step)
            if (*from >> 24) Put<Format>(at, *from);
    }
}

// Blends width x height pixels into the device context's surface with their
// top-left corner at (x, y), inside the context's clip.
void Blend(const gdi::Target& t, const uint32_t* argb, uint32_t width, uint32_t height, LONG x, LONG y)
{
    // The clip is in surface coordinates, while x and y count from the context's origin, so the
    // origin is added first. With origin 0, a clip from 0 to 240, x = -10 and width 100, the area
    // runs from 0 to 90 and the first column drawn is number 10. The right and bottom edges are
    // summed in 64 bits, so adding the size cannot overflow before the clip cuts them.
    const RECT area{std::max<LONG>(t.clip.left, t.origin.x + x), std::max<LONG>(t.clip.top, t.origin.y + y),
                    static_cast<LONG>(std::min<int64_t>(t.clip.right, int64_t{t.origin.x} + x + width)),
                    static_cast<LONG>(std::min<int64_t>(t.clip.bottom, int64_t{t.origin.y} + y + height))};
    // Nothing of the picture falls inside the clip, so the surface is left alone and Drawn is not
    // called.
    if (area.right <= area.left || area.bottom <= area.top) return;
    switch (t.surface.format) {
    case gdi::PixelFormat::Bgr888: BlendRows<gdi::PixelFormat::Bgr888>(t, argb, width, x, y, area); break;
    case gdi::PixelFormat::Rgb565: BlendRows<gdi::PixelFormat::Rgb565>(t, argb, width, x, y, area); break;
    case gdi::PixelFormat::Rgb555: BlendRows<gdi::PixelFormat::Rgb555>(t, argb, width, x, y, area); break;
    }
    t.Drawn();
}

// A failing call leaves its reason as the thread's last error too, so that
// a caller can show the system's text for it.
HRESULT ImagingResult(HRESULT result)
{
    // Success returns before SetLastError, so the thread's earlier error value stays as it was.
    if (SUCCEEDED(result)) return result;
    // Out of memory and a bad argument have codes of their own; other failures, E_FAIL among them,
    // become ERROR_INVALID_DATA.
    SetLastError(result == E_OUTOFMEMORY  ? ERROR_NOT_ENOUGH_MEMORY
                 : result == E_INVALIDARG ? ERROR_INVALID_PARAMETER
                                          : ERROR_INVALID_DATA);
    return result;
}

// Draws a source rectangle of whole (all when null) scaled into destination.
HRESULT DrawPixels(HDC dc, const RECT* destination, const Pixels& whole, const RECT* sourceRect)
{
    gdi::Target t;
    if (destination == nullptr || !gdi::TargetOf(dc, t)) return E_INVALIDARG;
    // Widened before subtracting, because the distance between two LONG edges can exceed a LONG.
    const int64_t w = int64_t{destination->right} - destination->left;
    const int64_t h = int64_t{destination->bottom} - destination->top;
    // An empty or reversed rectangle counts as success with nothing drawn. The context has been
    // checked by then, so a bad one still fails here.
    if (w <= 0 || h <= 0) return S_OK;
    if (!imaging::FitsLimits(static_cast<uint64_t>(w), static_cast<uint64_t>(h))) return E_OUTOFMEMORY;
    // Points at the latest stage: whole, then cropped, then sized. Both buffers are declared at
    // function level because Blend reads through this pointer at the end.
    const Pixels* part = &whole;
    Pixels cropped, sized;
    if (sourceRect != nullptr) {
        // Cropping comes before scaling because the source rectangle is in the coordinates of
        // whole.
        if (!imaging::Crop(whole, *sourceRect, cropped)) return E_INVALIDARG;
        part = &cropped;
    }
    if (part->width != w || part->height != h) {
        if (!imaging::Resample(*part, static_cast<uint32_t>(w), static_cast<uint32_t>(h), InterpolationHintAveraging,
                               sized))
            return E_OUTOFMEMORY;
        part = &sized;
    }
    Blend(t, part->argb.data(), part->width, part->height, destination->left, destination->top);
    return S_OK;
}

// The size is passed apart from the source because a thumbnail's differs from that of the source
// it shares.
void FillInfo(const Source& source, SIZE size, ImageInfo* info)
{
    *info = ImageInfo{};
    info->RawDataFormat = source.format;
    info->Width = static_cast<UINT>(size.cx);
    info->Height = static_cast<UINT>(size.cy);
    info->TileWidth = info->Width;
    info->TileHeight = 1;
    // A fixed value, not one read from the picture.
    info->Xdpi = info->Ydpi = 96;
    // A GIF is reported as 8-bit indexed whether or not it has alpha; if it has, the alpha bit is
    // added below to the indexed format.
    if (source.format == ImageFormat::Gif) info->PixelFormat = PixelFormat8bppIndexed;
    else info->PixelFormat = source.hasAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    if (source.hasAlpha) {
        info->PixelFormat |= PixelFormatAlpha;
        info->Flags |= ImageFlagsHasAlpha;
    }
}

// The rest of the stream from where it stands, within the file limit.
HRESULT ReadStream(IStream* stream, std::vector<uint8_t>& bytes)
{
    if (stream == nullptr) return E_INVALIDARG;
    // The length is found by seeking to the end, and the position is then put back so that reading
    // starts where the caller left the stream. Standing at 100 in a stream of 1100 bytes, it reads
    // 1000.
    const uint64_t at = stream->position;
    ULONGLONG end = 0;
    if (FAILED(stream->Seek(0, STREAM_SEEK_END, &end))) return E_FAIL;
    stream->Seek(static_cast<LONGLONG>(at), STREAM_SEEK_SET, nullptr);
    // A stream with nothing left to read is a failure, not an empty picture.
    if (end <= at) return E_FAIL;
    // The limit is tested before the buffer is sized, so an oversized stream costs no allocation.
    if (end - at > imaging::kMaxFileBytes) return E_OUTOFMEMORY;
    bytes.resize(static_cast<size_t>(end - at));
    ULONG read = 0;
    // Compared with S_OK and not tested by SUCCEEDED, so other success codes are refused as well;
    // a short count fails too.
    if (stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read) != S_OK || read != bytes.size())
        return E_FAIL;
    return S_OK;
}

HRESULT ReadFileBytes(LPCWSTR fileName, std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFile(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return E_FAIL;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    // The two halves form a 64-bit size, so a file over 4 GB is compared with the limit at its
    // real length.
    const uint64_t size = static_cast<uint64_t>(high) << 32 | low;
    // The branches below set this instead of returning, so that control goes on to CloseHandle.
    HRESULT result = S_OK;
    if (size == 0) {
        result = E_FAIL;
    } else if (size > imaging::kMaxFileBytes) {
        result = E_OUTOFMEMORY;
    } else {
        bytes.resize(static_cast<size_t>(size));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(size), &read, nullptr) || read != size) result = E_FAIL;
    }
    CloseHandle(file);
    return result;
}

HRESULT MakeSource(std::vector<uint8_t> bytes, std::shared_ptr<const Source>& out)
{
    auto source = std::make_shared<Source>();
    source->bytes = std::move(bytes);
    // ReadHeader works on the still private, writable source. Only after it succeeds is the source
    // handed out as const, and out is untouched on failure.
    if (!imaging::ReadHeader(*source)) return E_FAIL;
    out = std::move(source);
    return S_OK;
}

HRESULT NewImage(std::shared_ptr<const Source> source, IImage** image)
{
    auto* made = new (std::nothrow) IImage;
    if (made == nullptr) return E_OUTOFMEMORY;
    // Only the source is set. With decoded left null, PixelsOf goes to the encoded bytes each
    // time.
    made->source = std::move(source);
    *image = made;
    return S_OK;
}

}  // namespace

// ---- pictures -------------------------------------------------------------

HRESULT IImage::GetImageInfo(ImageInfo* info)
{
    if (info == nullptr) return E_INVALIDARG;
    FillInfo(*source, SizeOf(*this), info);
    return S_OK;
}

// The result has exactly the width and height asked for, with no regard to proportions: 100 x 100
// from a 400 x 200 picture is squeezed sideways.
HRESULT IImage::GetThumbnail(UINT width, UINT height, IImage** thumbnail)
{
    if (thumbnail == nullptr) return ImagingResult(E_INVALIDARG);
    *thumbnail = nullptr;
    auto pixels = std::make_shared<Pixels>();
    if (!PixelsOf(*this, width, height, InterpolationHintAveraging, *pixels)) return ImagingResult(E_FAIL);
    auto* made = new (std::nothrow) IImage;
    if (made == nullptr) return ImagingResult(E_OUTOFMEMORY);
    // The source is shared, not copied. GetImageInfo on the thumbnail still needs it for the
    // format and alpha, and it outlives the original picture if need be.
    made->source = source;
    made->decoded = std::move(pixels);
    *thumbnail = made;
    return S_OK;
}

HRESULT IImage::Draw(HDC dc, const RECT* destination, const RECT* sourceRect)
{
    if (destination == nullptr) return ImagingResult(E_INVALIDARG);
    const SIZE own = SizeOf(*this);
    Pixels pixels;
    if (sourceRect == nullptr) {
        // Decoded straight at the destination's size.
        const int64_t w = int64_t{destination->right} - destination->left;
        const int64_t h = int64_t{destination->bottom} - destination->top;
        // Tested before the context is looked at, so an empty destination succeeds here whatever
        // the context is.
        if (w <= 0 || h <= 0) return S_OK;
        if (!imaging::FitsLimits(static_cast<uint64_t>(w), static_cast<uint64_t>(h)) ||
            !PixelsOf(*this, static_cast<uint32_t>(w), static_cast<uint32_t>(h), InterpolationHintAveraging, pixels))
            return ImagingResult(E_FAIL);
        // The pixels already have the destination's size, so DrawPixels goes straight to blending.
        return ImagingResult(DrawPixels(dc, destination, pixels, nullptr));
    }
    // The source rectangle refers to the picture at its own size, so it is decoded in full before
    // DrawPixels crops and scales. This costs more than drawing without a source rectangle.
    if (!PixelsOf(*this, static_cast<uint32_t>(own.cx), static_cast<uint32_t>(own.cy), InterpolationHintAveraging,
                  pixels))
        return ImagingResult(E_FAIL);
    return ImagingResult(DrawPixels(dc, destination, pixels, sourceRect));
}

ULONG IImage::AddRef() { return ++references; }
ULONG IImage::Release() { return ReleaseObject(this); }

// ---- bitmaps --------------------------------------------------------------

HRESULT IBitmapImage::GetSize(SIZE* size)
{
    if (size == nullptr) return E_INVALIDARG;
    *size = SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
    return S_OK;
}

HRESULT IBitmapImage::GetPixelFormatID(PixelFormatID* out)
{
    if (out == nullptr) return E_INVALIDARG;
    *out = format;
    return S_OK;
}

HRESULT IBitmapImage::LockBits(const RECT* rect, UINT flags, PixelFormatID lockFormat, BitmapData* data)
{
    // There is one lock at a time and no conversion: the format asked for must come down to the
    // stored one. A format that bitmaps do not keep counts as 32-bit ARGB, so asking for one works
    // on an ARGB bitmap and fails on a 24-bit one.
    if (data == nullptr || locked || StoredFormat(lockFormat) != format) return ImagingResult(E_INVALIDARG);
    RECT r = rect != nullptr ? *rect : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // With left and top not negative and right and bottom beyond them, the casts to UINT cannot
    // turn a negative edge into a large one. An empty rectangle is refused.
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || static_cast<UINT>(r.right) > width ||
        static_cast<UINT>(r.bottom) > height)
        return ImagingResult(E_INVALIDARG);
    data->Width = static_cast<UINT>(r.right - r.left);
    data->Height = static_cast<UINT>(r.bottom - r.top);
    // The stride stays that of the whole bitmap even for a partial lock, so a caller must step
    // rows by it and not by the locked width.
    data->Stride = stride;
    data->PixelFormat = format;
    // Address of the rectangle's first pixel. In a 16-bit bitmap with stride 8, left 1 and top 2
    // give 2 * 8 + 1 * 2 = 18 bytes past the start.
    data->Scan0 = Data() + static_cast<size_t>(r.top) * static_cast<size_t>(stride) +
                  static_cast<size_t>(r.left) * BytesPerPixel(format);
    data->Reserved = flags;
    locked = true;
    return S_OK;
}

HRESULT IBitmapImage::UnlockBits(BitmapData* data)
{
    if (data == nullptr || !locked) return E_INVALIDARG;
    // Nothing is copied back; only the flag changes, which lets LockBits and BeginDecode accept
    // the bitmap again.
    locked = false;
    return S_OK;
}

HRESULT IBitmapImage::Draw(HDC dc, const RECT* destination, const RECT* sourceRect)
{
    gdi::Target t;
    // The shortcut is limited to ARGB because Blend reads the top byte as alpha, which means
    // nothing in the RGB format. Other formats, scaling and cropping take the path through
    // LoadPixels below.
    if (destination != nullptr && sourceRect == nullptr && format == PixelFormat32bppARGB &&
        destination->right - destination->left == static_cast<LONG>(width) &&
        destination->bottom - destination->top == static_cast<LONG>(height)) {
        // Drawn at its own size straight from its words.
        if (!gdi::TargetOf(dc, t)) return E_INVALIDARG;
        Blend(t, wide.data(), width, height, destination->left, destination->top);
        return S_OK;
    }
    Pixels pixels;
    if (!LoadPixels(*this, pixels)) return E_OUTOFMEMORY;
    return DrawPixels(dc, destination, pixels, sourceRect);
}

ULONG IBitmapImage::AddRef() { return ++references; }
ULONG IBitmapImage::Release() { return ReleaseObject(this); }

// ---- decoders ---------------------------------------------------------------

HRESULT IImageDecoder::GetImageInfo(ImageInfo* info)
{
    if (info == nullptr) return E_INVALIDARG;
    FillInfo(*source, SIZE{static_cast<LONG>(source->width), static_cast<LONG>(source->height)}, info);
    return S_OK;
}

HRESULT IImageDecoder::GetFrameCount(FrameDimension dimension, UINT* count)
{
    if (count == nullptr) return E_INVALIDARG;
    *count = 1;
    // A still picture, or a dimension other than time, counts as one frame.
    if (dimension == FrameDimension::Time && source->animation != nullptr)
        *count = static_cast<UINT>(source->animation->frames.size());
    return S_OK;
}

HRESULT IImageDecoder::SelectActiveFrame(FrameDimension dimension, UINT index)
{
    UINT count = 0;
    GetFrameCount(dimension, &count);
    // For a still picture the count is 1, so only index 0 is accepted.
    if (index >= count) return E_INVALIDARG;
    // Used by the next Decode that does any work. If the open session has already decoded, the new
    // frame shows only after EndDecode and another BeginDecode.
    activeFrame = index;
    return S_OK;
}

HRESULT IImageDecoder::GetPropertyItemSize(PROPID id, UINT* size)
{
    if (size == nullptr) return E_INVALIDARG;
    *size = 0;
    // Frame delays are the one property offered, and only for animations. GetPropertyItem relies
    // on this refusal before it reads the animation.
    if (id != PropertyTagFrameDelay || source->animation == nullptr) return E_FAIL;
    *size = static_cast<UINT>(sizeof(PropertyItem) + 4 * source->animation->frames.size());
    return S_OK;
}

HRESULT IImageDecoder::GetPropertyItem(PROPID id, UINT size, PropertyItem* item)
{
    UINT needed = 0;
    if (item == nullptr || FAILED(GetPropertyItemSize(id, &needed))) return E_FAIL;
    // The caller's buffer must hold the header and four bytes per frame, so 10 frames need 40
    // bytes beyond the PropertyItem.
    if (size < needed) return E_INVALIDARG;
    const auto& frames = source->animation->frames;
    item->id = id;
    item->type = PropertyTagTypeLong;
    item->length = static_cast<ULONG>(4 * frames.size());
    // The values lie right behind the header in the caller's own buffer, and this pointer leads
    // there. It goes stale if the caller moves the block, and there is nothing separate to free.
    item->value = reinterpret_cast<BYTE*>(item) + sizeof(PropertyItem);
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint32_t delay = frames[i].delay;
        std::memcpy(static_cast<BYTE*>(item->value) + 4 * i, &delay, 4);
    }
    return S_OK;
}

HRESULT IImageDecoder::BeginDecode(IBitmapImage* bitmap)
{
    // One session at a time, on an unlocked bitmap of exactly the picture's size; nothing is
    // scaled on this path.
    if (bitmap == nullptr || sink != nullptr || bitmap->locked || bitmap->width != source->width ||
        bitmap->height != source->height)
        return E_INVALIDARG;
    // The decoder's own reference keeps the bitmap alive until EndDecode, even if the caller
    // releases it meanwhile.
    bitmap->AddRef();
    sink = bitmap;
    decoded = false;
    return S_OK;
}

HRESULT IImageDecoder::Decode()
{
    if (sink == nullptr) return E_FAIL;
    // A repeated call in the same session does no work and succeeds.
    if (decoded) return S_OK;
    const auto* animation = source->animation.get();
    // The frame can be composed in place only when the bitmap has ARGB words of its own. Other
    // formats are composed into a buffer and converted by StorePixels.
    if (animation != nullptr && sink->format == PixelFormat32bppARGB && !sink->wide.empty()) {
        // A frame straight into the bitmap's words.
        imaging::ComposeGifFrameInto(*animation, activeFrame, sink->wide.data());
        decoded = true;
        return S_OK;
    }
    Pixels pixels;
    const bool ok = source->animation != nullptr ? imaging::ComposeGifFrame(*source->animation, activeFrame, pixels)
                                                 : imaging::DecodePicture(*source, 0, 0, pixels);
    // A JPEG too large for the limits decodes smaller than its bitmap: no frame.
    if (!ok || pixels.width != sink->width || pixels.height != sink->height) return E_FAIL;
    StorePixels(pixels, *sink);
    // Set only after the pixels are stored, so a failed attempt can be repeated in the same
    // session.
    decoded = true;
    return S_OK;
}

HRESULT IImageDecoder::EndDecode(HRESULT status)
{
    if (sink == nullptr) return E_FAIL;
    // This may delete the bitmap if the caller has already let go, so sink is cleared straight
    // after.
    sink->Release();
    sink = nullptr;
    // The caller's status is handed back unchanged; it does not affect what is released.
    return status;
}

ULONG IImageDecoder::AddRef() { return ++references; }

ULONG IImageDecoder::Release()
{
    // A session still open at the last release is ended first, otherwise the reference taken by
    // BeginDecode would never be given back.
    if (references == 1 && sink != nullptr) EndDecode(S_OK);
    return ReleaseObject(this);
}

// ---- the factory -------------------------------------------------------------

HRESULT CreateImagingFactory(IImagingFactory** factory)
{
    if (factory == nullptr) return E_INVALIDARG;
    *factory = new (std::nothrow) IImagingFactory;
    return *factory != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT IImagingFactory::CreateImageFromStream(IStream* stream, IImage** image)
{
    if (image == nullptr) return ImagingResult(E_INVALIDARG);
    *image = nullptr;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const Source> source;
    // The steps run until one fails, and that first failure's code is the one reported. A null
    // stream is caught by ReadStream. The output was set to null beforehand, so it stays null on
    // failure.
    HRESULT result = ReadStream(stream, bytes);
    if (SUCCEEDED(result)) result = MakeSource(std::move(bytes), source);
    return ImagingResult(SUCCEEDED(result) ? NewImage(std::move(source), image) : result);
}

HRESULT IImagingFactory::CreateImageFromFile(LPCWSTR fileName, IImage** image)
{
    if (image == nullptr || fileName == nullptr) return ImagingResult(E_INVALIDARG);
    *image = nullptr;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const Source> source;
    HRESULT result = ReadFileBytes(fileName, bytes);
    if (SUCCEEDED(result)) result = MakeSource(std::move(bytes), source);
    return ImagingResult(SUCCEEDED(result) ? NewImage(std::move(source), image) : result);
}

HRESULT IImagingFactory::CreateImageDecoder(IStream* stream, DWORD, IImageDecoder** decoder)
{
    // Unlike the two image calls, this one returns its failures without setting the thread's last
    // error.
    if (decoder == nullptr) return E_INVALIDARG;
    *decoder = nullptr;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const Source> source;
    HRESULT result = ReadStream(stream, bytes);
    if (SUCCEEDED(result)) result = MakeSource(std::move(bytes), source);
    if (FAILED(result)) return result;
    auto* made = new (std::nothrow) IImageDecoder;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->source = std::move(source);
    *decoder = made;
    return S_OK;
}

HRESULT IImagingFactory::CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap)
{
    return ImagingResult(NewBitmap(width, height, format, true, bitmap));
}

// A bitmap, with its storage or (for pixels that are about to be stored into
// it) without.
static HRESULT NewBitmap(UINT width, UINT height, PixelFormatID format, bool withStorage, IBitmapImage** bitmap)
{
    if (bitmap == nullptr) return E_INVALIDARG;
    *bitmap = nullptr;
    // Checked first, so the byte counts computed below start from an accepted size.
    if (!imaging::FitsLimits(width, height)) return E_OUTOFMEMORY;
    auto* made = new (std::nothrow) IBitmapImage;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->width = width;
    made->height = height;
    made->format = StoredFormat(format);
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and get a
    // stride of 16. The stored format must be set before this, as it decides the pixel size.
    made->stride = static_cast<LONG>((static_cast<size_t>(width) * BytesPerPixel(made->format) + 3) / 4 * 4);
    try {
        if (BytesPerPixel(made->format) == 4) {
            // Left empty, the vector tells StorePixels to move its words in instead of copying.
            // Formats of 2 and 3 bytes get their storage either way, because StorePixels writes
            // into it row by row.
            if (withStorage) made->wide.assign(static_cast<size_t>(width) * height, 0);
        } else {
            made->bits.assign(static_cast<size_t>(made->stride) * height, 0);
        }
    } catch (const std::bad_alloc&) {
        // The half-made bitmap has not been handed out yet, so it is deleted here and the
        // exception becomes a result code.
        delete made;
        return E_OUTOFMEMORY;
    }
    *bitmap = made;
    return S_OK;
}

HRESULT IImagingFactory::CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format,
                                               InterpolationHint hint, IBitmapImage** bitmap)
{
    if (image == nullptr || bitmap == nullptr) return ImagingResult(E_INVALIDARG);
    *bitmap = nullptr;
    const SIZE own = SizeOf(*image);
    // If either side is zero, both are replaced: 100 x 0 on a 640 x 480 picture gives 640 x 480,
    // not a height in proportion.
    if (width == 0 || height == 0) {
        width = static_cast<UINT>(own.cx);
        height = static_cast<UINT>(own.cy);
    }
    Pixels pixels;
    // The pixels are made before the bitmap, so a picture that fails to decode leaves no bitmap to
    // clean up.
    if (!PixelsOf(*image, width, height, hint, pixels)) return ImagingResult(E_FAIL);
    HRESULT result = NewBitmap(width, height, format, false, bitmap);
    if (FAILED(result)) return ImagingResult(result);
    StorePixels(pixels, **bitmap);
    return S_OK;
}

ULONG IImagingFactory::AddRef() { return ++references; }
ULONG IImagingFactory::Release() { return ReleaseObject(this); }
