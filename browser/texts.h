// KelvoC's texts: lang.ini beside the program with a built-in English text
// for every key, read once at start-up, and the text pictures made from
// them then. The other text pictures are made when they are needed.
#pragma once

#include "platform/types.h"

class GfxImage;

struct BrowserTexts {
    WCHAR ok[10] = {};
    WCHAR noService[30] = {};
    WCHAR flightMode[30] = {};
    WCHAR wallpaperFolder[30] = {};  // grid menu row 0, its dialog's title
    WCHAR wallpaper[30] = {};        // picture menu row 0, its dialog's title
    WCHAR portrait[20] = {};
    WCHAR landscape[20] = {};
    WCHAR cancel[30] = {};
    WCHAR deletePicture[30] = {};
    WCHAR sortByTime[30] = {};
    WCHAR sortByName[30] = {};
    WCHAR refresh[30] = {};
    WCHAR sound[30] = {};  // sound menu row 0, its dialog's title
    WCHAR play[10] = {};
    WCHAR stop[10] = {};
    WCHAR lock[10] = {};
    WCHAR unlock[10] = {};
    WCHAR loadTheme[30] = {};
    WCHAR noPicture[30] = {};
    WCHAR fileCorrupt[30] = {};
};

// The bold font's height of the browser's texts: 15 << scaleShift.
int TextHeight();
// Reads every text and makes the fixed text pictures: " ?", OK, Cancel,
// the close button's label, "no picture here." and the thumbnail of
// a file that does not decode.
void LoadBrowserTexts();
// A text of the browser's kinds into a picture: bold dark on the bars'
// grey (menu rows, button labels) and bold white (titles).
void RenderBarLabel(GfxImage& image, LPCWSTR text);
void RenderTitle(GfxImage& image, LPCWSTR text);
