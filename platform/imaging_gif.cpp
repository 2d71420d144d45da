// GIF through giflib, read from memory record by record, so that the number
// of frames and the memory they take are checked before anything is
// allocated. A frame keeps its palette indices; it is turned into pixels
// only when it is decoded.
#include "platform/imaging_codecs.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

// Loads all frames of a GIF once and later draws any one of them. ReadGifHeader puts a read
// position over the source's bytes, opens giflib on it and lets ReadAll walk the records into an
// Animation, which the source receives only when the whole walk succeeded. The compose functions
// need that Animation alone, neither giflib nor the encoded bytes. They paint a single frame on a
// cleared screen, so frames can be drawn in any order.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// giflib calls this for its input and takes a count shorter than it asked for as a failed read,
// which is how a cut-off file ends the walk.
int ReadBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* reader = static_cast<Reader*>(gif->UserData);
    // A negative count becomes 0 before the cast, which would otherwise make it huge. The offset
    // never passes the size, so the subtraction cannot wrap: at offset 90 of 100, a request for 20
    // yields 10 and the next one 0.
    size_t n = std::min(static_cast<size_t>(std::max(count, 0)), reader->size - reader->offset);
    if (n != 0) std::memcpy(out, reader->data + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

// Owns the giflib handle, so every early return closes it. The Reader must outlive this object
// because giflib keeps a pointer to it.
struct File {
    GifFileType* gif = nullptr;
    explicit File(Reader& reader)
    {
        int error = 0;
        // Opening already reads the file's start through ReadBytes; gif stays null when that
        // fails, and the caller has to test it.
        gif = DGifOpen(&reader, ReadBytes, &error);
    }
    ~File()
    {
        int error = 0;
        if (gif != nullptr) DGifCloseFile(gif, &error);
    }
    // A copy would close the same handle twice.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

// Copies the colours out, since giflib's own map goes when the file is closed. A missing map gives
// an empty palette, which ReadAll refuses for a frame. Each entry is opaque; transparency is
// applied by index when composing.
std::vector<uint32_t> PaletteOf(const ColorMapObject* map)
{
    std::vector<uint32_t> palette;
    if (map == nullptr || map->Colors == nullptr) return palette;
    palette.reserve(static_cast<size_t>(map->ColorCount));
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        palette.push_back(0xFF000000u | static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 |
                          c.Blue);
    }
    return palette;
}

// The rows of a frame, in the order the file stores them (interlaced files
// in their four passes).
bool ReadFrameRows(GifFileType* gif, GifFrame& frame)
{
    const uint32_t w = frame.width, h = frame.height;
    if (!gif->Image.Interlace) {
        for (uint32_t y = 0; y < h; ++y)
            if (DGifGetLine(gif, frame.indices.data() + static_cast<size_t>(y) * w, static_cast<int>(w)) != GIF_OK)
                return false;
        return true;
    }
    // Each row is stored at its final place, so the indices end up top to bottom either way. For
    // 10 rows the passes fill 0 and 8, then 4, then 2 and 6, then the odd rows.
    constexpr uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t y = start[pass]; y < h; y += step[pass])
            if (DGifGetLine(gif, frame.indices.data() + static_cast<size_t>(y) * w, static_cast<int>(w)) != GIF_OK)
                return false;
    return true;
}

bool ReadAll(GifFileType* gif, Animation& out)
{
    out.width = static_cast<uint32_t>(std::max(gif->SWidth, 0));
    out.height = static_cast<uint32_t>(std::max(gif->SHeight, 0));
    // Composing allocates the logical screen, so its size is held to the limits before any frame
    // is read.
    if (!FitsLimits(out.width, out.height)) return false;
    const std::vector<uint32_t> globalPalette = PaletteOf(gif->SColorMap);
    // Shared by all frames at one byte a pixel: four frames of 4096 x 2048 use it up exactly, and
    // a fifth fails.
    uint64_t budget = kMaxBytes;
    // These two carry the values of a graphics control block to the image that follows it.
    int transparent = -1;
    uint32_t delay = 0;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        // A file that stops before its end record fails here, even when whole frames were already
        // read.
        if (DGifGetRecordType(gif, &record) != GIF_OK) return false;
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
            // The first byte is the block's length, so at least 4 must follow before they are
            // used. The bytes 4, 1, 10, 0, 5 mean a delay of 10 and transparent index 5.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                delay = static_cast<uint32_t>(block[2] | block[3] << 8);
                transparent = (block[1] & 0x01) ? block[4] : -1;
            }
            // The remaining sub-blocks have to be read through to the null that ends them, or the
            // next record type would be taken from the middle of the extension.
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return false;
        if (DGifGetImageDesc(gif) != GIF_OK) return false;
        if (out.frames.size() >= kMaxGifFrames) return false;
        GifFrame frame;
        frame.left = static_cast<uint32_t>(std::max(gif->Image.Left, 0));
        frame.top = static_cast<uint32_t>(std::max(gif->Image.Top, 0));
        frame.width = static_cast<uint32_t>(std::max(gif->Image.Width, 0));
        frame.height = static_cast<uint32_t>(std::max(gif->Image.Height, 0));
        const uint64_t bytes = static_cast<uint64_t>(frame.width) * frame.height;
        // Checked before the subtraction and the allocation, so the budget cannot wrap and a huge
        // claimed size costs no memory.
        if (frame.width == 0 || frame.height == 0 || bytes > budget) return false;
        budget -= bytes;
        // A frame's own colours replace the global ones completely.
        frame.palette = gif->Image.ColorMap != nullptr ? PaletteOf(gif->Image.ColorMap) : globalPalette;
        if (frame.palette.empty()) return false;
        frame.transparent = transparent;
        frame.delay = delay;
        frame.indices.assign(static_cast<size_t>(bytes), 0);
        if (!ReadFrameRows(gif, frame)) return false;
        out.frames.push_back(std::move(frame));
        // A control block counts for one image only; the next starts again without transparency or
        // delay.
        transparent = -1;
        delay = 0;
    }
    // At least one frame is guaranteed on success, which ReadGifHeader relies on when it takes the
    // first.
    return !out.frames.empty();
}

}  // namespace

bool ReadGifHeader(Source& source)
{
    Reader reader{source.bytes.data(), source.bytes.size(), 0};
    File file(reader);
    if (file.gif == nullptr) return false;
    auto animation = std::make_shared<Animation>();
    if (!ReadAll(file.gif, *animation)) return false;
    const GifFrame& first = animation->frames.front();
    const bool covers =
        first.left == 0 && first.top == 0 && first.width >= animation->width && first.height >= animation->height;
    source.width = animation->width;
    source.height = animation->height;
    // Judged by the first frame, the one DecodePicture draws. A 10 x 10 frame on a 20 x 20 screen
    // counts as having alpha even without a transparent index, as the screen around it stays
    // clear.
    source.hasAlpha = first.transparent >= 0 || !covers;
    source.animation = std::move(animation);
    return true;
}

bool ComposeGifFrame(const Animation& animation, uint32_t index, Pixels& out)
{
    if (index >= animation.frames.size() || !out.Allocate(animation.width, animation.height)) return false;
    ComposeGifFrameInto(animation, index, out.argb.data());
    return true;
}

// Nothing is checked here: the index must be valid and pixels must have room for the whole logical
// screen, not just the frame.
void ComposeGifFrameInto(const Animation& animation, uint32_t index, uint32_t* pixels)
{
    std::fill(pixels, pixels + static_cast<size_t>(animation.width) * animation.height, 0u);
    const GifFrame& frame = animation.frames[index];
    // Parts of a frame outside the logical screen are not shown.
    const uint32_t right = std::min<uint64_t>(static_cast<uint64_t>(frame.left) + frame.width, animation.width);
    // The sum is clipped to the screen. A frame that starts below the screen gets a bottom no
    // greater than its top, so the loop does not run.
    const uint32_t bottom = std::min<uint64_t>(static_cast<uint64_t>(frame.top) + frame.height, animation.height);
    for (uint32_t y = frame.top; y < bottom; ++y) {
        const uint8_t* row = frame.indices.data() + static_cast<size_t>(y - frame.top) * frame.width;
        uint32_t* target = pixels + static_cast<size_t>(y) * animation.width;
        for (uint32_t x = frame.left; x < right; ++x) {
            const int index8 = row[x - frame.left];
            // Skipped pixels keep the cleared 0. A transparent value of -1 matches no index, and
            // an index past the palette, such as 7 with 4 colours, is left transparent and never
            // looked up.
            if (index8 == frame.transparent || static_cast<size_t>(index8) >= frame.palette.size()) continue;
            target[x] = frame.palette[static_cast<size_t>(index8)];
        }
    }
}

}  // namespace imaging
