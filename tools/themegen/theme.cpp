/*
 * Resolves each output path under the theme's root, writes the file and, for a picture that was
 * written, keeps a reference to its surface until EndTheme drops it. Once the theme holds an
 * error, later Save calls do nothing, so the art modules can draw straight through and the caller
 * looks at the error afterwards.
 */
#include "tools/themegen/theme.h"

#include <system_error>

Theme StartTheme(const std::filesystem::path& root, int scale)
{
    Theme theme;
    theme.root = root;
    theme.scale = scale;
    return theme;
}

void EndTheme(Theme& theme)
{
    for (SheetPicture& picture : theme.pictures) cairo_surface_destroy(picture.surface);
    theme.pictures.clear();
}

namespace {

// The full path of a file, with its folder made; empty after an error.
std::filesystem::path Prepare(Theme& theme, const std::string& path)
{
    if (!theme.error.empty()) return {};
    // An absolute path would replace the root here, so callers must pass relative ones.
    const std::filesystem::path full = theme.root / std::filesystem::path(path);
    std::error_code failure;
    // A folder that already exists is no failure.
    std::filesystem::create_directories(full.parent_path(), failure);
    if (failure) {
        theme.error = "cannot make " + full.parent_path().string() + ": " + failure.message();
        return {};
    }
    return full;
}

void Remember(Theme& theme, const std::string& path, const Canvas& canvas)
{
    // The reference shares the pixels and keeps them alive after the caller's canvas is gone.
    theme.pictures.push_back({path, cairo_surface_reference(canvas.Surface())});
}

}  // namespace

void SavePng(Theme& theme, const std::string& path, const Canvas& canvas, PngAlpha alpha)
{
    const std::filesystem::path full = Prepare(theme, path);
    if (full.empty()) return;
    if (WritePng(canvas.Surface(), full.string(), alpha, &theme.error)) Remember(theme, path, canvas);
}

void SaveJpeg(Theme& theme, const std::string& path, const Canvas& canvas)
{
    const std::filesystem::path full = Prepare(theme, path);
    if (full.empty()) return;
    if (WriteJpeg(canvas.Surface(), full.string(), 92, &theme.error)) Remember(theme, path, canvas);
}

void SaveWav(Theme& theme, const std::string& path, const std::vector<int16_t>& samples, int sampleRate)
{
    const std::filesystem::path full = Prepare(theme, path);
    if (full.empty()) return;
    WriteWav(samples, sampleRate, full.string(), &theme.error);
}
