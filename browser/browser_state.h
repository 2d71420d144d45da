// KelvoC's run-time state: each piece declared by the module that changes
// it, gathered in one global that a test resets with one assignment. Read
// and written on the window thread; the thumbnail worker reads the grid's
// list and metrics only during a pass, when the window thread leaves them
// alone.
#pragma once

#include "browser/folder_list.h"
#include "browser/frame.h"
#include "browser/layout.h"
#include "browser/picture_grid.h"
#include "browser/picture_view.h"
#include "browser/popups.h"
#include "browser/sensors.h"
#include "browser/settings.h"
#include "browser/start_path.h"
#include "browser/startup.h"
#include "browser/status_line.h"
#include "browser/texts.h"
#include "browser/touch.h"
#include "foundation/kinetic_scroll.h"

struct BrowserState {
    BrowserProgram program;
    BrowserSettings settings;
    BrowserTexts texts;
    BrowsePlace place;
    BrowserLayout layout;
    PictureGrid grid;
    FolderLists lists;
    ViewerState viewer;
    SensorInputs sensors;
    ScrollState scroll;  // the grid's and the lists' position
    PenState pen;
    PopupState popup;
    FrameState frame;
    StatusLine status;
};

extern BrowserState browser;

// A window handle as the log prints it.
inline DWORD HandleValue(HWND window) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(window)); }
