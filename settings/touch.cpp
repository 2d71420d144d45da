/*
 * Turns pen presses and releases into highlights, drags, opened pages and answers to the
 * confirmation. PenDown records the point and time, then hands the press to the overlay or to the
 * current screen, which marks what is held in touch or in the row's option. PenUp lets the release
 * act on those marks first and clears them afterwards, so the order of the two steps matters. On
 * the menu a tap opens an entry through OpenEntry, while a bar button only sets confirmMode, and
 * the work waits for ReleaseOverlay.
 */
#include "settings/touch.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/msgbox.h"
#include "platform/time.h"
#include "platform/message.h"
#include "settings/about_page.h"
#include "settings/cursor.h"
#include "settings/frame.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/leave.h"
#include "settings/locked_phone.h"
#include "settings/menu_image.h"
#include "settings/option_table.h"
#include "settings/other_programs.h"
#include "settings/page_input.h"
#include "settings/pin_setup.h"
#include "settings/sleep_timer.h"
#include "settings/timers.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/theme_page.h"
#include "settings/transitions.h"

#include <cstdlib>

TouchState touch;

namespace {

constexpr int TapRadius = 15;
constexpr UINT PressedAfterPickMs = 1000;
constexpr int MenuEntries = 13;
constexpr const WCHAR* NotSavedText =
    u"The settings could not be saved: the phone did not let them be written. Your changes are still here.";

// The entry under y, truncated toward zero; -1 outside the thirteen.
int EntryAt(int y)
{
    const int rowHeight = pictureSizes.rowHeight;
    const int entry = (y - list.scroll.position - ScaleValue(40)) / rowHeight;
    return entry >= 0 && entry < MenuEntries ? entry : -1;
}

void ClearBar()
{
    for (BYTE& pressed : touch.barPressed) pressed = 0;
}

// Both marks are cleared first, so at most one button is held, and a press beside them holds
// neither.
void PressOverlay(int x, int y)
{
    touch.yesPressed = 0;
    touch.noPressed = 0;
    if (IsInside(YesButtonRect(), x, y)) {
        touch.yesPressed = 1;
        RedrawNow();
    } else if (IsInside(NoButtonRect(), x, y)) {
        touch.noPressed = 1;
        RedrawNow();
    }
}

// The first slot of those given that holds the point is held.
template <size_t N> bool PressBar(int x, int y, const BarSlot (&slots)[N])
{
    // Clearing before the search keeps at most one slot held, also when the press hits none.
    ClearBar();
    for (BarSlot slot : slots) {
        if (!IsInside(BarSlotHitRect(slot), x, y)) continue;
        touch.barPressed[slot] = 1;
        RedrawNow();
        return true;
    }
    return false;
}

void PressMenu(int x, int y)
{
    if (y >= layout.barTop) {
        constexpr BarSlot MenuSlots[] = {SlotSave, SlotDefault, SlotCancel};
        PressBar(x, y, MenuSlots);
        return;
    }
    if (x < 0 || x >= screenWidth || y < 0) return;
    // The drag starts for a press beside the entries as well, so the list can be pulled from its
    // empty parts. The pressed entry is only noted here and shows with the next frame.
    StartDrag(y);
    const int entry = EntryAt(y);
    if (entry >= 0) touch.pressedRow = static_cast<BYTE>(entry);
}

// The service restarts only after a successful save, and before the program leaves. On failure the
// arrow cursor is back before the box opens, and clearing confirmMode closes the overlay so that
// the user can go on.
void SaveAndLeave()
{
    ShowWaitCursor();
    const bool saved = SaveSettings();
    if (saved) RestartService();
    ShowArrowCursor();
    if (saved) {
        LeaveSettings();
        return;
    }
    // The changes stay, and so does the program, without a restart.
    ShowSettingsBox(NotSavedText, MB_ICONWARNING | MB_SETFOREGROUND);
    touch.confirmMode = ConfirmNone;
}

// A press on a row of the page, walked from S(45) + listPos: the switch,
// the arrows or the file row's end hold it; true on a hit.
bool PressRow(int x, int y)
{
    return WalkPageRows(layout.buttonY, [x, y](BYTE row, OptionRow& option, int top) {
        const OptionKind kind = option.kind;
        const bool enabled = !IsRowDisabled(settingsProgram.currentPage, row);
        // A row whose top has scrolled to 0 or above cannot be pressed. Returning false skips just
        // this row; the walk goes on to the next.
        if (top <= 0) return false;
        if (enabled && HasSwitch(kind) && IsInside(SwitchRect(top), x, y)) {
            option.pressed = 1;
            touch.pressedRow = row;
            return true;
        }
        if (enabled && HasArrows(kind)) {
            // 1 holds the left arrow, 2 the right one, 0 neither. Storing 0 also drops a mark left
            // on this row.
            const BYTE held = HitLeftArrow(layout.arrowsX, top, x, y)    ? 1
                              : HitRightArrow(layout.arrowsX, top, x, y) ? 2
                                                                         : 0;
            option.pressed = held;
            return held != 0;
        }
        // A file row is marked through pressedRow alone, which lets it stay pressed after
        // EndPageRelease has cleared the rows' own marks.
        if (enabled && IsFileRow(kind) && IsInside(SwitchRect(top), x, y)) {
            touch.pressedRow = row;
            return true;
        }
        // The links are not tied to the enabled test that the other rows pass.
        if ((kind == KindWebLink && IsInside(WebLinkRect(top), x, y)) ||
            (kind == KindDonateLink && IsInside(DonateRect(top), x, y))) {
            option.pressed = 1;
            return true;
        }
        return false;
    });
}

void PressPage(int x, int y)
{
    if (y >= layout.barTop) {
        constexpr BarSlot PageSlots[] = {SlotBack, SlotSave, SlotDefault, SlotCancel};
        PressBar(x, y, PageSlots);
        return;
    }
    // A press held by a control does not start a drag, so the list stays still under a switch or
    // an arrow.
    if (PressRow(x, y)) {
        RedrawNow();
        return;
    }
    if (x >= 0 && x < screenWidth && y >= 0) StartDrag(y);
}

// The sleep picker's bar has Back and Cancel only.
void PressPicker(int x, int y)
{
    if (y < layout.barTop) {
        SleepPickerPenDown(x, y);
        return;
    }
    constexpr BarSlot PickerSlots[] = {SlotBack, SlotCancel};
    PressBar(x, y, PickerSlots);
}

// After the release on a page or a sub-screen: a row that asked KelvoC for
// a file stays pressed a second longer; the pen, the bar and the rows'
// held arrows let go, and the release point becomes the pen's point.
void EndPageRelease(int x, int y)
{
    // The row is released later by PRESSED_TIMER in the window procedure; without an open browser
    // it lets go at once.
    if (touch.pressedRow != NoRow && settingsProgram.browserOpen)
        SetTimer(settingsProgram.mainWindow, PRESSED_TIMER, PressedAfterPickMs, nullptr);
    else touch.pressedRow = NoRow;
    list.scroll.penDown = 0;
    sleepPicker.startPressed = 0;
    ClearBar();
    ClearThemeButtons();
    // Clears the whole page and not just the row under the pen, because the pen may have moved to
    // another row since the press.
    for (OptionRow& option : optionTable.pages[settingsProgram.currentPage].rows) option.pressed = 0;
    touch.penDownX = x;
    touch.penDownY = y;
}

}  // namespace

void ReleaseOverlay(int x, int y)
{
    if (touch.yesPressed) {
        touch.yesPressed = 0;
        // Sliding off Yes before the release takes the press back: the mark is gone, but the
        // question stays open.
        if (!IsInside(YesButtonRect(), x, y)) return;
        switch (touch.confirmMode) {
        case ConfirmSave: SaveAndLeave(); break;
        case ConfirmDefault:
            ResetToDefaults();
            touch.confirmMode = ConfirmNone;
            break;
        // Leaves without calling SaveSettings, so the changes are not written.
        case ConfirmCancel: LeaveSettings(); break;
        default: break;
        }
    } else if (touch.noPressed) {
        touch.noPressed = 0;
        if (IsInside(NoButtonRect(), x, y)) touch.confirmMode = ConfirmNone;
    }
}

namespace {

void OpenEntry(int entry)
{
    SettingsProgram& program = settingsProgram;
    program.currentPage = static_cast<BYTE>(entry);
    // The menu's position is kept before it is zeroed: the transitions draw the leaving menu from
    // it, and a failed build puts it back.
    list.menuSavedPos = list.scroll.position;
    list.scroll.position = 0;
    // The release may just have started a fling on the menu; left running, it would move the new
    // page.
    list.scroll.fling.distance = 0;
    list.scroll.fling.time = 0;
    if (logEnabled) LogPrintf(u"Pressed %s", optionTable.pages[entry].title);
    // themePageNumber counts from 1 and entry from 0, so a number of 12 would mean entry 11.
    const bool theme = entry + 1 == optionTable.themePageNumber;
    const bool built = theme                ? BuildThemePage()
                       : entry == AboutPage ? BuildAboutPage()
                                            : BuildPageImage(static_cast<BYTE>(entry));
    if (!built) {
        // A page that cannot be made is not opened: a black screen would
        // follow, and a rotation on it would end the program.
        list.scroll.position = list.menuSavedPos;
        UseMenuScrollRange();
        return;
    }
    if (theme) {
        program.screenState = ScreenTheme;
        OpenThemeTransition();
        return;
    }
    // The screen state changes only once the page is built, and before the transition, which draws
    // the new screen under the menu.
    program.screenState = ScreenOptionPage;
    OpenPageTransition();
}

}  // namespace

void PenDown(int x, int y)
{
    // Stored before the dispatch, whichever screen is open: IsNearPenDown and PressedOver100ms
    // measure the release against them.
    touch.penDownX = x;
    touch.penDownY = y;
    touch.penDownTick = GetTickCount();
    // While the question is open it takes the press, and nothing below it reacts.
    if (touch.confirmMode != ConfirmNone) {
        PressOverlay(x, y);
        return;
    }
    switch (settingsProgram.screenState) {
    case ScreenMainMenu: PressMenu(x, y); break;
    case ScreenOptionPage: PressPage(x, y); break;
    case ScreenPinKeypad: KeypadPenDown(x, y); break;
    case ScreenSleepTimer: PressPicker(x, y); break;
    case ScreenTheme: ThemePagePenDown(x, y); break;
    }
}

void PenUp(int x, int y)
{
    // The screen is judged before the release acts. A tap that opens a page from the menu
    // therefore still finishes with the menu's cleanup below.
    if (settingsProgram.screenState != ScreenMainMenu) {
        PenUpOnPage(x, y);
        EndPageRelease(x, y);
        return;
    }
    MenuPenUp(x, y);
    touch.pressedRow = NoRow;
    list.scroll.penDown = 0;
    ClearBar();
}

void MenuPenUp(int x, int y)
{
    if (touch.confirmMode != ConfirmNone) {
        ReleaseOverlay(x, y);
        return;
    }
    if (y < layout.barTop) {
        // A press of 100 ms or less, or one that moved S(15) or more along either axis, opens
        // nothing. The entry is looked up at the release point, not taken from pressedRow.
        if (!IsNearPenDown(x, y, TapRadius) || !PressedOver100ms()) return;
        const int entry = EntryAt(y);
        if (entry >= 0) OpenEntry(entry);
        return;
    }
    // A later slot overrides an earlier one.
    constexpr BarSlot Asking[] = {SlotSave, SlotDefault, SlotCancel};
    // A button counts only if it was held and the pen is still on it. The cast needs the values of
    // SlotSave, SlotDefault and SlotCancel to equal those of the matching confirm modes;
    // renumbering one enumeration alone would ask the wrong question.
    for (BarSlot slot : Asking)
        if (touch.barPressed[slot] && IsInside(BarSlotHitRect(slot), x, y))
            touch.confirmMode = static_cast<ConfirmMode>(slot);
}

bool IsNearPenDown(int x, int y, int radius)
{
    const int r = ScaleValue(radius);
    return std::abs(x - touch.penDownX) < r && std::abs(y - touch.penDownY) < r;
}

// The unsigned difference stays right when the tick count wraps: pressed at 0xFFFFFFF0 and
// released at 0x64 gives 116 ms.
bool PressedOver100ms() { return GetTickCount() - touch.penDownTick > 100; }

bool HitLeftArrow(int left, int top, int x, int y)
{
    const PictureSizes& s = pictureSizes;
    return IsInside(RECT{left, top, left + s.arrowWidth, top + s.arrowHeight}, x, y);
}

bool HitRightArrow(int left, int top, int x, int y)
{
    const PictureSizes& s = pictureSizes;
    // Measured back from the box's end: with left 100, a box of 90 and arrows of 30, the left
    // arrow covers 100 to 130 and the right one 160 to 190.
    const LONG right = left + s.valueBoxWidth;
    return IsInside(RECT{right - s.arrowWidth, top, right, top + s.arrowHeight}, x, y);
}

RECT SwitchRect(int top)
{
    return RECT{layout.switchX, top, screenWidth - rightMargin, top + pictureSizes.switchHeight};
}

RECT WholeRowRect(int top)
{
    return RECT{rightMargin / 2, top, screenWidth - rightMargin, top + pictureSizes.switchHeight};
}

// The band lies above the given top, from S(25) to S(5) over it, unlike the other hit areas.
RECT WebLinkRect(int top)
{
    const int centre = screenWidth / 2;
    return RECT{centre - linkWidth / 2, top - ScaleValue(25), centre + linkWidth / 2, top - ScaleValue(5)};
}

RECT DonateRect(int top)
{
    // Half the picture's width counts as the button: a picture 200 wide on a 480 screen gives 190
    // to 290.
    const LONG w = donateButtonImage.width / 2, left = (screenWidth - w) / 2, y = top + ScaleValue(15);
    return RECT{left, y, left + w, y + donateButtonImage.height};
}

bool HasSwitch(OptionKind kind) { return kind == KindToggle || kind == KindPin; }

// The ranges here and in IsFileRow rest on the order of OptionKind, so a kind inserted between
// their ends joins them. KindPin is taken out because HasSwitch claims it.
bool HasArrows(OptionKind kind)
{
    return (kind >= KindOffSeconds && kind <= KindCurtainAlpha && kind != KindPin) || kind == KindDisplayMode ||
           kind == KindAlignment || (kind >= KindDateFormat && kind <= KindClock2Folder);
}

bool IsFileRow(OptionKind kind) { return kind >= KindWallpaperPortrait && kind <= KindSleepTimer; }

void RedrawNow() { DrawFrame(); }
