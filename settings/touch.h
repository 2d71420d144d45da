// A press and a release of the stylus on the main menu, an option page and
// under the confirmation overlay: the entries' and rows' hit areas, the
// bottom bar's buttons, the highlights shown while the pen is down, when a
// press starts a drag of the list and how a release becomes a tap (held
// over 100 ms, released within S(15) of the press). What a tap on a page
// does is page_input.h's.
#pragma once

#include "platform/types.h"
#include "settings/bottom_bar.h"
#include "foundation/screen_density.h"
#include "settings/layout.h"
#include "settings/option_table.h"
#include "settings/program.h"
#include "settings/settings_texts.h"

inline constexpr BYTE NoRow = 255;

struct TouchState {
    int penDownX = 0;  // the last press; after a release on a page, the release
    int penDownY = 0;
    DWORD penDownTick = 0;
    ConfirmMode confirmMode = ConfirmNone;
    BYTE yesPressed = 0;
    BYTE noPressed = 0;
    BYTE barPressed[BarSlotCount] = {};
    BYTE pressedRow = NoRow;  // the entry or row drawn pressed
};

extern TouchState touch;

// The press on every screen (the window procedure has cleared pressedRow).
void PenDown(int x, int y);
// The release on every screen but the PIN keypad, after the fling decision.
void PenUp(int x, int y);
void MenuPenUp(int x, int y);
// The release while the confirmation is asked: Yes saves and leaves,
// restores the defaults or leaves; No closes it.
void ReleaseOverlay(int x, int y);
// |x - penDownX| < S(radius) and |y - penDownY| < S(radius).
bool IsNearPenDown(int x, int y, int radius);
bool PressedOver100ms();
// The halves of a row's arrow pair at left: each as wide and high as one
// held arrow of stlrs.png, the right one ending at the pair's right end.
bool HitLeftArrow(int left, int top, int x, int y);
bool HitRightArrow(int left, int top, int x, int y);
// The rows' hit areas at a row's top: its switch (also the PIN and file
// rows' press), the whole row (their release), the About page's link band
// and donate button.
RECT SwitchRect(int top);
RECT WholeRowRect(int top);
RECT WebLinkRect(int top);
RECT DonateRect(int top);
bool HasSwitch(OptionKind kind);
// The value-box rows, the choice rows among them.
bool HasArrows(OptionKind kind);
// The wallpaper, sound and sleep rows.
bool IsFileRow(OptionKind kind);

// The rows of the page open with their tops as the touch code finds them,
// from S(45) + listPos, while a top has not passed limit; true when visit
// stopped the walk by returning true.
template <class Visit> bool WalkPageRows(int limit, Visit visit)
{
    OptionPage& page = optionTable.pages[settingsProgram.currentPage];
    int top = ScaleValue(45) + list.scroll.position;
    for (BYTE row = 0; row < page.rowCount && top <= limit; ++row) {
        if (visit(row, page.rows[row], top)) return true;
        top += RowSpan(page.rows[row].kind);
    }
    return false;
}
// The frame at once, so that a highlight shows while the pen is down.
void RedrawNow();
