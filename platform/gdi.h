// GDI: device contexts for windows (drawing straight into the frame buffer,
// only where the window shows: windows in front of it, and children of a
// window with WS_CLIPCHILDREN, keep their pixels; a null window's context is
// the whole screen over every window) and memory device contexts with DIB
// sections of 16 bits (565 or 555) and 24 bits; brushes, stock objects,
// fills and block copies; regions for hit tests; paint bracketing; and text
// (fonts by face, height and weight, measuring, DrawText), which lives in
// gdi_text.cpp over FreeType. Objects belong to the program that made them.
#pragma once

#include "platform/types.h"

// ---- objects --------------------------------------------------------------

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13

HGDIOBJ GetStockObject(int object);
// Returns the object of the same kind that was selected before; null when
// the object cannot be selected (a bitmap already selected elsewhere).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Stock objects stay; an object selected into a device context is refused.
BOOL DeleteObject(HGDIOBJ object);
HBRUSH CreateSolidBrush(COLORREF color);

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
// Fills a BITMAP for a bitmap or a LOGFONT for a font; returns the bytes
// written, 0 on failure.
int GetObject(HGDIOBJ object, int size, LPVOID buffer);

// ---- device contexts ------------------------------------------------------

// The window's device context; a null window gives the whole screen.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
int GetDeviceCaps(HDC dc, int index);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
// A device context for the window's client area; the window counts as
// painted.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Whether the handle is a live device context of this program.
BOOL GdiIsDeviceContext(HDC dc);

// ---- bitmaps ----------------------------------------------------------------

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: top-down rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
// With BI_BITFIELDS the three colour masks (red, green, blue) follow the
// header where the colour table would be.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[3];
};
#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

// 16 bits: BI_RGB is 555, BI_BITFIELDS takes the 565 or 555 masks; 24 bits:
// BI_RGB, blue first. Rows are padded to 4 bytes; bits receives the pixels.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A bitmap in the pixel format of the screen (or of the bitmap selected
// into a memory device context).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// ---- drawing ----------------------------------------------------------------

#define SRCCOPY 0x00CC0020
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

#define TRANSPARENT 1
#define OPAQUE 2
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

// ---- regions ------------------------------------------------------------------

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define ALTERNATE 1
#define WINDING 2

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// dest becomes src1 combined with src2 (src2 unused for RGN_COPY); returns
// the region kind, or RGN_ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* box);

// ---- text (gdi_text.cpp) ----------------------------------------------------

#define LF_FACESIZE 32
struct LOGFONT {
    LONG lfHeight;  // > 0: cell height, < 0: character height, 0: default
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define OUT_RASTER_PRECIS 6
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// "Tahoma" is Tahoma (its bold face from weight 600 on); other faces, and
// characters Tahoma lacks, come from DejaVu Sans.
HFONT CreateFontIndirect(const LOGFONT* font);
BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000
#define DT_WORD_ELLIPSIS 0x00040000
// Draws text into the rectangle, anti-aliased in the text colour (over the
// background colour when the mode is OPAQUE). count -1: up to the
// terminator. Returns the height of the text drawn (with DT_VCENTER or
// DT_BOTTOM the offset from the rectangle's top to its last line's bottom),
// 0 on failure. With DT_CALCRECT nothing is drawn: the rectangle is fitted
// to the text. Lines that start below the rectangle are not drawn; with an
// ellipsis flag the text is cut to the lines that fit and the last of them
// ends with "...".
int DrawText(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
