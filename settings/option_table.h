// The option model: thirteen pages of rows, filled once at start-up from
// the settings just loaded and the texts of lang.ini. Each row has its
// label, its kind (how it is drawn, what a tap does, the range its value
// keeps), a one-byte working copy of the setting it edits and the row that
// enables it. The drawing, the taps, the Default button and Save work on
// this table; the settings are written back from it only by Save.
#pragma once

#include "foundation/suite_options.h"
#include "platform/types.h"
#include "settings/program.h"

inline constexpr BYTE RowsPerPage = 15;
inline constexpr size_t RowLabelLength = 50;  // with the terminator
inline constexpr BYTE AlwaysEnabled = 0;
inline constexpr BYTE AlwaysDisabled = 255;

enum OptionKind : BYTE {
    KindHeading = 0,
    KindToggle = 1,
    KindOffSeconds = 2,
    KindCallerScreen = 3,
    KindSlideAnswer = 4,
    KindBatteryScreen = 5,
    KindDelayTenths = 6,
    KindPowerAction = 7,
    KindHeadsetClose = 8,
    KindPin = 9,
    KindBootSeconds = 10,
    KindScale = 11,
    KindMinutes = 12,
    KindAppointmentCount = 13,
    KindAppointmentDays = 14,
    KindLedIndex = 15,
    KindShadowStyle = 16,
    KindCurtainAlpha = 17,
    KindDisplayMode = 20,
    KindAlignment = 21,
    KindDateFormat = 30,
    KindTimeFormat = 31,
    KindAptTimeFormat = 32,
    KindAptDateFormat = 34,
    KindTime2Format = 35,
    KindWeatherSource = 50,
    KindClockFolder = 53,
    KindPasswordTime = 54,
    KindClock2Folder = 55,
    KindWallpaperPortrait = 61,
    KindWallpaperLandscape = 62,
    KindLockSound = 63,
    KindUnlockSound = 64,
    KindSleepTimer = 65,
    KindWebLink = 98,
    KindDonateLink = 99,
};

struct OptionRow {
    WCHAR label[RowLabelLength] = {};
    OptionKind kind = KindHeading;
    BYTE value = 0;
    // 0 always enabled; 1..15 the controlling row of the page, counted from
    // 1; 255 always disabled.
    BYTE parent = AlwaysEnabled;
    BYTE pressed = 0;  // 1 the row or its left arrow held, 2 the right arrow
};

struct OptionPage {
    WCHAR title[RowLabelLength] = {};
    BYTE rowCount = 0;
    OptionRow rows[RowsPerPage];
};

// A special row by page and row.
struct RowLocator {
    BYTE page = 0;
    BYTE row = 0;
};

struct OptionTable {
    OptionPage pages[PageCount];
    RowLocator pinRow{0, 2};
    RowLocator gifRow{5, 3};  // the GIF speed row; the endless row follows it
    RowLocator sleepRow{7, 4};
    RowLocator lockSoundRow{8, 0};
    RowLocator unlockSoundRow{8, 1};
    RowLocator vibrationLedRow{8, 3};
    RowLocator hapticRow{8, 4};
    BYTE themePageNumber = 10;  // the menu position, from 1, that opens the theme screen
};

extern OptionTable optionTable;

inline OptionRow& RowAt(RowLocator at) { return optionTable.pages[at.page].rows[at.row]; }

// Fills the whole table from the loaded settings and lang.ini ("%s\lang.ini"
// with the program folder; without it every label is its built-in text).
// The common texts must have been read (the sleep row copies one).
void BuildOptionTable();
// The parent rule over two levels: the row's parent, and that parent's.
bool IsRowDisabled(BYTE page, BYTE row);
// The rows bound to a setting take its value (a choice row keeps the index
// its routine gave); the rows of the PIN switch, the files and the sleep
// timer keep theirs.
void LoadRowValues();
// The rows' values back into the settings they edit.
void StoreRowValues();
// Sets the value of every row of the kind.
void SetRowsOfKind(OptionKind kind, BYTE value);
