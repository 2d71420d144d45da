/*
 * Turns the release of the pen into a changed option, an opened screen or a confirmation request.
 * PenUpOnPage offers the release first to an open overlay, then to the bottom bar, and last, if it
 * was a tap, to the current screen. On an option page ReleaseRow walks the rows; HitsRow tests the
 * position and may change the row's value, then ActOnRow carries out what follows from it.
 * ActOnRow therefore sees the new value, and some rows depend on that order.
 */
#include "settings/page_input.h"

#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "settings/about_page.h"
#include "settings/bottom_bar.h"
#include "settings/choice_lists.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/other_programs.h"
#include "settings/pin_setup.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/sleep_timer.h"
#include "settings/theme_page.h"
#include "settings/touch.h"
#include "settings/transitions.h"
#include "settings/vibration.h"

#include <algorithm>

namespace {

constexpr int TapRadius = 15;
constexpr DWORD HapticTestMs = 150;

// The top value for kinds that move by one, in the row's own unit: 40 tenths of a second is 4
// seconds. Kinds not named end at 2. Seconds, minutes and days have their own step functions and
// do not come here.
int Maximum(OptionKind kind)
{
    switch (kind) {
    case KindCurtainAlpha: return 32;
    case KindCallerScreen: return 3;
    case KindDelayTenths: return 40;
    case KindBootSeconds: return 20;
    case KindScale: return 10;
    case KindAppointmentCount: return 6;
    case KindLedIndex: return 100;
    case KindDisplayMode: return 1;
    case KindWeatherSource: return 7;
    case KindClockFolder:
    case KindClock2Folder: return 5;
    case KindPasswordTime: return 6;
    default: return 2;
    }
}

// The stops are 0, then 5 to 20 by one, then 25 to 60 by five. Going up from 0 gives 1, which the
// clamp lifts to 5; going down from 5 gives 4, which becomes 0.
int StepOffSeconds(int v, bool increase)
{
    if (!increase) {
        v = v < 21 ? v - 1 : v - 5;
        return v <= 4 ? 0 : v;
    }
    return std::clamp(v > 19 ? v + 5 : v + 1, 5, 60);
}

// The stops are 0 to 5 by one, then 10, 15 and 20, then 30 to 60 by ten. The limits differ by
// direction so that both ways meet the same stops: 20 goes up to 30 and down to 15.
int StepMinutes(int v, bool increase)
{
    if (!increase) return std::max(v <= 5 ? v - 1 : v <= 20 ? v - 5 : v - 10, 0);
    return std::min(v <= 4 ? v + 1 : v <= 19 ? v + 5 : v + 10, 60);
}

// The stops are 0 to 7 by one, then 14 and 21, then 30 to 100 by ten. The change from weeks to
// tens needs its own case both ways: 21 goes up to 30, and 30 down to 21, not 20.
int StepDays(int v, bool increase)
{
    if (!increase) return std::max(v <= 7 ? v - 1 : v <= 21 ? v - 7 : v == 30 ? 21 : v - 10, 0);
    return std::min(v <= 6 ? v + 1 : v <= 20 ? v + 7 : v == 21 ? 30 : v + 10, 100);
}

bool Is(RowLocator at, BYTE row) { return at.page == settingsProgram.currentPage && at.row == row; }

// A sound row's tap: a sound that was set is cleared (the watch renders the
// row again); none set asks the content browser for one.
void TapSoundRow(OptionRow& option, LPCWSTR valueName, suite::PickMode mode)
{
    // HitsRow has already flipped the value, so 0 here means that a sound was set before the tap.
    if (option.value == 0) {
        RegistrySetString(HKEY_CURRENT_USER, suite::kSuiteKey, valueName, u"");
        AfterOwnWrite(valueName);
        return;
    }
    // Takes back the flip: no sound is set until one has been picked, and the browser may be left
    // without a choice.
    option.value = 0;
    WCHAR pattern[MAX_PATH];
    FormatString(pattern, MAX_PATH, u"%s\\*.wav", settingsProgram.programFolder);
    OpenContentPicker(pattern, mode);
}

// The rows named by a locator come first and return, so their special action replaces the one for
// their kind.
void ActOnRow(BYTE row, OptionRow& option)
{
    const OptionTable& table = optionTable;
    if (Is(table.pinRow, row)) {
        if (OpenPinSetup()) settingsProgram.screenState = ScreenPinKeypad;
        return;
    }
    if (Is(table.sleepRow, row)) {
        // HitsRow does not flip this row, unlike the sound rows, so a value other than 0 still
        // means a timer is set.
        if (option.value != 0) {
            stored.SleepTimer = FILETIME{};
            ClearSleepTimer();
            RefreshSleepText();
            option.value = 0;
        } else {
            OpenSleepPicker();
        }
        return;
    }
    if (Is(table.hapticRow, row)) {
        // The LED number shown goes into the stored settings before the test pulse, ahead of Save.
        stored.VibrationLED = RowAt(table.vibrationLedRow).value;
        Vibrate(HapticTestMs);
        return;
    }
    const OptionKind kind = option.kind;
    if (IsChoiceKind(kind)) {
        // The routine gets the stepped index, and its answer replaces it, so the routine has the
        // last word on the value.
        option.value = static_cast<BYTE>(SelectChoice(kind, option.value));
        return;
    }
    switch (kind) {
    case KindLockSound: TapSoundRow(option, u"LockSound", suite::PickLockSound); break;
    case KindUnlockSound: TapSoundRow(option, u"UnlockSound", suite::PickUnlockSound); break;
    case KindWallpaperPortrait: OpenContentPicker(stored.Wallpaper, suite::PickWallpaper); break;
    case KindWallpaperLandscape: OpenContentPicker(stored.WallpaperL, suite::PickWallpaperL); break;
    case KindWebLink: OpenProductPage(); break;
    case KindDonateLink: OpenDonationPage(); break;
    default: break;
    }
}

// Whether the release at x, y hits the row whose top is at top, the value
// changed as the hit asks.
bool HitsRow(OptionRow& option, int top, int x, int y)
{
    const OptionKind kind = option.kind;
    if (top <= 0) return false;
    if (kind == KindToggle) {
        if (!IsInside(SwitchRect(top), x, y)) return false;
        // Relies on the value being 0 or 1.
        option.value = 1 - option.value;
        return true;
    }
    if (kind == KindPin) return PressedOver100ms() && IsInside(WholeRowRect(top), x, y);
    if (HasArrows(kind)) {
        const bool left = HitLeftArrow(layout.arrowsX, top, x, y);
        if (!left && !HitRightArrow(layout.arrowsX, top, x, y)) return false;
        // At either end of the range the value stays the same, but the tap still counts as a hit.
        option.value = StepValue(kind, option.value, !left);
        return true;
    }
    if (IsFileRow(kind)) {
        if (!PressedOver100ms() || !IsInside(WholeRowRect(top), x, y)) return false;
        // The flip tells TapSoundRow what to do; the other file rows keep their value.
        if (kind == KindLockSound || kind == KindUnlockSound) option.value = 1 - option.value;
        return true;
    }
    if (kind == KindWebLink) return IsInside(WebLinkRect(top), x, y);
    if (kind == KindDonateLink) return IsInside(DonateRect(top), x, y);
    return false;
}

// The rows walked from S(45) + listPos; the first hit acts. A disabled row
// takes no tap (the About page's links always do).
void ReleaseRow(int x, int y)
{
    // Returning false lets the walk go on to the next row, true ends it.
    WalkPageRows(layout.listBottom, [x, y](BYTE row, OptionRow& option, int top) {
        const bool link = option.kind == KindWebLink || option.kind == KindDonateLink;
        if (!link && IsRowDisabled(settingsProgram.currentPage, row)) return false;
        if (!HitsRow(option, top, x, y)) return false;
        ActOnRow(row, option);
        return true;
    });
}

// The press must have begun on the same slot, so sliding onto a button does not trigger it.
bool Released(BarSlot slot, int x, int y) { return touch.barPressed[slot] && IsInside(BarSlotHitRect(slot), x, y); }

void ReleaseBar(int x, int y)
{
    SettingsProgram& program = settingsProgram;
    if (Released(SlotBack, x, y)) {
        // The sleep picker lies over its page, so Back closes just the picker and does not lead to
        // the menu.
        if (program.screenState == ScreenSleepTimer) {
            ClosePicker();
        } else {
            // Remembered before screenState is overwritten, as the theme page is unloaded at the
            // end.
            const bool theme = program.screenState == ScreenTheme;
            program.screenState = ScreenMainMenu;
            BackToMenuTransition();
            if (theme) UnloadThemePage();
        }
    }
    // Nothing is saved or reset yet: with confirmMode set, the next release goes to
    // ReleaseOverlay.
    if (Released(SlotSave, x, y)) touch.confirmMode = ConfirmSave;
    if (Released(SlotDefault, x, y)) touch.confirmMode = ConfirmDefault;
    if (Released(SlotCancel, x, y)) touch.confirmMode = ConfirmCancel;
}

}  // namespace

void PenUpOnPage(int x, int y)
{
    if (touch.confirmMode != ConfirmNone) {
        ReleaseOverlay(x, y);
        return;
    }
    // Comes before the tap test, so the bar uses its own pressed marks and not TapRadius.
    if (y >= layout.barTop) {
        ReleaseBar(x, y);
        return;
    }
    // A drag or a scroll is no tap.
    if (!IsNearPenDown(x, y, TapRadius)) return;
    switch (settingsProgram.screenState) {
    case ScreenSleepTimer: SleepPickerPenUp(x, y); break;
    case ScreenTheme: ThemePagePenUp(x, y); break;
    case ScreenOptionPage: ReleaseRow(x, y); break;
    default: break;
    }
}

// Works in int, so that 0 minus 1 is -1 and is raised to 0 instead of wrapping to 255. The largest
// limit is 100, so the result fits in a byte.
BYTE StepValue(OptionKind kind, BYTE value, bool increase)
{
    const int v = value;
    switch (kind) {
    case KindOffSeconds: return static_cast<BYTE>(StepOffSeconds(v, increase));
    case KindMinutes: return static_cast<BYTE>(StepMinutes(v, increase));
    case KindAppointmentDays: return static_cast<BYTE>(StepDays(v, increase));
    default: return static_cast<BYTE>(increase ? std::min(v + 1, Maximum(kind)) : std::max(v - 1, 0));
    }
}
