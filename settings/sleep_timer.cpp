/*
 * Turns the hours and minutes picked on two wheels into an end time, kept in stored.SleepTimer and
 * the registry. BuildPicker composes the fixed parts into one background and measures the wheels,
 * DrawSleepPicker paints from those measures and the wheel offsets, and the pen functions start a
 * drag or commit the choice. A commit has a fixed order: compute the end, write it, then tell the
 * service, whose message carries no time. Ends are local time in 100 ns ticks, and an all-zero
 * FILETIME stands for no timer. The picker's images are built on opening and freed on closing,
 * while sleepTextImage belongs to the option row.
 */
#include "settings/sleep_timer.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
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
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/leave.h"
#include "settings/option_table.h"
#include "settings/other_programs.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/touch.h"
#include "settings/transitions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

GfxImage sleepTextImage;

namespace {

constexpr const WCHAR* SleepTimerValue = u"SleepTimer";
// A FILETIME counts steps of 100 ns, so a second is 10,000,000 of them, a minute 60 times that and
// an hour 3,600 times.
constexpr LONGLONG HourTicks = 36000000000LL;
constexpr LONGLONG MinuteTicks = 600000000LL;
constexpr LONGLONG SecondTicks = 10000000LL;
constexpr COLORREF Ink = 0x050505;
constexpr COLORREF Ground = 0xC8C8C8;

LONGLONG TicksOf(const FILETIME& time)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // high 1 and low 5 give 4294967301.
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Local time because the stored end is local too; against UTC the time left would be off by the
// zone's offset.
LONGLONG LocalNow()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    return TicksOf(time);
}

// Both halves zero means no timer, the value WriteSleepTimer puts back when storing fails.
bool IsSet(const FILETIME& time) { return time.dwLowDateTime != 0 || time.dwHighDateTime != 0; }

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF DigitGround = 0x828282;

GfxImage pickerBackground;
GfxImage coverImage;
GfxImage startButtonImage;
GfxImage digitImages[10];
GfxImage hourImage, hoursImage, minImage, minsImage;
GfxImage startWordImage;

int s(int value) { return ScaleValue(value); }

// UnloadPickerImages resets exactly the images listed here, so a new picker image needs an entry
// and a higher array size.
std::array<GfxImage*, 18> PickerImages()
{
    return {&pickerBackground, &coverImage,     &startButtonImage, &digitImages[0], &digitImages[1], &digitImages[2],
            &digitImages[3],   &digitImages[4], &digitImages[5],   &digitImages[6], &digitImages[7], &digitImages[8],
            &digitImages[9],   &hourImage,      &hoursImage,       &minImage,       &minsImage,      &startWordImage};
}

// The button picture holds two states side by side, so the button is half as wide as the picture.
// The rectangle is that of a picker at rest, without the x0 of a slide.
RECT StartButtonRect()
{
    const SleepPicker& p = sleepPicker;
    return RECT{p.startX, p.startY, p.startX + static_cast<LONG>(startButtonImage.width / 2),
                p.startY + static_cast<LONG>(startButtonImage.height)};
}

// The title, as the lists' titles are drawn: white with the text shadow,
// else white over two dark copies.
void ComposeTitle()
{
    // Composed into the background once per opening, so drawing a frame renders no text; a failed
    // render leaves the title out.
    GfxImage title;
    const LPCWSTR text = settingsTexts.sleepTunara;
    if (stored.shadow.dropShadow) {
        if (!title.RenderText(mainDisplay, s(16), FW_BOLD, White, text, DT_SINGLELINE, 0, 0, 0, Ground, true,
                              stored.shadow.dropShadowOffset))
            return;
        pickerBackground.Compose(mainDisplay, title, (screenWidth - title.width) / 2, s(19), 0, 0, 0, 0, DrawColorKey,
                                 32);
        return;
    }
    if (!title.RenderText(mainDisplay, s(16), FW_BOLD, Ink, text, DT_SINGLELINE, 0, 0, 0, Ground, false, 0)) return;
    // The white copy below reuses this x, as its text and font are the same: the dark copies sit
    // at x and x + 2, the white one between them at x + 1.
    const int x = (screenWidth - title.width) / 2;
    pickerBackground.Compose(mainDisplay, title, x, s(18), 0, 0, 0, 0, DrawColorKey, 32);
    pickerBackground.Compose(mainDisplay, title, x + 2, s(19), 0, 0, 0, 0, DrawColorKey, 32);
    title.RenderText(mainDisplay, s(16), FW_BOLD, White, text, DT_SINGLELINE, 0, 0, 0, Ground, false, 0);
    pickerBackground.Compose(mainDisplay, title, x + 1, s(19), 0, 0, 0, 0, DrawColorKey, 32);
}

// The wheels' background in the band between the title and the Start
// button; the band takes a shorter picture's height.
void ComposeWheelBand(int buttonHeight)
{
    // Leaves s(8) free above and below the button. With scaling left out, barTop 280, wheels.top
    // 40 and a button 30 high give a band of 194 that ends at 234; BuildPicker then puts the
    // button from 242 to 272.
    int band = layout.barTop - wheels.top - buttonHeight - s(16);
    GfxImage roll, scaled;
    if (LoadSettingsPicture(roll, u"srroll.png")) {
        const GfxImage* shown = &roll;
        if (static_cast<int>(roll.height) > band && scaled.Scale(mainDisplay, roll, roll.width, band)) shown = &scaled;
        else band = roll.height;
        pickerBackground.Compose(mainDisplay, *shown, (screenWidth - shown->width) / 2, wheels.top, 0, 0, 0, 0,
                                 DrawColorKey, 32);
    }
    // Without the picture the whole computed band stays, so the wheels still have their place.
    wheels.bottom = wheels.top + band;
}

// Renders the digits and words once so that drawing only picks images, and takes the wheels'
// measures from them. settingsTexts has to be filled before.
void RenderWheelTexts()
{
    const SettingsTexts& t = settingsTexts;
    LONG widest = 0;
    for (int digit = 0; digit < 10; ++digit) {
        const WCHAR text[2] = {static_cast<WCHAR>(u'0' + digit), 0};
        digitImages[digit].RenderText(mainDisplay, s(18), FW_BOLD, Ink, text, DT_SINGLELINE, 0, 0, 0, DigitGround,
                                      false, 0);
        widest = std::max(widest, digitImages[digit].width);
    }
    // No digit is wider than a column, so a two-digit number fits into two.
    sleepPicker.digitColumnWidth = widest + s(2);
    wheels.digitHeight = digitImages[0].height;
    // The step from one number to the next; an offset divided by it gives the chosen value. A
    // digit 20 high with unit 1 gives 38.
    wheels.itemHeight = 2 * (wheels.digitHeight - unit);
    const std::pair<GfxImage*, LPCWSTR> labels[] = {
        {&hourImage, t.hour}, {&hoursImage, t.hours}, {&minImage, t.min}, {&minsImage, t.mins}};
    for (const auto& [image, text] : labels)
        image->RenderText(mainDisplay, s(18), FW_BOLD, Ink, text, DT_SINGLELINE, 0, 0, 0, Ground, false, 0);
    startWordImage.RenderText(mainDisplay, s(18), FW_BOLD, White, t.start, DT_SINGLELINE, 0, 0, 0, Ink, false, 0);
}

// Only the background decides the result. The order matters: the button's height limits the band,
// the band's edges centre the cover, and the digits' size sets the wheels' step.
bool BuildPicker()
{
    if (logEnabled) LogPrintf(u"Timer loading gfx");
    const int w = screenWidth, h = screenHeight;
    GfxImage picture;
    const bool made = LoadSettingsPicture(picture, u"stbg.png")
                          ? pickerBackground.Scale(mainDisplay, picture, w, h)
                          : pickerBackground.CreateBlank(mainDisplay, w, h, 0, false, 0);
    if (!made) return false;
    ComposeTitle();
    LoadSettingsPicture(startButtonImage, u"buttonLG.png");
    const int buttonHeight = startButtonImage.height;
    wheels.top = s(40);
    ComposeWheelBand(buttonHeight);
    LoadSettingsPicture(coverImage, u"srcover.png");
    // Centres the cover in the band: top 40, bottom 240 and a cover 60 high give 110.
    sleepPicker.coverTop = wheels.top + (wheels.bottom - wheels.top - static_cast<int>(coverImage.height)) / 2;
    RenderWheelTexts();
    sleepPicker.startX = (w - static_cast<int>(startButtonImage.width / 2)) / 2;
    sleepPicker.startY = layout.barTop - buttonHeight - s(8);
    sleepPicker.startPressed = 0;
    wheels.hourPos = 0;
    wheels.minutePos = 0;
    return true;
}

// Places the units digit at the right edge and the tens to its left. The number has to be 0 to 99,
// as its digits index digitImages.
void DrawNumber(int right, int y, int number, int cutTop, int cutBottom, int alpha)
{
    auto draw = [&](const GfxImage& digit, int x) {
        // Cuts the digit to the band: with y 90, cutTop 100 and a height of 30, 20 rows are drawn
        // from 100 on, starting at the digit's row 10.
        const int top = std::max(y, cutTop), bottom = std::min(y + static_cast<int>(digit.height), cutBottom);
        if (bottom <= top) return;
        digit.DrawPart(mainDisplay, x, top, digit.width, bottom - top, 0, top - y, DrawColorKey, alpha);
    };
    const GfxImage& units = digitImages[number % 10];
    draw(units, right - units.width);
    if (number < 10) return;
    const GfxImage& tens = digitImages[number / 10];
    draw(tens, right - units.width - tens.width);
}

// The wheel's numbers right-aligned at its column: value at y and those
// below it within the band, the two above it cut at the band's top.
void DrawWheel(int x, int y, int value, int count, int alpha)
{
    const int h = wheels.itemHeight, right = x + sleepPicker.digitColumnWidth;
    const int top = wheels.top + 1, bottom = wheels.bottom - 1;
    // value is negative when the wheel is pulled a whole step or more before its first item; such
    // steps draw nothing, but the later ones keep their places.
    for (int i = 0; i < 4 && value + i < count; ++i) {
        const int itemY = y + i * h;
        if (itemY >= bottom) break;
        if (value + i >= 0) DrawNumber(right, itemY, value + i, top, bottom, alpha);
    }
    for (int i = 1; i <= 2 && value - i >= 0; ++i) {
        const int itemY = y - i * h;
        if (itemY + static_cast<int>(digitImages[0].height) <= wheels.top) break;
        DrawNumber(right, itemY, value - i, top, bottom, alpha);
    }
}

}  // namespace

SleepPicker sleepPicker;

// Units are cut, not rounded: 39,000,000,000 ticks give 1 hour and 5 minutes. Seconds appear only
// below one minute, and less than one second leaves the text empty.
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
        // The space in front belongs to this part, so a full hour has none at its end: "in 2
        // hours".
        if (minutes > 0) FormatString(minutePart, 40, u" %d %s", minutes, minutes < 2 ? t.min : t.mins);
        FormatString(text, size, u"%s %d %s%s", t.in, hours, hours < 2 ? t.hour : t.hours, minutePart);
    } else if (minutes > 0) {
        FormatString(text, size, u"%s %d %s", t.in, minutes, minutes < 2 ? t.min : t.mins);
    } else if (seconds > 0) {
        FormatString(text, size, u"%s %d s", t.in, seconds);
    }
}

// The row is on only while there is text to show, so an end that has passed turns it off just as
// no end does. The option table must be built before.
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

// Stores the FILETIME's bytes as they are in memory. The result is E_FAIL when the key could not
// be opened, else the write's own error.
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

// Works on the registry value only; stored.SleepTimer keeps what it holds.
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

// Offsets fall below 0 as a wheel turns to higher numbers, hence the minus. With itemHeight 60,
// hourPos -60 and minutePos -330 give 1 hour and 5 minutes, as 330 / 60 is cut to 5, and the end
// lies 39,000,000,000 ticks ahead. A step of 0 or less counts as no time, which avoids a division
// by zero.
bool ComputeSleepEnd()
{
    const int h = wheels.itemHeight;
    const int hours = h > 0 ? -wheels.hourPos / h : 0;
    const int minutes = h > 0 ? -wheels.minutePos / h : 0;
    LONGLONG end = LocalNow();
    if (hours > 0) end += hours * HourTicks;
    if (minutes > 0) end += minutes * MinuteTicks;
    stored.SleepTimer.dwLowDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(end) & 0xFFFFFFFF);
    stored.SleepTimer.dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(end) >> 32);
    return hours > 0 || minutes > 0;
}

bool OpenSleepPicker()
{
    if (!BuildPicker()) {
        UnloadPickerImages();
        return false;
    }
    // Set before the slide here and changed back after the slide in ClosePicker, so the picker's
    // state covers both.
    settingsProgram.screenState = ScreenSleepTimer;
    OpenPickerTransition();
    return true;
}

void ClosePicker()
{
    ClosePickerTransition();
    UnloadPickerImages();
    settingsProgram.screenState = ScreenOptionPage;
}

void UnloadPickerImages()
{
    if (logEnabled) LogPrintf(u"Timer Unloading gfx");
    for (GfxImage* image : PickerImages()) image->Reset(true);
    sleepPicker.startPressed = 0;
}

// Painted from back to front, all of it shifted by x0 during a slide. The background takes no
// alpha, so neither do the title and the band composed into it.
void DrawSleepPicker(int x0, int alpha)
{
    const int w = screenWidth;
    pickerBackground.DrawWhole(mainDisplay, x0, 0, DrawCopy, 32);
    const int coverX = x0 + (w - static_cast<int>(coverImage.width)) / 2;
    const int labelY = sleepPicker.coverTop + static_cast<int>(coverImage.height - minImage.height) / 2;
    // At least 1, because h divides the offsets below.
    const int h = std::max(wheels.itemHeight, 1), column = sleepPicker.digitColumnWidth;

    // Quotient and remainder split the offset: with h 60, hourPos -150 gives 2 and a shift of -30,
    // so the 2 stands half a step above the words' line and the 3 half a step below it.
    const int hours = -wheels.hourPos / h;
    // The numbers end at coverX + 2 * column, which leaves one column free before the word.
    DrawWheel(coverX + column, labelY + wheels.hourPos % h, hours, HourItems, alpha);
    (hours < 2 ? hourImage : hoursImage)
        .DrawWhole(mainDisplay, coverX + 3 * column + s(2), labelY, DrawColorKey, alpha);
    const int minutes = -wheels.minutePos / h;
    DrawWheel(x0 + w / 2 + column, labelY + wheels.minutePos % h, minutes, MinuteItems, alpha);
    (minutes < 2 ? minImage : minsImage)
        .DrawWhole(mainDisplay, x0 + w / 2 + 3 * column + s(2), labelY, DrawColorKey, alpha);

    // Drawn after the wheels so that the frame lies over the numbers.
    coverImage.DrawWhole(mainDisplay, coverX, sleepPicker.coverTop, DrawColorKey, alpha);
    const RECT start = StartButtonRect();
    const LONG half = startButtonImage.width / 2;
    startButtonImage.DrawPart(mainDisplay, x0 + start.left, start.top, half, 0, 0, 0, DrawColorKey, alpha);
    startWordImage.DrawWhole(mainDisplay, x0 + start.left + (half - static_cast<LONG>(startWordImage.width)) / 2,
                             start.top + (static_cast<LONG>(startButtonImage.height - startWordImage.height)) / 2,
                             DrawColorKey, alpha);
    // The held state is the picture's right half, laid over the normal button and its word.
    if (sleepPicker.startPressed)
        startButtonImage.DrawPart(mainDisplay, x0 + start.left, start.top, half, 0, half, 0, DrawColorKey, alpha);
}

void SleepPickerPenDown(int x, int y)
{
    sleepPicker.startPressed = 0;
    if (IsInside(StartButtonRect(), x, y)) {
        sleepPicker.startPressed = 1;
        // Drawn at once, so the button shows the hold while the pen is still down.
        RedrawNow();
    } else if (x >= 0 && x < screenWidth && y >= wheels.top && y < wheels.bottom) {
        StartDrag(y);
    }
}

void SleepPickerPenUp(int x, int y)
{
    if (!sleepPicker.startPressed || !IsInside(StartButtonRect(), x, y)) return;
    sleepPicker.startPressed = 0;
    // With both wheels at 0 nothing is written, and a failed write posts nothing. The end has to
    // be in the registry before the message goes out, since the service reads it from there.
    if (ComputeSleepEnd() && WriteSleepTimer() == S_OK) {
        if (logEnabled) LogPrintf(u"WM_ADD_SLEEPTIMER");
        if (PostToTarnel(suite::WM_ADD_SLEEPTIMER, 0)) {
            RefreshSleepText();
            LeaveSettings();
            return;
        }
    }
    ClosePicker();
}
