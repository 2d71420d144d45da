// The files the browser writes of its own: the wallpaper bitmaps
// "zqvp.bmp" and "zqvl.bmp" that the lock screen shows (uncompressed 24-bit,
// rows bottom-up), and a thumbnail cache file per picture, named after the
// picture with ".zqv" (a 20-byte header and the thumbnail's pixels). The
// cache is off in this build (thumbnailCacheEnabled); its reader and writer
// serve the worker's cache pass when it is switched on.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr DWORD BmpHeaderBytes = 54;
inline constexpr DWORD CacheHeaderBytes = 20;

// The bitmap's bytes for the image: the two headers, then each row from the
// last to the first, blue, green and red a pixel (each 16-bit pixel
// expanded by the display's format, the low bits 0), padded with zeros to a
// multiple of 4 bytes. Empty for an image without pixels.
std::vector<BYTE> BmpFileBytes(const GfxImage& image, const GfxDisplay& display);
// The image as a bitmap file at path, whole or not at all: written into a
// temporary file beside it, every write checked, and put in the place of
// the old one only when complete. 1, or 0 with the last error set and the
// old file as it was.
int GfxSaveImageBmp(const GfxImage& image, const GfxDisplay& display, LPCWSTR path);

// The cache file's name: the path and ".zqv", with every character before
// the extension that equals the low byte of the first character replaced by
// "_", so that a full path becomes one flat name in the root folder. Empty
// when it does not fit 260 characters.
void GetThumbnailCacheName(LPCWSTR path, WCHAR (&name)[MAX_PATH]);
// The image's pixels with their header (width, height, byte count and the
// local time of writing); 1 when both writes succeeded.
int GfxSaveImageCache(const GfxImage& image, LPCWSTR path);
// Reads a cache file into an image that has pixels: 1 with the stored time
// when the header is sound (2 x width x height bytes, each side 1 to
// maxSide) and every pixel byte was read; 0 otherwise, the image then
// empty when its size had changed.
int GfxLoadImageCache(GfxImage& image, LPCWSTR path, LONG maxSide, FILETIME* written);
