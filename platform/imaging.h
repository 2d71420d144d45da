// The imaging service: a factory that makes pictures from files and streams,
// bitmaps of a chosen size and pixel format made from a picture, thumbnails,
// and decoders that count the frames of an animated GIF, select one and read
// the frame delays. PNG, JPEG and GIF are read through libpng, libjpeg and
// giflib, BMP by our own reader. Also the movable memory blocks and the
// memory streams over them that pictures are read from.
//
// Every decode keeps to the phone's memory: no decoded picture (after any
// scaling) over 4096 x 4096 pixels or 32 MiB, a bounded number of GIF
// frames, a bounded number of JPEG scans; beyond them a call fails cleanly.
// A JPEG larger than that still decodes when its scaled decode fits.
//
// The objects are plain reference-counted structs: each starts with one
// reference, AddRef adds one, Release drops one and frees the object at 0.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <memory>
#include <vector>

// What one decoded picture may take on the phone.
inline constexpr UINT ImagingMaxSide = 4096;
inline constexpr uint64_t ImagingMaxBytes = 32ull << 20;  // at 4 bytes a pixel

// ---- COM apartments -------------------------------------------------------

#define COINIT_MULTITHREADED 0x0
// The services here need no apartment; the calls are kept so that callers
// pair them as they do on the phone. Always S_OK.
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();

// ---- movable memory blocks and memory streams -----------------------------

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null on success, the block itself when it cannot be freed.
HGLOBAL GlobalFree(HGLOBAL block);

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#define STG_E_INVALIDFUNCTION (static_cast<HRESULT>(0x80030001u))
#define STG_E_ACCESSDENIED (static_cast<HRESULT>(0x80030005u))

// A stream of bytes read from a position that Seek moves.
struct IStream {
    HRESULT Read(void* buffer, ULONG bytes, ULONG* read);
    // origin STREAM_SEEK_*; a position before the start fails.
    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition);
    ULONG AddRef();
    ULONG Release();

    HGLOBAL block = nullptr;
    bool freeOnRelease = false;
    uint64_t position = 0;
    ULONG references = 1;
};

// A stream over the block (a new zero-sized block when block is null);
// with freeOnRelease the last Release frees the block, otherwise its owner
// does.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL freeOnRelease, IStream** stream);
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block);

// ---- pixel formats and picture information --------------------------------

using PixelFormatID = DWORD;
#define PixelFormatIndexed 0x00010000u
#define PixelFormatGDI 0x00020000u
#define PixelFormatAlpha 0x00040000u
#define PixelFormat8bppIndexed 0x00030803u
#define PixelFormat16bppRGB555 0x00021005u
#define PixelFormat16bppRGB565 0x00021006u
#define PixelFormat24bppRGB 0x00021808u
#define PixelFormat32bppRGB 0x00022009u
#define PixelFormat32bppARGB 0x0026200Au

// The file format of a picture (a format identifier on the phone).
enum class ImageFormat : DWORD { Unknown = 0, Bmp, Jpeg, Png, Gif };

#define ImageFlagsHasAlpha 0x0002u

struct ImageInfo {
    ImageFormat RawDataFormat;
    PixelFormatID PixelFormat;  // with PixelFormatAlpha when the picture has transparency
    UINT Width;
    UINT Height;
    UINT TileWidth;
    UINT TileHeight;
    double Xdpi;
    double Ydpi;
    UINT Flags;
};

enum InterpolationHint {
    InterpolationHintDefault = 0,
    InterpolationHintNearestNeighbor = 1,
    InterpolationHintBilinear = 2,
    InterpolationHintAveraging = 3,
    InterpolationHintBicubic = 4,
};

#define ImageLockModeRead 0x0001u
#define ImageLockModeWrite 0x0002u

struct BitmapData {
    UINT Width;
    UINT Height;
    LONG Stride;  // bytes from one row to the next
    PixelFormatID PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
};

using PROPID = ULONG;
#define PropertyTagFrameDelay 0x5100u
#define PropertyTagTypeLong 4

// A property of a picture: a header whose value points at the data, which
// follows the header in the same buffer.
struct PropertyItem {
    PROPID id;
    ULONG length;  // bytes of value
    WORD type;
    void* value;
};

enum class FrameDimension { Time, Page };

#define DecoderInitFlagNone 0
#define DecoderInitFlagBuiltIn1st 2
#define IMGERR_OBJECTBUSY (static_cast<HRESULT>(0x80040201u))
#define E_PENDING (static_cast<HRESULT>(0x8000000Au))

// ---- objects ----------------------------------------------------------------

namespace imaging {
struct Source;  // the encoded bytes and what their header says
struct Pixels;  // decoded 32-bit pixels
}  // namespace imaging

// A picture made from a file or stream. Nothing is decoded until a bitmap,
// a thumbnail or a drawing asks for it, at the size it asks for.
struct IImage {
    HRESULT GetImageInfo(ImageInfo* info);
    // A picture of width x height made from this one (a JPEG decoded at a
    // reduced scale where it can be).
    HRESULT GetThumbnail(UINT width, UINT height, IImage** thumbnail);
    // Draws the source rectangle (null: all, in picture pixels) scaled into
    // the destination rectangle of the device context, blended by its alpha.
    HRESULT Draw(HDC dc, const RECT* destination, const RECT* sourceRect);
    ULONG AddRef();
    ULONG Release();

    std::shared_ptr<const imaging::Source> source;
    std::shared_ptr<const imaging::Pixels> decoded;  // a thumbnail's pixels
    ULONG references = 1;
};

// Pixels in memory in one of the formats above (16-bit 565/555, 24-bit,
// 32-bit ARGB); other formats are kept as 32-bit ARGB.
struct IBitmapImage {
    HRESULT GetSize(SIZE* size);
    HRESULT GetPixelFormatID(PixelFormatID* format);
    // The rectangle (null: all) for reading or writing, in the bitmap's own
    // format; one lock at a time.
    HRESULT LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* data);
    HRESULT UnlockBits(BitmapData* data);
    HRESULT Draw(HDC dc, const RECT* destination, const RECT* sourceRect);
    ULONG AddRef();
    ULONG Release();

    // The first pixel: in wide for the 32-bit formats, in bits for the others.
    uint8_t* Data() { return wide.empty() ? bits.data() : reinterpret_cast<uint8_t*>(wide.data()); }

    UINT width = 0;
    UINT height = 0;
    PixelFormatID format = PixelFormat32bppARGB;
    LONG stride = 0;
    std::vector<uint8_t> bits;   // 16- and 24-bit formats
    std::vector<uint32_t> wide;  // 32-bit formats, one word a pixel, rows packed
    bool locked = false;
    ULONG references = 1;
};

// A decoder over a stream: frames and properties of the picture, and the
// decoding of the active frame into a bitmap.
struct IImageDecoder {
    HRESULT GetImageInfo(ImageInfo* info);
    HRESULT GetFrameCount(FrameDimension dimension, UINT* count);
    HRESULT SelectActiveFrame(FrameDimension dimension, UINT index);
    HRESULT GetPropertyItemSize(PROPID id, UINT* size);
    HRESULT GetPropertyItem(PROPID id, UINT size, PropertyItem* item);
    // Decoding the active frame into the bitmap, which must be of the
    // frame's size: BeginDecode, Decode until it stops answering E_PENDING,
    // EndDecode.
    HRESULT BeginDecode(IBitmapImage* sink);
    HRESULT Decode();
    HRESULT EndDecode(HRESULT status);
    ULONG AddRef();
    ULONG Release();

    std::shared_ptr<const imaging::Source> source;
    UINT activeFrame = 0;
    IBitmapImage* sink = nullptr;
    bool decoded = false;
    ULONG references = 1;
};

struct IImagingFactory {
    HRESULT CreateImageFromStream(IStream* stream, IImage** image);
    HRESULT CreateImageFromFile(LPCWSTR fileName, IImage** image);
    HRESULT CreateImageDecoder(IStream* stream, DWORD flags, IImageDecoder** decoder);
    HRESULT CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap);
    // The picture decoded at width x height into a bitmap of the format.
    HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format, InterpolationHint hint,
                                  IBitmapImage** bitmap);
    ULONG AddRef();
    ULONG Release();

    ULONG references = 1;
};

HRESULT CreateImagingFactory(IImagingFactory** factory);
