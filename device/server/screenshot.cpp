// Screenshots: the frame buffer as the user sees it now, the panel's memory
// turned into the current orientation, written as an 8-bit RGB PNG. A
// powered-down display is black.
#include "device/server/screen.h"
#include "platform/rgb16.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace dev {

namespace {

// One 16-bit pixel as 8-bit red, green, blue.
void ToRgb(uint16_t pixel, uint32_t format, uint8_t* rgb)
{
    const Rgb8 c = format == 555 ? UnpackRgb555(pixel) : UnpackRgb565(pixel);
    rgb[0] = c.red;
    rgb[1] = c.green;
    rgb[2] = c.blue;
}

// libpng reports its errors by a long jump back into this function, which
// therefore keeps no state of its own across the jump.
bool WritePng(FILE* file, const uint8_t* rgb, uint32_t width, uint32_t height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteScreenshot(const FramebufferHeader& header, const std::string& path, std::string& error)
{
    ScreenView view = CurrentView(header);
    auto width = static_cast<uint32_t>(view.width), height = static_cast<uint32_t>(view.height);
    bool on = header.displayOn.load() != 0;
    const uint8_t* pixels = FramebufferPixels(const_cast<FramebufferHeader*>(&header));
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; on && y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            const uint8_t* at = pixels + view.At(x, y);
            uint16_t pixel = static_cast<uint16_t>(at[0] | at[1] << 8);
            ToRgb(pixel, header.format, &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3]);
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    bool ok = WritePng(file, rgb.data(), width, height);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        error = "cannot write the PNG " + path;
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace dev
