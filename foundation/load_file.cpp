// Loading a picture file into an image: the scaling modes, the thumbnail of
// mode 2, and the choice between the alpha path (PNG names), the scaled
// native decode and drawing the picture at its own size.
#include "foundation/image_load.h"

#include <algorithm>

namespace {

// What a load decides before decoding.
struct LoadPlan {
    LONG width = 0;
    LONG height = 0;
    bool scaled = false;
    IImage* thumbnail = nullptr;
};

// The size for modes 2 and 1 (and any other): the box's long side given to
// one side of the picture. All divisions are unsigned, as the sizes are.
void LongSideSize(UINT pictureWidth, UINT pictureHeight, LONG boxWidth, LONG boxHeight, int mode, LONG& width,
                  LONG& height)
{
    const UINT longSide = static_cast<UINT>(std::max(boxWidth, boxHeight));
    const UINT shortSide = static_cast<UINT>(std::min(boxWidth, boxHeight));
    const UINT byHeight = static_cast<UINT>(static_cast<uint64_t>(pictureWidth) * longSide / pictureHeight);
    const UINT byWidth = static_cast<UINT>(static_cast<uint64_t>(pictureHeight) * longSide / pictureWidth);
    if (mode == LoadThumbnail) {
        const bool widthFirst = boxWidth > boxHeight || (boxWidth == boxHeight && pictureWidth >= pictureHeight);
        width = static_cast<LONG>(widthFirst ? byHeight : longSide);
        height = static_cast<LONG>(widthFirst ? longSide : byWidth);
        return;
    }
    if (boxWidth > boxHeight) {
        width = static_cast<LONG>(longSide);
        height = static_cast<LONG>(byWidth);
        if (height - static_cast<LONG>(shortSide) <= 1 && static_cast<LONG>(shortSide) - height <= 1)
            height = static_cast<LONG>(shortSide);
    } else {
        height = static_cast<LONG>(longSide);
        width = static_cast<LONG>(byHeight);
        if (width - static_cast<LONG>(shortSide) <= 1 && static_cast<LONG>(shortSide) - width <= 1)
            width = static_cast<LONG>(shortSide);
    }
}

// A screen picture's decode takes at most limit bytes; no limit when 0.
bool DecodesWithin(const ImageInfo& info, LONG width, LONG height, DWORD limit)
{
    if (limit == 0) return true;
    const SIZE decoded = GfxDecodedSize(info, width, height);
    return static_cast<uint64_t>(decoded.cx) * static_cast<uint64_t>(decoded.cy) * 4 <= limit;
}

// Steps 2 and 3 of a load: the size, whether to scale, the thumbnail; false
// for a picture whose decode would pass the limit.
bool PlanLoad(const GfxDisplay& display, IImage* picture, const ImageInfo& info, int mode, LONG boxWidth,
              LONG boxHeight, DWORD limit, LoadPlan& plan)
{
    plan.width = static_cast<LONG>(info.Width);
    plan.height = static_cast<LONG>(info.Height);
    if (mode == LoadOwnSize) return DecodesWithin(info, plan.width, plan.height, limit);
    if (boxWidth == 0 && boxHeight == 0) {
        const SIZE screen = GfxScreenBox(display);
        boxWidth = screen.cx;
        boxHeight = screen.cy;
    }
    if (boxWidth <= 0 || boxHeight <= 0) return false;
    const UINT longSide = static_cast<UINT>(std::max(boxWidth, boxHeight));
    const UINT shortSide = static_cast<UINT>(std::min(boxWidth, boxHeight));
    if (mode == LoadFitWhenLarger || mode == LoadFit) {
        if (mode == LoadFit || shortSide < info.Width || shortSide < info.Height) {
            GfxFitSize(boxWidth, boxHeight, &plan.width, &plan.height);
            plan.scaled = true;
        }
        return DecodesWithin(info, plan.width, plan.height, limit);
    }
    if (longSide >= info.Width || longSide >= info.Height) return DecodesWithin(info, plan.width, plan.height, limit);
    LONG width = 0, height = 0;
    LongSideSize(info.Width, info.Height, boxWidth, boxHeight, mode, width, height);
    if (!DecodesWithin(info, width, height, limit)) return false;
    if (mode == LoadThumbnail && width > 0 && height > 0 &&
        SUCCEEDED(picture->GetThumbnail(static_cast<UINT>(width), static_cast<UINT>(height), &plan.thumbnail))) {
        ImageInfo thumbInfo{};
        if (FAILED(plan.thumbnail->GetImageInfo(&thumbInfo))) return false;
        plan.width = static_cast<LONG>(thumbInfo.Width);
        plan.height = static_cast<LONG>(thumbInfo.Height);
        return true;
    }
    // Without a thumbnail the full picture is scaled to that size instead.
    plan.width = width;
    plan.height = height;
    plan.scaled = true;
    return true;
}

// The picture drawn at the image's size into a 24-bit bitmap and converted.
int DecodeByDrawing(const GfxDisplay& display, IImage* picture, GfxImage& image)
{
    GfxDrawingBitmap drawing;
    if (!drawing.Open(image.width, image.height)) return 0;
    const RECT rect{0, 0, image.width, image.height};
    if (FAILED(picture->Draw(drawing.dc, &rect, nullptr))) return 0;
    GfxConvertDrawing(display, drawing, image, 0);
    return 1;
}

int LoadPictureFile(GfxImage& image, const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth, LONG boxHeight,
                    bool keep, DWORD limit)
{
    IImagingFactory* factory = GfxGetImagingFactory();
    IImage* picture = nullptr;
    if (factory == nullptr || path == nullptr || (limit != 0 && !GfxFileWithin(path, limit)) ||
        FAILED(factory->CreateImageFromFile(path, &picture)))
        return 0;
    if (keep) {
        image.ReleaseKeptPicture();
        image.keptPicture = picture;
    }
    int result = 0;
    ImageInfo info{};
    LoadPlan plan;
    if (SUCCEEDED(picture->GetImageInfo(&info)) &&
        PlanLoad(display, picture, info, mode, boxWidth, boxHeight, limit, plan) && plan.width > 0 && plan.height > 0 &&
        image.SetSize(plan.width, plan.height)) {
        IImage* source = plan.thumbnail != nullptr ? plan.thumbnail : picture;
        if ((info.PixelFormat & PixelFormatAlpha) && GfxIsPngName(path)) {
            result = image.MakeAlphaPlane() &&
                     image.DecodeWithAlpha(display, source, plan.width, plan.height, 0, 0, plan.width, plan.height);
        } else if (plan.scaled) {
            result = image.DecodeNative(display, picture, plan.width, plan.height, 0, 0, plan.width, plan.height);
        } else {
            image.alphaBytes = 0;
            result = DecodeByDrawing(display, source, image);
        }
    }
    if (plan.thumbnail != nullptr) plan.thumbnail->Release();
    if (!keep) picture->Release();
    // A picture that did not decode leaves an empty image, not half a one.
    if (!result) {
        image.SetSize(0, 0);
        image.alphaBytes = 0;
    }
    return result;
}

}  // namespace

int GfxImage::LoadFile(const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth, LONG boxHeight)
{
    return LoadPictureFile(*this, display, path, mode, boxWidth, boxHeight, false, 0);
}

int GfxImage::LoadFileKeep(const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth, LONG boxHeight)
{
    return LoadPictureFile(*this, display, path, mode, boxWidth, boxHeight, true, 0);
}

SIZE GfxDecodedSize(const ImageInfo& info, LONG width, LONG height)
{
    const SIZE own{static_cast<LONG>(info.Width), static_cast<LONG>(info.Height)};
    if (info.RawDataFormat != ImageFormat::Jpeg || width <= 0 || height <= 0) return own;
    // The eighths of a JPEG's size, rounded up as its decoder rounds them.
    for (uint64_t eighths = 1; eighths < 8; ++eighths) {
        const SIZE scaled{static_cast<LONG>((info.Width * eighths + 7) / 8),
                          static_cast<LONG>((info.Height * eighths + 7) / 8)};
        if (scaled.cx >= width && scaled.cy >= height) return scaled;
    }
    return own;
}

DWORD GfxScreenPictureLimit(const GfxDisplay& display)
{
    const uint64_t bytes =
        uint64_t{GfxScreenPictureScreens} * 4 * static_cast<uint64_t>(std::max<LONG>(display.pixelCount, 1));
    return static_cast<DWORD>(std::min<uint64_t>(bytes, ImagingMaxBytes));
}

int GfxLoadScreenPicture(GfxImage& image, const GfxDisplay& display, LPCWSTR path, int mode, LONG boxWidth,
                         LONG boxHeight)
{
    image.width = 0;
    image.height = 0;
    image.alphaBytes = 0;
    return LoadPictureFile(image, display, path, mode, boxWidth, boxHeight, false, GfxScreenPictureLimit(display));
}
