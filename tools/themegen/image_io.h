// Writing the generated files: PNG with or without an alpha channel (the
// devices make an alpha plane only from a PNG that has one), baseline JPEG
// for the wallpapers, and 16-bit mono WAV for the tones.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

enum class PngAlpha { Keep, Drop };

// Drop writes an RGB file; the surface is composited over black first, so
// pictures written this way are drawn fully opaque.
bool WritePng(cairo_surface_t* surface, const std::string& path, PngAlpha alpha, std::string* error);
bool WriteJpeg(cairo_surface_t* surface, const std::string& path, int quality, std::string* error);
bool WriteWav(const std::vector<int16_t>& samples, int sampleRate, const std::string& path, std::string* error);
