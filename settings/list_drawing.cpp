/*
 * Draws what changes on the settings lists over images composed beforehand: the menu or page image
 * goes down first at the list's offset, then the pressed row's tint, the values and the shading of
 * disabled rows. Rows are found by adding S(40), the offset and the heights of the rows above,
 * which has to agree with the way the images were composed. rowNumbers and rowNumberImages form
 * one cache, so that a number is not rendered again in every frame. The scroll indicator carries
 * its fade from one call to the next.
 */
#include "settings/list_drawing.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "settings/about_page.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/menu_image.h"
#include "settings/choice_lists.h"
#include "settings/option_table.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/sleep_timer.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "settings/touch.h"

#include <algorithm>

ScrollIndicator indicator;
RowNumbers rowNumbers;
GfxImage rowNumberImages[RowsPerPage];

namespace {

// Has to equal the count of the same name in menu_image.cpp, since the highlight walks the entries
// composed there.
constexpr int MenuEntries = 13;
// The indicator's alpha goes up 4 a call and down 1: full after 4 calls, gone again after 16 at
// rest.
constexpr int IndicatorRise = 4;
constexpr int IndicatorMost = 16;
constexpr int ShadeAlpha = 20;
constexpr COLORREF NumberInk = 0xFFFFFF;
constexpr COLORREF OnBoxGround = 0xDC8246;  // (70, 130, 220), the on box

void DrawCentredIn(const GfxImage& image, int left, int width, int y, int height, int alpha)
{
    // Half the spare room goes on each side: an image 20 wide in a box of 60 starts 20 from its
    // left. A larger image sticks out evenly at both ends.
    image.DrawPart(mainDisplay, left + (width - image.width) / 2, y + (height - image.height) / 2, 0, 0, 0, 0,
                   DrawColorKey, alpha);
}

// The value box (off or on) at the row's arrows, with a text centred in it
// and the held arrow over its end.
void DrawValueBox(const OptionRow& option, int x0, int y, bool on, const GfxImage* text, int alpha)
{
    const PictureSizes& s = pictureSizes;
    const int left = x0 + layout.arrowsX;
    // The picture holds the off box and, one box width to the right, the on box; the source offset
    // picks between them.
    valueBoxImage.DrawPart(mainDisplay, left, y, s.valueBoxWidth, 0, on ? s.valueBoxWidth : 0, 0, DrawColorKey, alpha);
    if (text != nullptr) DrawCentredIn(*text, left, s.valueBoxWidth, y, s.switchHeight, alpha);
    // pressed is 1 for the left arrow and 2 for the right. The held picture has both side by side,
    // so the right one is cut from arrowWidth on and laid against the box's right end.
    if (option.pressed == 1) arrowPressImage.DrawPart(mainDisplay, left, y, s.arrowWidth, 0, 0, 0, DrawCopy, alpha);
    else if (option.pressed == 2)
        arrowPressImage.DrawPart(mainDisplay, left + s.valueBoxWidth - s.arrowWidth, y, s.arrowWidth, 0, s.arrowWidth,
                                 0, DrawCopy, alpha);
}

// The number in an on box, rendered again only when the row's value changed.
const GfxImage& NumberImage(BYTE row, const OptionRow& option)
{
    // The value is the only key of the cache. The row's kind is not part of it, so DrawOptionPage
    // has to forget the values when the page changes, and a change in the text's shadow or size
    // shows only after ResetRowNumberImages.
    GfxImage& image = rowNumberImages[row];
    if (rowNumbers.shown[row] == option.value) return image;
    rowNumbers.shown[row] = option.value;
    WCHAR text[16];
    switch (option.kind) {
    case KindOffSeconds:
    case KindBootSeconds: FormatString(text, 16, u"%d s", option.value); break;
    // A value of 5 reads 500 here, and "5 s" or "5 m" in the kinds with a unit.
    case KindDelayTenths: FormatString(text, 16, u"%d", option.value * 100); break;
    case KindMinutes: FormatString(text, 16, u"%d m", option.value); break;
    default: FormatString(text, 16, u"%d", option.value); break;
    }
    image.RenderText(mainDisplay, ScaleValue(16), FW_BOLD, NumberInk, text, DT_SINGLELINE, 0, 0, 0, OnBoxGround,
                     stored.shadow.dropShadow != 0, stored.shadow.dropShadowOffset);
    return image;
}

// The word of an arrow row's value, 1 and up.
const GfxImage* ValueWord(OptionKind kind, BYTE value)
{
    static constexpr ValueText CallerWords[] = {ValueFullScreen, ValueThumbnail, ValueFramed};
    static constexpr ValueText SlideWords[] = {ValueOnlyLocked, ValueAlways};
    static constexpr ValueText BatteryWords[] = {ValueCharging, ValueAlways};
    static constexpr ValueText PowerWords[] = {ValueUnlock, ValueLock};
    static constexpr ValueText HeadsetWords[] = {ValuePlayer, ValuePlayerAndBluetooth};
    static constexpr ValueText ShadowWords[] = {ValueNormal, ValueGlow};
    auto pick = [value](const auto& words) -> const GfxImage* {
        // Value 1 takes the first word. 0 and a value past the last word give null, and the box is
        // then drawn without text.
        return value >= 1 && value <= std::size(words) ? &valueTextImages[words[value - 1]] : nullptr;
    };
    switch (kind) {
    case KindCallerScreen: return pick(CallerWords);
    case KindSlideAnswer: return pick(SlideWords);
    case KindBatteryScreen: return pick(BatteryWords);
    case KindPowerAction: return pick(PowerWords);
    case KindHeadsetClose: return pick(HeadsetWords);
    case KindShadowStyle: return pick(ShadowWords);
    default: return nullptr;
    }
}

// The second line's text of a choice, file or sleep row.
const GfxImage* SecondLine(OptionKind kind)
{
    switch (kind) {
    case KindDateFormat: return &dateSampleImage;
    case KindTimeFormat: return &timeSampleImage;
    case KindAptTimeFormat: return &appointmentTimeSampleImage;
    case KindAptDateFormat: return &appointmentDateSampleImage;
    case KindTime2Format: return &time2SampleImage;
    case KindWeatherSource: return &weatherNameImage;
    case KindClockFolder: return &clockFolderImage;
    case KindPasswordTime: return &passwordDelayImage;
    case KindClock2Folder: return &clock2FolderImage;
    case KindWallpaperPortrait: return &wallpaperPathImage;
    case KindWallpaperLandscape: return &wallpaperLPathImage;
    case KindLockSound: return &lockSoundPathImage;
    case KindUnlockSound: return &unlockSoundPathImage;
    case KindSleepTimer: return &sleepTextImage;
    default: return nullptr;
    }
}

// Centred on the screen; a text too wide for it keeps its end in view, 3
// units from the right edge (the delay and the sleep time stay centred).
void DrawSecondLine(OptionKind kind, int x0, int top, int alpha)
{
    const GfxImage* text = SecondLine(kind);
    // A kind without a second line, or one whose text has no pixels, leaves the row's lower half
    // as the page image has it.
    if (text == nullptr || !text->HasPixels()) return;
    const int w = screenWidth, rowHeight = pictureSizes.rowHeight;
    const bool centred = kind == KindPasswordTime || kind == KindSleepTimer;
    // With a screen of 240 and S(3) = 3, a text 300 wide starts at 240 - 3 - 300 = -63 and ends at
    // 237, its beginning cut off; one 200 wide starts at 20.
    const int x = !centred && text->width > w - ScaleValue(3) ? w - ScaleValue(3) - text->width : (w - text->width) / 2;
    text->DrawPart(mainDisplay, x0 + x, top + rowHeight + (rowHeight - text->height) / 2, 0, 0, 0, 0, DrawColorKey,
                   alpha);
}

// "On" or "Off" at the first line's right end, left of the row's arrow.
void DrawOnOff(BYTE value, int x0, int y, int alpha)
{
    const GfxImage& text = valueTextImages[value != 0 ? ValueOn : ValueOff];
    // The page image has the arrow two arrow widths from the right edge (DrawRowArrow in
    // menu_image.cpp), so the word ends S(4) before it.
    const int right = screenWidth - 2 * rowArrowImage.width - ScaleValue(4);
    text.DrawPart(mainDisplay, x0 + right - text.width, y + (pictureSizes.switchHeight - text.height) / 2, 0, 0, 0, 0,
                  DrawColorKey, alpha);
}

// What a row shows of its value; top is the row's top, y the centred line.
void DrawRowValue(BYTE row, const OptionRow& option, int x0, int top, int y, int alpha)
{
    const PictureSizes& s = pictureSizes;
    const OptionKind kind = option.kind;
    switch (kind) {
    case KindHeading:
    case KindWebLink: return;
    case KindDonateLink: DrawDonateButton(x0, top, option.pressed != 0, alpha); return;
    case KindToggle:
        // The switch picture has on at its left and off at its right; a value other than 1 shows
        // as off.
        switchImage.DrawPart(mainDisplay, x0 + layout.switchX, y, s.switchWidth, 0,
                             option.value == 1 ? 0 : s.switchWidth, 0, DrawColorKey, alpha);
        return;
    case KindOffSeconds:
    case KindDelayTenths:
    case KindBootSeconds:
    case KindScale:
    case KindMinutes:
    case KindAppointmentCount:
    case KindAppointmentDays:
        // For these kinds 0 is the off state: the off box without a number.
        DrawValueBox(option, x0, y, option.value != 0, option.value != 0 ? &NumberImage(row, option) : nullptr, alpha);
        return;
    case KindLedIndex:
    // 0 is an ordinary value here, so the box stays on and the 0 is printed.
    case KindCurtainAlpha: DrawValueBox(option, x0, y, true, &NumberImage(row, option), alpha); return;
    case KindCallerScreen:
    case KindSlideAnswer:
    case KindBatteryScreen:
    case KindPowerAction:
    case KindHeadsetClose:
    case KindShadowStyle: DrawValueBox(option, x0, y, option.value != 0, ValueWord(kind, option.value), alpha); return;
    case KindDisplayMode: DrawValueBox(option, x0, y, true, &displayModeImage, alpha); return;
    case KindAlignment: DrawValueBox(option, x0, y, true, &alignmentImage, alpha); return;
    case KindPin:
        // The highlight comes before the text, which would otherwise be tinted with it.
        DrawMenuHighlight(row, x0, top, alpha);
        DrawOnOff(option.value, x0, y, alpha);
        return;
    case KindLockSound:
    case KindUnlockSound:
    case KindSleepTimer:
        DrawMenuHighlight(row, x0, top, alpha);
        DrawOnOff(option.value, x0, y, alpha);
        DrawSecondLine(kind, x0, top, alpha);
        return;
    case KindWallpaperPortrait:
    case KindWallpaperLandscape:
        DrawMenuHighlight(row, x0, top, alpha);
        DrawSecondLine(kind, x0, top, alpha);
        return;
    default: break;
    }
    // The choice rows: the option's number in the on box, its text below;
    // the weather source's 0 is the off box over an empty line.
    if (kind == KindWeatherSource && option.value == 0) {
        DrawValueBox(option, x0, y, false, nullptr, alpha);
        return;
    }
    // The other choices count from 0 but are shown from 1, so value 2 shows as number 3. The
    // weather source keeps 0 for off, so its value 2 shows as number 2. A number that has no image
    // leaves the box empty.
    const int number = kind == KindWeatherSource ? option.value : option.value + 1;
    const GfxImage* text = number >= 1 && number <= OptionNumberCount ? &optionNumberImages[number - 1] : nullptr;
    DrawValueBox(option, x0, y, true, text, alpha);
    DrawSecondLine(kind, x0, top, alpha);
}

}  // namespace

void DrawMenuPage(int x0, int alpha) { DrawMenuAt(x0, alpha, list.scroll.position); }

void DrawMenuAt(int x0, int alpha, int pos)
{
    menuImage.DrawPart(mainDisplay, x0, ListImageTop(pos), 0, 0, 0, 0, DrawBlend, alpha);
    if (touch.pressedRow == NoRow) return;
    const int rowHeight = pictureSizes.rowHeight;
    // Every entry is offered, and DrawMenuHighlight passes over those not pressed. With S(40) =
    // 40, rows of 40 and pos -60, entry 3 lies at 40 - 60 + 120 = 100.
    for (int entry = 0; entry < MenuEntries; ++entry)
        DrawMenuHighlight(entry, x0, ScaleValue(40) + pos + entry * rowHeight, alpha);
}

void DrawMenuHighlight(int entry, int x, int y, int alpha)
{
    if (entry != touch.pressedRow) return;
    const int inset = ScaleValue(6);
    // Capped at 15 of 32 so that the row shows through; in a fade the lower alpha of the list
    // holds instead.
    FillWith(highlightBrush, x + inset, y, x + screenWidth - inset, y + pictureSizes.rowHeight, std::min(alpha, 15));
}

void DrawScrollIndicator(int x0)
{
    ScrollIndicator& s = indicator;
    // A pen resting on the list counts as movement, and the comparison catches a fling, where the
    // position changes with the pen up. Both are looked at before the return below, so the fade
    // goes on in calls that draw nothing.
    const bool moving = list.scroll.penDown || s.lastListPos != list.scroll.position;
    s.lastListPos = list.scroll.position;
    s.alpha = moving ? std::min(s.alpha + IndicatorRise, IndicatorMost) : std::max(s.alpha - 1, 0);
    // Nothing is drawn during a slide or for a list without a range. The range is negative when
    // the list scrolls; a 0 would be divided by below.
    if (s.alpha == 0 || x0 != 0 || list.indicatorHeight <= 0 || list.indicatorRange >= 0) return;
    const int track = layout.listBottom - statusBarHeight - list.indicatorHeight;
    // Position and range are both negative, so their quotient is the share scrolled: a track of
    // 200 at position -50 of -200 puts the bar 50 below the status bar. The product is widened
    // because it could overflow an int.
    const int top =
        statusBarHeight + static_cast<int>(static_cast<long long>(track) * list.scroll.position / list.indicatorRange);
    // A position past either end of the range would otherwise push the bar out of its track.
    const int clamped = std::clamp(top, statusBarHeight, layout.listBottom - list.indicatorHeight);
    FillWith(darkBlueBrush, layout.indicatorX, clamped, layout.indicatorX + ScaleValue(6),
             clamped + list.indicatorHeight, s.alpha);
}

void DrawOptionPage(int x0, int alpha)
{
    const BYTE page = settingsProgram.currentPage;
    const OptionPage& options = optionTable.pages[page];
    const int pos = list.scroll.position;
    pageImage.DrawPart(mainDisplay, x0, ListImageTop(pos), 0, 0, 0, 0, DrawBlend, alpha);
    // Another page's rows have other kinds and values, so every number counts as not rendered. The
    // old images stay until NumberImage replaces them.
    if (rowNumbers.page != page) rowNumbers = RowNumbers{page};
    const int centring = (pictureSizes.rowHeight - pictureSizes.switchHeight) / 2;
    int top = ScaleValue(40) + pos;
    for (BYTE row = 0; row < options.rowCount; ++row) {
        const int y = top + centring;
        // The rows only go further down, so the first one past the list's end ends the walk.
        if (y > layout.listBottom) break;
        const OptionRow& option = options.rows[row];
        const int span = RowSpan(option.kind);
        // A row wholly above the screen draws nothing but still adds its height to top, or the
        // rows after it would move up off their frames.
        if (y + span > 0) {
            DrawRowValue(row, option, x0, top, y, alpha);
            // Laid over the value just drawn, so a disabled row keeps showing its setting, dimmed;
            // a two-row kind is shaded over both rows.
            if (IsRowDisabled(page, row))
                FillWith(shadeBrush, x0 + rightMargin / 2, y - ScaleValue(5), x0 + screenWidth - ScaleValue(6),
                         y + span - ScaleValue(6), std::min(alpha, ShadeAlpha));
        }
        top += span;
    }
}

void ResetRowNumberImages()
{
    // Both go together: with only the images emptied, NumberImage would find the value still noted
    // and return an image without pixels.
    for (GfxImage& image : rowNumberImages) image.Reset(true);
    rowNumbers = RowNumbers();
}
