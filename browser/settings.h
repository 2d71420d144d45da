// What KelvoC reads from the suite key once at start-up: the debug log
// switch, the display mode and the clock's time picture, plus the default
// folder and the zoom factor. The suite key is only opened: the service
// creates it, with every default, at its first run.
#pragma once

#include "platform/types.h"

struct BrowserSettings {
    BYTE DisplayMode = 1;  // DirectDraw
    WCHAR TimeFormat[20] = {};
    BYTE zoomFactor = 2;
    // The glyphs behind the active sort row; empty until the key was read.
    WCHAR ascendingGlyph[2] = {};
    WCHAR descendingGlyph[2] = {};
};

// The display mode GfxDisplay::Init is asked for: DisplayMode + 1, the
// default for a value outside the three modes.
BYTE RequestedDisplayMode();
// Sets listFolder to My Pictures and reads the suite key; the registry's
// result (the key missing leaves every default).
LONG ReadBrowserSettings();
// A text value of the suite key into a cleared buffer of capacity
// characters with room for the terminator; a missing value, a longer one or
// one of another type than REG_SZ gives the empty text. False then.
bool ReadSuiteText(LPCWSTR name, LPWSTR buffer, size_t capacity);
