#include "settings/list_drawing.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/menu_image.h"
#include "settings/touch.h"

#include <algorithm>

ScrollIndicator indicator;

namespace {

constexpr int MenuEntries = 13;
constexpr int IndicatorRise = 4;
constexpr int IndicatorMost = 16;

void FillWith(GfxBrush& brush, int x1, int y1, int x2, int y2, int alpha)
{
    mainDisplay.Select(&brush);
    mainDisplay.FillRect(x1, y1, x2, y2, alpha, mainDisplay.rotation);
}

}  // namespace

void DrawMenuPage(int x0, int alpha) { DrawMenuAt(x0, alpha, list.listPos); }

void DrawMenuAt(int x0, int alpha, int pos)
{
    menuImage.DrawPart(mainDisplay, x0, ListImageTop(pos), 0, 0, 0, 0, DrawBlend, alpha);
    if (touch.pressedRow == NoRow) return;
    const int rowHeight = pictureSizes.rowHeight;
    for (int entry = 0; entry < MenuEntries; ++entry)
        DrawMenuHighlight(entry, x0, ScaleValue(40) + pos + entry * rowHeight, alpha);
}

void DrawMenuHighlight(int entry, int x, int y, int alpha)
{
    if (entry != touch.pressedRow) return;
    const int inset = ScaleValue(6);
    FillWith(highlightBrush, x + inset, y, x + screenWidth - inset, y + pictureSizes.rowHeight, std::min(alpha, 15));
}

void DrawScrollIndicator(int x0)
{
    ScrollIndicator& s = indicator;
    const bool moving = listScroll.penDown || s.lastListPos != list.listPos;
    s.lastListPos = list.listPos;
    s.alpha = moving ? std::min(s.alpha + IndicatorRise, IndicatorMost) : std::max(s.alpha - 1, 0);
    if (s.alpha == 0 || x0 != 0 || list.indicatorHeight <= 0 || list.indicatorRange >= 0) return;
    const int track = layout.listBottom - statusBarHeight - list.indicatorHeight;
    const int top =
        statusBarHeight + static_cast<int>(static_cast<long long>(track) * list.listPos / list.indicatorRange);
    const int clamped = std::clamp(top, statusBarHeight, layout.listBottom - list.indicatorHeight);
    FillWith(darkBlueBrush, layout.indicatorX, clamped, layout.indicatorX + ScaleValue(6),
             clamped + list.indicatorHeight, s.alpha);
}

void DrawOptionPage(int /*x0*/, int /*alpha*/) { NotBuiltYet(u"DrawOptionPage"); }
