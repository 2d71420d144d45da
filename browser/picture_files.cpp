/*
 * Writes images as 24-bit bitmap files and keeps thumbnails in small cache files with a header of
 * their own. BmpFileBytes builds a whole bitmap in memory, and GfxSaveImageBmp writes it to a
 * temporary file that replaces the old one only at the end. The cache writer and reader share a
 * 20-byte header, which the reader checks before it resizes the image. Failed bitmap saves report
 * through the last error, so the code saves and restores it around clean-up calls.
 */
#include "browser/picture_files.h"

#include "platform/error.h"
#include "platform/file.h"
#include "platform/sync.h"
#include "platform/format.h"
#include "platform/imaging.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/timeconv.h"

#include <cstring>
#include <iterator>

namespace {

// Stores the low byte first whatever the processor's order: 0x1234 becomes 34 12. The caller must
// have sized the buffer to hold both bytes.
void PutLe16(std::vector<BYTE>& out, size_t at, uint16_t value)
{
    out[at] = static_cast<BYTE>(value);
    out[at + 1] = static_cast<BYTE>(value >> 8);
}

void PutLe32(std::vector<BYTE>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Le32(const BYTE* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Blue, green, red of a 16-bit pixel by shifts only.
void Expand(WORD c, bool is555, BYTE* out)
{
    // Here each colour has five bits, so white, 0x7FFF, becomes 248, 248, 248.
    if (is555) {
        out[0] = static_cast<BYTE>((c << 3) & 0xF8);
        out[1] = static_cast<BYTE>((c >> 2) & 0xF8);
        out[2] = static_cast<BYTE>((c >> 7) & 0xF8);
    } else {
        out[0] = static_cast<BYTE>((c << 3) & 0xFF);
        // Green has six bits in this format, so the mask keeps one bit more: 0xFFFF becomes 248,
        // 252, 248.
        out[1] = static_cast<BYTE>((c >> 3) & 0xFC);
        out[2] = static_cast<BYTE>((c >> 8) & 0xF8);
    }
}

// A write can succeed and still store fewer bytes than asked, without an error code. That case
// sets one here, so a false result comes with a last error to report.
bool WriteAll(HANDLE file, const void* bytes, DWORD count)
{
    DWORD written = 0;
    if (!WriteFile(file, bytes, count, &written, nullptr)) return false;
    if (written == count) return true;
    SetLastError(ERROR_WRITE_FAULT);
    return false;
}

}  // namespace

std::vector<BYTE> BmpFileBytes(const GfxImage& image, const GfxDisplay& display)
{
    if (!image.HasPixels()) return {};
    // Rounds three bytes a pixel up to a multiple of 4: a width of 5 needs 15 bytes and takes 16.
    const size_t rowBytes = (3 * static_cast<size_t>(image.width) + 3) / 4 * 4;
    // The zero fill supplies the row padding and the header fields not set below, among them the
    // compression field, where 0 means uncompressed.
    std::vector<BYTE> out(BmpHeaderBytes + rowBytes * static_cast<size_t>(image.height), 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(out, 10, BmpHeaderBytes);
    PutLe32(out, 14, 40);
    PutLe32(out, 18, static_cast<uint32_t>(image.width));
    // A positive height declares the rows bottom-up, which the loop below must match.
    PutLe32(out, 22, static_cast<uint32_t>(image.height));
    PutLe16(out, 26, 1);
    PutLe16(out, 28, 24);
    const bool is555 = display.pixelFormatId == PixelFormat16bppRGB555;
    for (LONG y = 0; y < image.height; ++y) {
        // Row 0 of the image goes to the last place: with a height of 3 it lands in slot 2.
        BYTE* row = out.data() + BmpHeaderBytes + rowBytes * static_cast<size_t>(image.height - 1 - y);
        const WORD* from = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.width);
        for (LONG x = 0; x < image.width; ++x) Expand(from[x], is555, row + 3 * x);
    }
    return out;
}

int GfxSaveImageBmp(const GfxImage& image, const GfxDisplay& display, LPCWSTR path)
{
    const std::vector<BYTE> bytes = BmpFileBytes(image, display);
    if (bytes.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WCHAR temporary[MAX_PATH];
    // The temporary file lies in the same folder, so putting it in place is a rename and not a
    // copy.
    if (FAILED(StringCchPrintf(temporary, MAX_PATH, u"%s.new", path))) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    HANDLE file = CreateFile(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    // The two headers, then the rows, from the last to the first, in one write.
    bool whole = WriteAll(file, bytes.data(), 14) && WriteAll(file, bytes.data() + 14, BmpHeaderBytes - 14) &&
                 WriteAll(file, bytes.data() + BmpHeaderBytes, static_cast<DWORD>(bytes.size() - BmpHeaderBytes));
    whole = whole && FlushFileBuffers(file);
    // Taken before CloseHandle, which may change the last error.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (whole) {
        // MoveFile refuses a target that exists, so it serves only the first save; later saves
        // replace the old file.
        whole = GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ? DeleteAndRenameFile(path, temporary)
                                                                   : MoveFile(temporary, path);
        if (whole) return 1;
    } else {
        SetLastError(error);
    }
    // Deleting the temporary file may change the last error, so the reason for the failure is kept
    // across it.
    const DWORD failed = GetLastError();
    DeleteFile(temporary);
    SetLastError(failed);
    return 0;
}

// With a leading backslash as the mark, "\a\b.jpg" becomes "_a_b.jpg.zqv".
void GetThumbnailCacheName(LPCWSTR path, WCHAR (&name)[MAX_PATH])
{
    if (FAILED(StringCchPrintf(name, MAX_PATH, u"%s.zqv", path))) {
        name[0] = 0;
        return;
    }
    const size_t length = wcslen(name);
    if (length <= 4) return;
    // Read before the loop, because the loop may replace the first character itself.
    const WCHAR mark = static_cast<WCHAR>(name[0] & 0xFF);
    for (size_t i = 0; i < length - 4; ++i)
        if (name[i] == mark) name[i] = u'_';
}

int GfxSaveImageCache(const GfxImage& image, LPCWSTR path)
{
    if (!image.HasPixels() || image.pixelBytes == 0) return 0;
    SYSTEMTIME now{};
    FILETIME written{};
    GetLocalTime(&now);
    SystemTimeToFileTime(&now, &written);
    BYTE header[CacheHeaderBytes];
    // Five 32-bit fields fill the header: width at byte 0, height at 4, pixel bytes at 8 and the
    // time at 12 and 16, where GfxLoadImageCache reads them.
    const uint32_t fields[5] = {static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height),
                                image.pixelBytes, written.dwLowDateTime, written.dwHighDateTime};
    std::memcpy(header, fields, sizeof header);
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    const bool whole = WriteAll(file, header, sizeof header) && WriteAll(file, image.pixels, image.pixelBytes);
    FlushFileBuffers(file);
    CloseHandle(file);
    return whole ? 1 : 0;
}

int GfxLoadImageCache(GfxImage& image, LPCWSTR path, LONG maxSide, FILETIME* written)
{
    if (!image.HasPixels() || image.pixelBytes == 0) return 0;
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BYTE header[CacheHeaderBytes];
    DWORD read = 0;
    int result = 0;
    if (ReadFile(file, header, sizeof header, &read, nullptr) && read == sizeof header) {
        const uint32_t width = Le32(header), height = Le32(header + 4), bytes = Le32(header + 8);
        // Sized only from a header that agrees with itself.
        const bool sound = width >= 1 && height >= 1 && width <= static_cast<uint32_t>(maxSide) &&
                           height <= static_cast<uint32_t>(maxSide) && bytes == 2 * width * height;
        // A header of 100 x 80 must state 16000 bytes to get here. The resize gives up the old
        // pixels, so a short read below empties the image rather than leave it half filled. The
        // time is set before the pixels are read and counts only when the result is 1.
        if (sound && image.SetSize(static_cast<LONG>(width), static_cast<LONG>(height))) {
            image.alphaBytes = 0;
            if (written != nullptr) *written = FILETIME{Le32(header + 12), Le32(header + 16)};
            if (ReadFile(file, image.pixels, bytes, &read, nullptr) && read == bytes) result = 1;
            else image.SetSize(0, 0);
        }
    }
    CloseHandle(file);
    return result;
}
