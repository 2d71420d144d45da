#include "settings/touch.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/msgbox.h"
#include "platform/time.h"
#include "settings/about_page.h"
#include "settings/cursor.h"
#include "settings/frame.h"
#include "settings/graphics.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/leave.h"
#include "settings/locked_phone.h"
#include "settings/menu_image.h"
#include "settings/option_table.h"
#include "settings/other_programs.h"
#include "settings/page_input.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/theme_page.h"
#include "settings/transitions.h"

#include <cstdlib>

TouchState touch;

namespace {

constexpr int TapRadius = 15;
constexpr int MenuEntries = 13;
constexpr const WCHAR* NotSavedText =
    u"The settings could not be saved: the phone did not let them be written. Your changes are still here.";

// The entry under y, truncated toward zero; -1 outside the thirteen.
int EntryAt(int y)
{
    const int rowHeight = pictureSizes.rowHeight;
    const int entry = (y - list.listPos - ScaleValue(40)) / rowHeight;
    return entry >= 0 && entry < MenuEntries ? entry : -1;
}

void ClearBar()
{
    for (BYTE& pressed : touch.barPressed) pressed = 0;
}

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
    StartDrag(y);
    const int entry = EntryAt(y);
    if (entry >= 0) touch.pressedRow = static_cast<BYTE>(entry);
}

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

void ReleaseOverlay(int x, int y)
{
    if (touch.yesPressed) {
        touch.yesPressed = 0;
        if (!IsInside(YesButtonRect(), x, y)) return;
        switch (touch.confirmMode) {
        case ConfirmSave: SaveAndLeave(); break;
        case ConfirmDefault:
            ResetToDefaults();
            touch.confirmMode = ConfirmNone;
            break;
        case ConfirmCancel: LeaveSettings(); break;
        default: break;
        }
    } else if (touch.noPressed) {
        touch.noPressed = 0;
        if (IsInside(NoButtonRect(), x, y)) touch.confirmMode = ConfirmNone;
    }
}

void OpenEntry(int entry)
{
    SettingsProgram& program = settingsProgram;
    program.currentPage = static_cast<BYTE>(entry);
    list.menuSavedPos = list.listPos;
    list.listPos = 0;
    listScroll.flingDistance = 0;
    listScroll.flingTime = 0;
    if (logEnabled) LogPrintf(u"Pressed %s", optionTable.pages[entry].title);
    if (entry + 1 == optionTable.themePageNumber) {
        BuildThemePage();
        program.screenState = ScreenTheme;
        OpenThemeTransition();
        return;
    }
    if (entry == AboutPage) BuildAboutPage();
    else BuildPageImage(static_cast<BYTE>(entry));
    program.screenState = ScreenOptionPage;
    OpenPageTransition();
}

}  // namespace

void PenDown(int x, int y)
{
    touch.penDownX = x;
    touch.penDownY = y;
    touch.penDownTick = GetTickCount();
    if (touch.confirmMode != ConfirmNone) {
        PressOverlay(x, y);
        return;
    }
    if (settingsProgram.screenState == ScreenMainMenu) PressMenu(x, y);
    else PagePenDown(x, y);
}

void PenUp(int x, int y)
{
    if (settingsProgram.screenState != ScreenMainMenu) {
        PagePenUp(x, y);
        return;
    }
    MenuPenUp(x, y);
    touch.pressedRow = NoRow;
    listScroll.penDown = 0;
    ClearBar();
}

void MenuPenUp(int x, int y)
{
    if (touch.confirmMode != ConfirmNone) {
        ReleaseOverlay(x, y);
        return;
    }
    if (y < layout.barTop) {
        if (!IsNearPenDown(x, y, TapRadius) || !PressedOver100ms()) return;
        const int entry = EntryAt(y);
        if (entry >= 0) OpenEntry(entry);
        return;
    }
    // A later slot overrides an earlier one.
    constexpr BarSlot Asking[] = {SlotSave, SlotDefault, SlotCancel};
    for (BarSlot slot : Asking)
        if (touch.barPressed[slot] && IsInside(BarSlotHitRect(slot), x, y))
            touch.confirmMode = static_cast<ConfirmMode>(slot);
}

bool IsNearPenDown(int x, int y, int radius)
{
    const int r = ScaleValue(radius);
    return std::abs(x - touch.penDownX) < r && std::abs(y - touch.penDownY) < r;
}

bool PressedOver100ms() { return GetTickCount() - touch.penDownTick > 100; }

void RedrawNow() { DrawFrame(); }
