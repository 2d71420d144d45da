// Where things are on the settings screens: the measures every screen uses,
// computed for the screen as it is turned now, and the one list that
// scrolls at a time (the main menu or the page open) with its range.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/kinetic_scroll.h"
#include "platform/types.h"
#include "settings/option_table.h"

struct SettingsLayout {
    ScreenRotation laidOutRotation = ScreenRotation0;
    int halfWidth = 0;     // the centre of the title bar's clock
    int halfHeight = 0;    // the margin above a list image's title
    int glyphRowX = 0;     // the right end of the status glyphs, the battery's outline
    int batteryFillX = 0;  // the battery's fill
    int barTop = 0;        // the bottom bar; the list lies above it
    int listBottom = 0;    // the list's fit limit
    int buttonY = 0;       // the confirmation's Yes and No
    int yesX = 0;
    int noX = 0;
    int creditY = 0;     // the credit line
    int quarter = 0;     // one of the bottom bar's four slots
    int switchX = 0;     // a row's switch
    int arrowsX = 0;     // a row's arrow pair
    int indicatorX = 0;  // the scroll indicator
};

struct ListState {
    // The list's offset (0 at the top, negative when scrolled down), its
    // lowest offset (0 when the list fits) and its drag and fling.
    ScrollState scroll;
    int indicatorRange = 0;
    int indicatorHeight = 0;
    // The main menu's, kept while a page is open.
    int menuSavedPos = 0;
    int menuListMin = 0;
    int menuQuarter = 0;
    int menuIndicatorRange = 0;
    int menuIndicatorHeight = 0;
};

// How far a list of contentHeight scrolls and how tall its image is.
struct ScrollRange {
    int listMin = 0;
    int indicatorRange = 0;
    int indicatorHeight = 0;
    int imageHeight = 0;
};

extern SettingsLayout layout;
extern ListState list;

// Turns width and height when the orientation class changed since the last
// layout, computes every measure and renders the file rows again (they
// depend on the width).
void ComputeLayout();
// The main menu fits when it is shorter than H - S(50), a page when shorter
// than H - S(90).
ScrollRange MenuScrollRange(int contentHeight);
ScrollRange PageScrollRange(int contentHeight);
void UseScrollRange(const ScrollRange& range);
// The main menu's range again, kept while a page was open.
void UseMenuScrollRange();
// How much of the list a row of the kind takes: a heading headingHeight,
// the choice, file, sound and sleep rows two rows, the About page's links
// nothing.
int RowSpan(OptionKind kind);
// The rows' part of a page's height: every row one rowHeight, and the PIN,
// choice, file, sound and sleep rows one more.
int PageContentHeight(const OptionPage& page);

// A list image has half a screen of margin above its title: drawn at this
// y, its rows lie where the touch code finds them, S(40) + listPos.
int ListImageTop(int listPos);
