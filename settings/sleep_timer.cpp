#include "settings/sleep_timer.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/suite_options.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/registry.h"
#include "platform/time.h"
#include "platform/timeconv.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/option_table.h"
#include "settings/other_programs.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"

#include <cstring>

GfxImage sleepTextImage;

namespace {

constexpr const WCHAR* SleepTimerValue = u"SleepTimer";
constexpr LONGLONG HourTicks = 36000000000LL;
constexpr LONGLONG MinuteTicks = 600000000LL;
constexpr LONGLONG SecondTicks = 10000000LL;
constexpr COLORREF Ink = 0x050505;
constexpr COLORREF Ground = 0xC8C8C8;

LONGLONG TicksOf(const FILETIME& time)
{
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

LONGLONG LocalNow()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    return TicksOf(time);
}

bool IsSet(const FILETIME& time) { return time.dwLowDateTime != 0 || time.dwHighDateTime != 0; }

}  // namespace

void SleepTimeText(LONGLONG left, WCHAR* text, size_t size)
{
    const SettingsTexts& t = settingsTexts;
    const int hours = static_cast<int>(left / HourTicks);
    const int minutes = static_cast<int>(left / MinuteTicks % 60);
    const int seconds = static_cast<int>(left / SecondTicks % 60);
    text[0] = 0;
    if (left <= 0) return;
    if (hours >= 1) {
        WCHAR minutePart[40] = {};
        if (minutes > 0) FormatString(minutePart, 40, u" %d %s", minutes, minutes < 2 ? t.min : t.mins);
        FormatString(text, size, u"%s %d %s%s", t.in, hours, hours < 2 ? t.hour : t.hours, minutePart);
    } else if (minutes > 0) {
        FormatString(text, size, u"%s %d %s", t.in, minutes, minutes < 2 ? t.min : t.mins);
    } else if (seconds > 0) {
        FormatString(text, size, u"%s %d s", t.in, seconds);
    }
}

void RefreshSleepText()
{
    OptionRow& row = RowAt(optionTable.sleepRow);
    WCHAR text[80] = {};
    if (IsSet(stored.SleepTimer)) SleepTimeText(TicksOf(stored.SleepTimer) - LocalNow(), text, 80);
    if (text[0] == 0) {
        row.value = 0;
        sleepTextImage.Reset(false);
        return;
    }
    sleepTextImage.RenderText(mainDisplay, labelFontHeight, FW_NORMAL, Ink, text, DT_SINGLELINE, 0, 0, 0, Ground, false,
                              0);
    row.value = 1;
}

HRESULT WriteSleepTimer()
{
    HKEY key = nullptr;
    HRESULT result = E_FAIL;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const LONG written = RegSetValueEx(key, SleepTimerValue, 0, REG_BINARY,
                                           reinterpret_cast<const BYTE*>(&stored.SleepTimer), sizeof stored.SleepTimer);
        RegFlushKey(key);
        RegCloseKey(key);
        result = written == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(written);
    }
    // No running timer is shown when it could not be stored.
    if (result != S_OK) stored.SleepTimer = FILETIME{};
    return result;
}

bool ClearSleepTimer()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegDeleteValue(key, SleepTimerValue);
        RegCloseKey(key);
    }
    // The service re-reads the value and drops the end it had scheduled.
    return PostToTarnel(suite::WM_ADD_SLEEPTIMER, 0);
}

void DrawSleepPicker(int /*x0*/, int /*alpha*/) { NotBuiltYet(u"DrawSleepPicker"); }

void UnloadPickerImages() { NotBuiltYet(u"UnloadPickerImages"); }

bool OpenSleepPicker()
{
    NotBuiltYet(u"OpenSleepPicker");
    return false;
}

void SleepPickerPenDown(int /*x*/, int /*y*/) { NotBuiltYet(u"SleepPickerPenDown"); }

void SleepPickerPenUp(int /*x*/, int /*y*/) { NotBuiltYet(u"SleepPickerPenUp"); }
