// The value side of the option rows: the choice lists behind the format,
// clock-folder, weather, password-delay, display-mode and alignment rows,
// how a stored setting finds its choice, the sample texts under the format
// rows, the file rows read again from the suite key, and the rules that
// enable rows by the wallpapers and the stylus sensor. Each row text is
// rendered into an image when it changes; the list drawing only places it.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"
#include "settings/option_table.h"
#include "settings/settings_store.h"

#include <cstdio>

// A choice routine given this instead of an index matches the setting.
inline constexpr int MatchSetting = 99;

inline constexpr size_t ChoiceLength = 50;
inline constexpr size_t ShortChoiceLength = 20;
inline constexpr size_t AlignmentLength = 10;

struct ChoiceLists {
    WCHAR dateFormats[3][ChoiceLength] = {};
    WCHAR timeFormats[3][ShortChoiceLength] = {};  // the first and the second clock share it
    WCHAR appointmentDateFormats[3][ChoiceLength] = {};
    WCHAR appointmentTimeFormats[3][ShortChoiceLength] = {};
    WCHAR clockFolders[6][ChoiceLength] = {};  // ClockPath and Clock2Path share it
    WCHAR passwordDelays[7][ChoiceLength] = {};
    WCHAR alignments[3][AlignmentLength] = {};
    // The last times the samples were rendered for, so that a sample
    // changes when its text does.
    WCHAR lastTime[FormatLength] = {};
    WCHAR lastTime2[FormatLength] = {};
};

extern ChoiceLists choiceLists;

// The rows' text images.
extern GfxImage dateSampleImage;
extern GfxImage timeSampleImage;
extern GfxImage time2SampleImage;
extern GfxImage appointmentDateSampleImage;
extern GfxImage appointmentTimeSampleImage;
extern GfxImage clockFolderImage;
extern GfxImage clock2FolderImage;
extern GfxImage weatherNameImage;
extern GfxImage displayModeImage;
extern GfxImage alignmentImage;
extern GfxImage passwordDelayImage;
extern GfxImage wallpaperPathImage;
extern GfxImage wallpaperLPathImage;
extern GfxImage lockSoundPathImage;
extern GfxImage unlockSoundPathImage;

// The fixed lists.
inline constexpr const WCHAR* WeatherSources[8] = {u"",
                                                   u"Spb Weather 1.x",
                                                   u"Weather Panel",
                                                   u"Pocket Weather",
                                                   u"HTC Home Weather",
                                                   u"UserWeather",
                                                   u"Manila 2D Weather",
                                                   u"Manila 3D Weather"};
inline constexpr const WCHAR* DisplayModeNames[3] = {u"RawBuffer", u"DirectDraw", u"GDI"};

// The lists that lang.ini fills, each slot from its key or its built-in text.
void ReadChoiceLists(FILE* lang);

// Every choice routine takes an index or MatchSetting, stores the chosen
// text or number in its setting, renders the row's text and returns the
// index the row keeps. A setting that matches no slot of its list takes the
// list's last slot (the date and time lists compare with case, the others
// without).
int SelectDateFormat(int index);
int SelectTimeFormat(int index);
int SelectTime2Format(int index);
int SelectAptTimeFormat(int index);
int SelectAptDateFormat(int index);
int SelectClockFolder(int index);
int SelectClock2Folder(int index);
int SelectPasswordTime(int index);
int SelectWeatherSource(int index);
int SelectDisplayMode(int index);
int SelectAlignment(int index);
// The kinds above by their routine.
bool IsChoiceKind(OptionKind kind);
int SelectChoice(OptionKind kind, int index);

// The delay choices: 0, 60, 300, 900, 3600, 14400 and 43200 seconds.
int PasswordTimeToIndex(DWORD seconds);
DWORD PasswordTimeFromIndex(int index);

// The file rows read "Wallpaper", "WallpaperL", "LockSound" or
// "UnlockSound" again (a missing or unreadable value reads as none) and
// render it; a sound row's value says whether a sound is set.
void RefreshWallpaperRow();
void RefreshWallpaperLRow();
void RefreshLockSoundRow();
void RefreshUnlockSoundRow();
// The GIF rows are enabled while either wallpaper is a ".gif" file.
void ApplyGifRule();
// The stylus rows are disabled on a phone without the stylus sensor.
bool HasStylusSensor();
void ApplyStylusRule();

// The time samples and the title bar's clock follow the clock: rendered
// again when their text changes.
void RefreshTimeSamples();
void RefreshDateSample();

void ResetRowTextImages();
