/*
 * Computes the positions that drawing and touch share, and the ranges within which the lists
 * scroll. ComputeLayout works from the screen size, pictureSizes and the scaled rightMargin, so
 * all three must be set first. A list's range is made from its content height by MenuScrollRange
 * or PageScrollRange and takes effect through UseScrollRange.
 */
#include "settings/layout.h"

#include "foundation/screen_density.h"
#include "settings/choice_lists.h"
#include "settings/globals.h"
#include "settings/graphics.h"

#include <algorithm>
#include <utility>

SettingsLayout layout;
ListState list;

namespace {

bool IsPortrait(ScreenRotation rotation) { return rotation == ScreenRotation0 || rotation == ScreenRotation180; }

ScrollRange RangeOf(int contentHeight, int fitLimit, int below)
{
    const int h = screenHeight;
    ScrollRange range;
    // Content that fits leaves here with nothing but its image height set, two screens high.
    if (contentHeight < h - fitLimit) {
        range.imageHeight = h + h;
        return range;
    }
    // On a 320 high unscaled screen, a page of 600 gets listMin 320 - 600 - 80 - 50 = -410 and an
    // indicator range of -490.
    range.listMin = h - contentHeight - h / 4 - below;
    range.indicatorRange = range.listMin - h / 4;
    const int track = h - ScaleValue(50);
    // The longer the range, the shorter the indicator: a track of 270 and a range of -490 give 270
    // x 270 / 490 = 148. A short range such as -110 would give 662, so the track's length is the
    // limit.
    range.indicatorHeight = range.indicatorRange < 0 ? std::min(track * track / -range.indicatorRange, track) : 0;
    range.imageHeight = contentHeight + h;
    return range;
}

}  // namespace

void ComputeLayout()
{
    SettingsLayout& l = layout;
    // Width and height change places when portrait turns to landscape or back. A turn from 0 to
    // 180 degrees, or a second call with the same rotation, leaves them alone.
    if (l.laidOutRotation != layoutRotation && IsPortrait(l.laidOutRotation) != IsPortrait(layoutRotation))
        std::swap(screenWidth, screenHeight);
    l.laidOutRotation = layoutRotation;
    const int w = screenWidth, h = screenHeight;
    l.halfWidth = w / 2;
    l.halfHeight = h / 2;
    l.glyphRowX = w - ScaleValue(21);
    l.batteryFillX = w - ScaleValue(19);
    l.barTop = h - ScaleValue(40);
    l.listBottom = h - ScaleValue(50);
    l.buttonY = h - ScaleValue(44);
    l.yesX = ScaleValue(30);
    l.noX = w - pictureSizes.buttonWidth - ScaleValue(30);
    l.creditY = h - ScaleValue(13);
    l.quarter = (w + ScaleValue(20)) / 4;
    l.switchX = w - pictureSizes.switchWidth - rightMargin;
    l.arrowsX = w - pictureSizes.valueBoxWidth - rightMargin;
    l.indicatorX = w - ScaleValue(6);
    RefreshWallpaperRow();
    RefreshWallpaperLRow();
    RefreshLockSoundRow();
    RefreshUnlockSoundRow();
}

ScrollRange MenuScrollRange(int contentHeight) { return RangeOf(contentHeight, ScaleValue(50), 0); }

ScrollRange PageScrollRange(int contentHeight) { return RangeOf(contentHeight, ScaleValue(90), ScaleValue(50)); }

void UseScrollRange(const ScrollRange& range)
{
    list.scroll.lowest = range.listMin;
    list.indicatorRange = range.indicatorRange;
    list.indicatorHeight = range.indicatorHeight;
}

void UseMenuScrollRange()
{
    // The menu's range is kept apart in list, so it can be put back without its content height.
    list.scroll.lowest = list.menuListMin;
    list.indicatorRange = list.menuIndicatorRange;
    list.indicatorHeight = list.menuIndicatorHeight;
}

int RowSpan(OptionKind kind)
{
    const int rowHeight = pictureSizes.rowHeight;
    if (kind == KindHeading) return headingHeight;
    if (kind == KindWebLink || kind == KindDonateLink) return 0;
    // These tests are ranges over the order of OptionKind, so moving a kind or inserting one there
    // changes row heights.
    if (kind >= KindDateFormat && kind <= KindClock2Folder) return 2 * rowHeight;
    if (kind >= KindWallpaperPortrait && kind <= KindSleepTimer) return 2 * rowHeight;
    if (kind == KindToggle || kind == KindPin || (kind >= KindOffSeconds && kind <= KindCurtainAlpha) ||
        kind == KindDisplayMode || kind == KindAlignment)
        return rowHeight;
    return 0;
}

int PageContentHeight(const OptionPage& page)
{
    int units = page.rowCount;
    // Counts in whole rows: three plain toggles and a PIN row make 5 units, or 190 pixels with
    // rows of 38.
    for (int r = 0; r < page.rowCount; ++r)
        if (page.rows[r].kind == KindPin || page.rows[r].kind > 29) ++units;
    return units * pictureSizes.rowHeight;
}

int ListImageTop(int listPos) { return listPos - layout.halfHeight; }
