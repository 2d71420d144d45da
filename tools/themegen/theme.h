// The theme being generated for one density: where its files go, which
// pictures were written (for the contact sheet), and the first error met.
// Each art module draws its pictures and hands them to the Save functions.
#pragma once

#include "tools/themegen/canvas.h"
#include "tools/themegen/image_io.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SheetPicture {
    std::string name;          // path below the density folder
    cairo_surface_t* surface;  // a reference held by the theme
};

struct Theme {
    std::filesystem::path root;  // gfx/dpi96 or gfx/dpi192
    int scale = 1;               // 1 at 96 dpi, 2 at 192 dpi
    std::vector<SheetPicture> pictures;
    std::string error;  // empty while all went well
};

Theme StartTheme(const std::filesystem::path& root, int scale);
void EndTheme(Theme& theme);

// Paths are below the density folder with "/" separators, such as
// "clock/0.png"; "_program/..." names files of the program folder.
void SavePng(Theme& theme, const std::string& path, const Canvas& canvas, PngAlpha alpha);
void SaveJpeg(Theme& theme, const std::string& path, const Canvas& canvas);
void SaveWav(Theme& theme, const std::string& path, const std::vector<int16_t>& samples, int sampleRate);

void DrawLockScreenArt(Theme& theme);
void DrawCallScreenArt(Theme& theme);
void DrawSettingsArt(Theme& theme);
void DrawBrowserArt(Theme& theme);
void DrawClockStyles(Theme& theme);
void DrawWeatherIcons(Theme& theme);
void DrawWallpapers(Theme& theme);
void WriteTones(Theme& theme);

bool WriteContactSheet(const Theme& theme, const std::filesystem::path& path, std::string* error);
bool WriteScreenMockups(const Theme& theme, const std::filesystem::path& folder, std::string* error);
