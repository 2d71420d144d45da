// The settings program's texts from lang.ini (each with its built-in
// English text and its length), read once at start-up, and the value and
// button texts rendered from them once: the On and Off of the PIN and
// sound rows, the words of the arrow rows, the option numbers of the
// choice rows, the bottom bar's labels and the confirmation overlay.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int OptionNumberCount = 7;

struct SettingsTexts {
    WCHAR on[50] = {};
    WCHAR off[50] = {};
    WCHAR fullScreen[50] = {};
    WCHAR thumbnail[50] = {};
    WCHAR framed[50] = {};
    WCHAR unlock[50] = {};
    WCHAR lock[50] = {};
    WCHAR normal[50] = {};
    WCHAR glow[50] = {};
    WCHAR charging[50] = {};
    WCHAR playerAndBluetooth[50] = {};
    WCHAR onlyLocked[50] = {};
    WCHAR always[50] = {};
    WCHAR option[10] = {};
    WCHAR ok[10] = {};
    WCHAR no[10] = {};
    WCHAR yes[10] = {};
    WCHAR save[10] = {};
    WCHAR defaults[50] = {};
    WCHAR cancel[10] = {};
    WCHAR enterNewPin[50] = {};
    WCHAR reenterPin[50] = {};
    WCHAR enterOldPin[50] = {};
    WCHAR wrongPin[50] = {};
    WCHAR pinWait[40] = {};  // "%d" stands for the seconds the keypad waits
    // The sleep row's label as well as the sleep screen's word.
    WCHAR sleepTunara[50] = {};
    WCHAR start[10] = {};
    WCHAR in[10] = {};
    WCHAR hour[10] = {};
    WCHAR hours[10] = {};
    WCHAR min[10] = {};
    WCHAR mins[10] = {};
    WCHAR settings[50] = {};
    WCHAR noService[20] = {};
    WCHAR flightMode[20] = {};
    WCHAR donate[50] = {};
    WCHAR saveTheme[20] = {};
    WCHAR loadTheme[20] = {};
    WCHAR savingTheme[50] = {};
    WCHAR loadingTheme[50] = {};
    WCHAR invalidTheme[50] = {};
    WCHAR checkingTheme[50] = {};
    WCHAR refusedTheme[50] = {};
};

extern SettingsTexts settingsTexts;

// What a confirmation overlay asks.
enum ConfirmMode : BYTE {
    ConfirmNone = 0,
    ConfirmSave = 1,
    ConfirmDefault = 2,
    ConfirmCancel = 3,
};

// The value texts of the arrow rows.
enum ValueText : BYTE {
    ValueOn,
    ValueOff,
    ValueFullScreen,
    ValueThumbnail,
    ValueFramed,
    ValueUnlock,
    ValueLock,
    ValueNormal,
    ValueGlow,
    ValueCharging,
    ValuePlayer,
    ValuePlayerAndBluetooth,
    ValueOnlyLocked,
    ValueAlways,
    ValueTextCount,
};

extern GfxImage valueTextImages[ValueTextCount];
extern GfxImage optionNumberImages[OptionNumberCount];  // "option 1" .. "option 7"
extern GfxImage saveLabelImage;                         // the bottom bar's Save
extern GfxImage defaultLabelImage;                      // the bottom bar's Default
extern GfxImage yesTextImage;
extern GfxImage noTextImage;
extern GfxImage questionImages[4];  // by ConfirmMode: "Save, OK?", "Default, OK?", "Cancel, OK?"

// Every text and the choice lists from "%s\lang.ini" (program folder);
// without the file, the built-in texts.
void ReadSettingsTexts();
// The images above, in the drop shadow of the loaded TextShadow.
void RenderValueTexts();
void ResetValueTextImages();
