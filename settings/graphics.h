// The settings program's display, the pictures of its gfx folder with the
// sizes the layout takes from them, its brushes, and their loading at
// start-up. A picture that is missing stays empty and draws nothing; the
// sizes then take built-in values, so that the menu and the buttons still
// work by position.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"
#include "platform/types.h"

extern GfxDisplay mainDisplay;

extern GfxImage rowArrowImage;      // starrow.png: the arrow at a row's right end
extern GfxImage topBarImage;        // sttopbar.png
extern GfxImage switchImage;        // stonoff.png: the ticked switch, then the unticked one
extern GfxImage valueBoxImage;      // stlrL.png: the off box, then the on box
extern GfxImage arrowPressImage;    // stlrs.png: the held left arrow, then the held right arrow
extern GfxImage dialogButtonImage;  // stbutton.png: normal, pressed and muted
extern GfxImage statusGlyphImage;   // stsystem.png: the title bar's glyphs and battery fill
extern GfxImage networkGlyphImage;  // stconicon.png: seven network glyphs
extern GfxImage chargeMarkImage;    // stcharge.png: charging, then full
extern GfxImage backButtonImage;    // sback.png
extern GfxImage exitButtonImage;    // exit.png
extern GfxImage barPressedImage;    // ppressed.png: laid over a held bottom-bar button
extern GfxImage boxImage;           // stbox.png, stretched to the list's width
extern GfxImage firstBoxImage;      // stfirstbox.png, likewise
extern GfxImage lastBoxImage;       // stlastbox.png, likewise
extern GfxImage bottomBarStrip;     // sttopbar.png one pixel wide and S(70) high

struct PictureSizes {
    int rowHeight = 0;    // stbox.png's height minus 1
    int switchWidth = 0;  // one state of stonoff.png
    int switchHeight = 0;
    int valueBoxWidth = 0;  // one box of stlrL.png
    int arrowWidth = 0;     // one arrow of stlrs.png
    int arrowHeight = 0;
    int buttonWidth = 0;  // one state of stbutton.png
    int buttonHeight = 0;
    int networkGlyphWidth = 0;
    int chargeMarkWidth = 0;
};
extern PictureSizes pictureSizes;

// The frame's colours.
extern GfxBrush highlightBrush;  // blue (82, 112, 246): pressed rows and entries
extern GfxBrush barBrush;        // light grey (240, 240, 240): the title bar
extern GfxBrush darkBlueBrush;   // dark blue (0, 50, 240): signal bars, scroll indicator
extern GfxBrush redBrush;        // red (255, 0, 0)
extern GfxBrush shadeBrush;      // grey (128, 128, 128): over the disabled rows
extern WORD lineColor;           // grey (170, 170, 170): the title bar's bottom line

// The rectangle (end exclusive) filled with the brush at alpha.
void FillWith(GfxBrush& brush, int x1, int y1, int x2, int y2, int alpha);

// "%s\gfx\%s" with the program folder; the image empty (0) when the path
// does not fit or the picture cannot be loaded.
int LoadSettingsPicture(GfxImage& image, LPCWSTR name);
// The pictures, the colours, the signal level, the service's battery and
// client messages and the bottom bar's strip.
void LoadSettingsGraphics();
// Empties every picture and image of the program (for tests).
void ResetSettingsPictures();
