// An animated GIF as one strip: every frame side by side, each drawn over
// what the frames before it left, so that showing frame n is one part blit
// at (n - 1) x frame width. The frame delays come from the decoder's delay
// property; a missing or zero delay gets the default one.
#include "foundation/image_load.h"

#include <cstring>
#include <vector>

namespace {

// The delays of frameCount frames from the property item, which may be
// shorter than the frame count or hold zeros.
std::vector<DWORD> ReadFrameDelays(IImageDecoder* decoder, UINT frameCount)
{
    std::vector<DWORD> delays(frameCount, GfxDefaultFrameDelay);
    UINT size = 0;
    if (FAILED(decoder->GetPropertyItemSize(PropertyTagFrameDelay, &size)) || size < sizeof(PropertyItem))
        return delays;
    std::vector<uint64_t> storage((size + 7) / 8);
    auto* item = reinterpret_cast<PropertyItem*>(storage.data());
    if (FAILED(decoder->GetPropertyItem(PropertyTagFrameDelay, size, item))) return delays;
    // The value must lie inside the item's buffer.
    const auto* begin = reinterpret_cast<const BYTE*>(storage.data());
    const auto* value = static_cast<const BYTE*>(item->value);
    if (value < begin || value > begin + size || item->length > static_cast<size_t>(begin + size - value))
        return delays;
    const size_t listed = std::min<size_t>(item->length / 4, frameCount);
    for (size_t i = 0; i < listed; ++i) {
        DWORD delay = 0;
        std::memcpy(&delay, value + 4 * i, 4);
        if (delay != 0) delays[i] = delay;
    }
    return delays;
}

// Decodes the active frame into the bitmap, as long as the decoder says data
// is pending.
bool DecodeFrame(IImageDecoder* decoder, IBitmapImage* bitmap)
{
    if (FAILED(decoder->BeginDecode(bitmap))) return false;
    HRESULT result = S_OK;
    do {
        result = decoder->Decode();
    } while (result == E_PENDING);
    return SUCCEEDED(decoder->EndDecode(result));
}

// The strip of the file's frames into image; with a limit (0: none) the
// file and the strip keep within that many bytes, at 4 bytes a pixel.
int LoadStrip(GfxImage& image, const GfxDisplay& display, LPCWSTR path, int* frameCount, DWORD limit)
{
    image.frameDelays.clear();
    if (path == nullptr) return 0;
    image.width = 0;
    image.height = 0;
    image.alphaBytes = 0;
    IImagingFactory* factory = GfxGetImagingFactory();
    IStream* stream = nullptr;
    if (factory == nullptr || (limit != 0 && !GfxFileWithin(path, limit)) || FAILED(GfxOpenFileStream(path, &stream)))
        return 0;

    int result = 0;
    IImageDecoder* decoder = nullptr;
    IBitmapImage* bitmap = nullptr;
    ImageInfo info{};
    if (SUCCEEDED(factory->CreateImageDecoder(stream, DecoderInitFlagBuiltIn1st, &decoder)) &&
        SUCCEEDED(decoder->GetImageInfo(&info)) && info.Width > 0 && info.Height > 0) {
        UINT frames = 1;
        if (info.RawDataFormat == ImageFormat::Gif &&
            (FAILED(decoder->GetFrameCount(FrameDimension::Time, &frames)) || frames == 0))
            frames = 0;
        if (frameCount != nullptr) *frameCount = static_cast<int>(frames);
        // The strip is one picture: its width and size keep to the limits.
        const uint64_t stripWidth = static_cast<uint64_t>(info.Width) * frames;
        const uint64_t stripBytes = stripWidth * info.Height * 4;
        const bool fits = frames > 0 && stripWidth <= ImagingMaxSide && info.Height <= ImagingMaxSide &&
                          stripBytes <= ImagingMaxBytes && (limit == 0 || stripBytes <= limit);
        GfxDrawingBitmap drawing;
        if (fits && image.SetSize(static_cast<LONG>(stripWidth), static_cast<LONG>(info.Height)) &&
            SUCCEEDED(factory->CreateNewBitmap(info.Width, info.Height, info.PixelFormat, &bitmap)) &&
            drawing.Open(static_cast<LONG>(info.Width), static_cast<LONG>(info.Height))) {
            if (info.RawDataFormat == ImageFormat::Gif) image.frameDelays = ReadFrameDelays(decoder, frames);
            const LONG frameWidth = static_cast<LONG>(info.Width);
            const RECT rect{0, 0, frameWidth, static_cast<LONG>(info.Height)};
            // A frame that does not decode fails the load: a still picture
            // cut short would otherwise load as black.
            result = 1;
            for (UINT frame = 0; frame < frames && result; ++frame) {
                result = SUCCEEDED(decoder->SelectActiveFrame(FrameDimension::Time, frame)) &&
                         DecodeFrame(decoder, bitmap) && SUCCEEDED(bitmap->Draw(drawing.dc, &rect, nullptr));
                GfxConvertDrawing(display, drawing, image, static_cast<LONG>(frame) * frameWidth);
            }
        }
    }
    if (bitmap != nullptr) bitmap->Release();
    if (decoder != nullptr) decoder->Release();
    GfxCloseFileStream(stream);
    if (!result) {
        image.SetSize(0, 0);
        image.alphaBytes = 0;
        image.frameDelays.clear();
    }
    return result;
}

}  // namespace

int GfxImage::LoadAnimatedGif(const GfxDisplay& display, LPCWSTR path, int* frameCount)
{
    return LoadStrip(*this, display, path, frameCount, 0);
}

int GfxLoadScreenAnimation(GfxImage& image, const GfxDisplay& display, LPCWSTR path, int* frameCount)
{
    return LoadStrip(image, display, path, frameCount, GfxScreenPictureLimit(display));
}
