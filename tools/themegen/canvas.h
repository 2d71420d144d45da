// Drawing surfaces of the theme generator: one Canvas per picture, an ARGB
// cairo surface of base size times the density scale. The cairo context is
// scaled, so every drawing routine works in base (96 dpi) pixels and the
// same code draws both densities. Also the colour type, the shared path
// helpers, the soft shadow and the text helpers over the installed fonts.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// A colour from 0xRRGGBB and an opacity.
Rgba Hex(uint32_t rgb, double alpha = 1.0);
Rgba WithAlpha(Rgba colour, double alpha);
Rgba Mix(Rgba from, Rgba to, double t);

class Canvas {
public:
    Canvas(int baseWidth, int baseHeight, int scale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Context() const { return context_; }
    cairo_surface_t* Surface() const { return surface_; }
    int BaseWidth() const { return baseWidth_; }
    int BaseHeight() const { return baseHeight_; }
    int Scale() const { return scale_; }
    int PixelWidth() const { return baseWidth_ * scale_; }
    int PixelHeight() const { return baseHeight_ * scale_; }

    // Copies the base rectangle (x, y, w, h) of another canvas of the same
    // scale into this one at (dx, dy).
    void Blit(const Canvas& source, int x, int y, int w, int h, int dx, int dy);

private:
    int baseWidth_;
    int baseHeight_;
    int scale_;
    cairo_surface_t* surface_;
    cairo_t* context_;
};

void SetColour(cairo_t* cr, Rgba colour);
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
// Only the corners named get the radius; the others stay square.
void RoundedRectPathCorners(cairo_t* cr, double x, double y, double w, double h, double radius, bool topLeft,
                            bool topRight, bool bottomRight, bool bottomLeft);
void FillRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius, Rgba colour);
// A vertical gradient from top colour to bottom colour over the rectangle.
cairo_pattern_t* VerticalGradient(double y0, double y1, Rgba top, Rgba bottom);
void StrokeLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgba colour);

// Draws `paint` (which fills with any colour) first as a blurred, tinted
// shadow moved by (dx, dy), then itself on top. Blur radius in base pixels.
void DrawWithShadow(Canvas& canvas, double blurRadius, double dx, double dy, Rgba shadow,
                    const std::function<void(cairo_t*)>& paint);
// Only the blurred, tinted shape, without the shape itself.
void DrawGlow(Canvas& canvas, double blurRadius, double dx, double dy, Rgba glow,
              const std::function<void(cairo_t*)>& paint);
// Box blur of the whole surface, three passes (close to a gaussian).
void BlurSurface(cairo_surface_t* surface, int radiusPixels);

enum class Font { Tahoma, TahomaBold, Sans, SansBold, SansCondensedBold, SansLight };

enum class Align { Left, Centre, Right };

// Selects the font at a size in base pixels (the em height).
void SelectFont(cairo_t* cr, Font font, double size);
double TextWidth(cairo_t* cr, const std::string& utf8);
// Draws text with its baseline at y; x is its left edge, centre or right
// edge by the alignment.
void DrawText(cairo_t* cr, const std::string& utf8, double x, double baseline, Align align, Rgba colour);
// The ink box of a text in the current font: width, height and the offset of
// its top from the baseline (negative above it).
struct InkBox {
    double left, top, width, height;
};
InkBox TextInk(cairo_t* cr, const std::string& utf8);
// Draws text centred on its ink box at (cx, cy).
void DrawTextCentred(cairo_t* cr, const std::string& utf8, double cx, double cy, Rgba colour);
// Loads the fonts; false when one of them is missing.
bool LoadFonts(std::string* error);
