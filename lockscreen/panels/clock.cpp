/*
 * Keeps the lock screen's clock, small status time and date line up to date and draws the clock
 * and the date. UpdateClock formats the time and date anew and compares them with the texts
 * remembered in lockClock, so pictures are rebuilt only when a text changes. LoadClockStyle finds
 * out from the picture files whether the style is digits, digits on a background or an analog
 * clock, and sets the working format that drives those comparisons. Digits and analog parts share
 * the same glyph slots, so a change of style goes through ReloadClock. DrawClock paints what is
 * ready and moves the fade on.
 */
#include "lockscreen/panels/clock.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/screen_modes.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/panels/appointments.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/weather.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "platform/time.h"

#include <algorithm>

ClockState& lockClock = lockScreen.clock;
ClockPictures& clockPictures = lockScreen.clockPictures;

namespace {

// The big clock's pictures are named after the English AM/PM letters.
constexpr LCID ClockLocale = 1033;

// "<program folder>\gfx\<working clock folder><name>"; false when it does not fit.
bool ClockFile(WCHAR (&path)[MAX_PATH], LPCWSTR name)
{
    bool truncated = false;
    // The folder is followed directly by the name, so ClockPath has to bring its own trailing
    // backslash: "blue\" and "0.png" give "gfx\blue\0.png".
    FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\%s%s", program.programFolder, lockSettings.ClockPath,
                        name);
    return !truncated;
}

bool ClockFileExists(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    return ClockFile(path, name) && FileExists(path);
}

// A picture of the working style; a missing one leaves the image empty.
bool LoadClockPicture(GfxImage& image, LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    if (!ClockFile(path, name)) {
        image.Reset(false);
        return false;
    }
    // A load that succeeds but brings no pixels counts as a failure, so callers can rely on true
    // meaning there is something to draw.
    return image.Load(mainDisplay, path, 0, 0, 0, false) && image.HasPixels();
}

// The time in the picture (null: now), or an empty text when the picture
// does not format into the room.
void FormatTime(LCID locale, const SYSTEMTIME* time, LPCWSTR picture, WCHAR* text, int room)
{
    if (GetTimeFormat(locale, 0, time, picture, text, room) == 0) text[0] = 0;
}

// Equal over the length of the new text, without regard to case.
bool SameText(LPCWSTR now, LPCWSTR last) { return _wcsnicmp(now, last, wcslen(now)) == 0; }

void CopyText(WCHAR* target, LPCWSTR source, size_t room)
{
    wcsncpy(target, source, room - 1);
    // wcsncpy writes no terminator when the source fills the room, so the last place is set by
    // hand.
    target[room - 1] = 0;
}

// An image 100 wide on a 480 wide screen starts at 190; one wider than the screen gets a negative
// x.
int Centred(const GfxImage& image) { return (screenWidth - static_cast<int>(image.width)) / 2; }

void SetWorkingFormat(LPCWSTR format) { CopyText(lockSettings.clockTimeFormat, format, TimeFormatLength); }

// The digit row of the text: a picture per character, a picture loaded
// only where the character differs from the one drawn before.
void BuildDigitClock(LPCWSTR text, WORD hour)
{
    ClockState& clock = lockClock;
    WCHAR glyphText[ClockTextLength];
    CopyText(glyphText, text, ClockTextLength);
    // A leading zero becomes the blank picture if the style has one: "07:30" turns into "B7:30".
    // In "0:30" the zero is the whole hour and stays.
    if (glyphText[0] == u'0' && glyphText[1] != u':' && clock.hasLeadingGlyph) glyphText[0] = u'B';
    // Styles with a background use a separator picture of their own in the third place, "B7D30".
    // This counts on two hour digits, which the format set in LoadClockStyle guarantees.
    if (clock.kind == ClockDigitsOnBackground && wcslen(glyphText) > 2) glyphText[2] = u'D';
    // A longer text is cut to the number of picture slots.
    clock.glyphCount = static_cast<BYTE>(std::min<size_t>(wcslen(glyphText), ClockGlyphCount));
    const int gap = ScaleValue(3);
    int sum = 0;
    for (int i = 0; i < clock.glyphCount; ++i) {
        GfxImage& glyph = clockPictures.glyphs[i];
        if (glyphText[i] != clock.lastGlyphText[i]) {
            const WCHAR name[] = {MapClockGlyph(glyphText[i]), u'.', u'p', u'n', u'g', 0};
            LoadClockPicture(glyph, name);
        }
        // Each picture adds a gap behind it, so the sum holds one gap too many; the centring below
        // takes it back.
        if (glyph.HasPixels()) sum += static_cast<int>(glyph.width) + gap;
    }
    // Remembered only after the loop, which still compares with the previous text.
    CopyText(clock.lastGlyphText, glyphText, ClockTextLength);
    // With a gap of 3 and five pictures 30 wide the sum is 165, and (480 + 3 - 165) / 2 gives 159,
    // the middle for a row of 162.
    lockLayout.clockX = (screenWidth + gap - sum) / 2;
    // The hour comes separately because a 12-hour text does not tell morning from afternoon.
    if (clock.showsAmPm && hour != clock.lastHour) {
        clock.lastHour = hour;
        LoadClockPicture(clockPictures.amPm, hour < 12 ? u"a.png" : u"p.png");
    }
}

// The picture of a hand for the first quarter hour, value % 15; null when
// it is missing. The second hand's are kept once loaded.
const GfxImage* HandPicture(LPCWSTR prefix, int value, AnalogPicture hand)
{
    // Fifteen pictures per hand are enough, since LoadHand turns them for the other three
    // quarters.
    const int number = value % 15;
    const bool kept = hand == AnalogSecondHand;
    // Minute and hour hands share one scratch image, which the next load overwrites, so the caller
    // has to copy it at once. Second hands are kept because a new one is needed every second.
    GfxImage& picture = kept ? clockPictures.secondHands[number] : clockPictures.scratch;
    if (kept && picture.HasPixels()) return &picture;
    WCHAR name[16];
    FormatString(name, 16, u"%s%d.png", prefix, number);
    return LoadClockPicture(picture, name) ? &picture : nullptr;
}

// One hand of the analog clock: its picture turned clockwise by the quarter
// value / 15 is in. A hand whose picture is missing keeps the one it had.
void LoadHand(LPCWSTR prefix, int value, AnalogPicture hand, int& x)
{
    const GfxImage* picture = HandPicture(prefix, value, hand);
    if (picture == nullptr) return;
    GfxImage& target = clockPictures.glyphs[hand];
    constexpr ScreenRotation turns[] = {ScreenRotation90, ScreenRotation180, ScreenRotation270};
    // A value of 37 uses picture 7 in quarter 2, turned by 180 degrees; 50 uses picture 5 turned
    // by 270.
    const int quarter = value / 15 % 4;
    if (quarter == 0) CopyPicture(target, *picture);
    else target.Rotate(*picture, turns[quarter - 1]);
    // A quarter turn swaps width and height, so the place is worked out from the turned picture.
    x = Centred(target);
}

void BuildAnalogClock()
{
    ClockState& clock = lockClock;
    GfxImage* glyphs = clockPictures.glyphs;
    // Without a face there is no clock to put hands on.
    if (!glyphs[AnalogFace].HasPixels()) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The second hand is set on every call, the others only when their own value has changed.
    LoadHand(u"cs", now.wSecond % 60, AnalogSecondHand, clock.secondHandX);
    if (now.wMinute != clock.lastMinute) {
        clock.lastMinute = now.wMinute;
        LoadHand(u"cm", now.wMinute % 60, AnalogMinuteHand, lockLayout.minuteHandX);
    }
    if (now.wHour != clock.lastHour) {
        clock.lastHour = now.wHour;
        LoadClockPicture(glyphs[AnalogAmPm], now.wHour < 12 ? u"ca.png" : u"cp.png");
        lockLayout.amPmX = Centred(glyphs[AnalogAmPm]);
    }
    // The hour hand moves over the same 60 places as the others, one every 12 minutes: 14:36 gives
    // 2 * 5 + 36 / 12 = 13.
    const WORD hourIndex = static_cast<WORD>(now.wHour % 12 * 5 + now.wMinute % 60 / 12);
    if (hourIndex != clock.lastHourIndex) {
        clock.lastHourIndex = hourIndex;
        LoadHand(u"ch", hourIndex, AnalogHourHand, lockLayout.hourHandX);
    }
}

// The clock's pictures from its text: a text that did not change leaves them.
void ClockStep()
{
    ClockState& clock = lockClock;
    WCHAR text[ClockTextLength];
    FormatTime(ClockLocale, nullptr, lockSettings.clockTimeFormat, text, ClockTextLength);
    if (logEnabled) LogPrintf(u"time %s (%s)", text, clock.lastClockText);
    // A text that failed to format is empty and also counts as the same, because nothing is
    // compared; the old pictures stay.
    if (SameText(text, clock.lastClockText)) return;
    // Remembered before the mode is looked at, so a time that passes in a pad mode does not build
    // the clock's pictures later on.
    CopyText(clock.lastClockText, text, ClockTextLength);
    const ScreenMode mode = lockState.screenMode;
    // The pad borrows the clock's pictures: only its small time follows.
    if (IsPadMode(mode)) {
        UpdateStatusTime();
        return;
    }
    if (mode == ModeRingerVolume) UpdateStatusTime();
    if (clock.kind == ClockAnalog) {
        BuildAnalogClock();
    } else {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        BuildDigitClock(text, now.wHour);
    }
    if (logEnabled) LogPrintf(u"Update Time");
    EnsureScreenTimer(0);
}

// A new minute: the alarm's countdown.
void MinuteStep()
{
    ClockState& clock = lockClock;
    WCHAR text[HourMinuteLength];
    FormatTime(LOCALE_SYSTEM_DEFAULT, nullptr, u"HHmm", text, HourMinuteLength);
    // The text changes once a minute, however often this is called. The minute is remembered even
    // with the alarm line switched off.
    if (wcscmp(text, clock.lastHourMinute) == 0) return;
    if (logEnabled) LogPrintf(u"HHmm update %s", text);
    CopyText(clock.lastHourMinute, text, HourMinuteLength);
    if (!lockSettings.ShowAlarm) return;
    UpdateAlarmLine();
    // A new countdown can change the size of the alarm line, so the column is laid out again.
    LayoutInfoColumn();
}

// The date in DateFormat, or an empty text when it does not format.
void FormatDate(WCHAR (&text)[DateTextLength])
{
    if (GetDateFormat(LOCALE_SYSTEM_DEFAULT, 0, nullptr, lockSettings.DateFormat, text, DateTextLength) == 0)
        text[0] = 0;
}

// A new day: the date line, the weather and the calendar.
void DayStep(BYTE noAppointmentRequest)
{
    ClockState& clock = lockClock;
    WCHAR text[DateTextLength];
    FormatDate(text);
    // A new day is noticed only through the formatted text, so DateFormat has to contain the day.
    if (wcscmp(text, clock.lastDateText) == 0) return;
    CopyText(clock.lastDateText, text, DateTextLength);
    // The music title holds the date line while the player plays.
    if (!musicPanel.active) RenderDateLine(text);
    UpdateWeather();
    if (logEnabled) LogPrintf(u"Update Date");
    EnsureScreenTimer(0);
    // ReloadClock empties the remembered date and so gets here without a new day; it passes 1 to
    // keep the service from being asked again.
    if (lockSettings.ShowAppointment && !noAppointmentRequest) PostToTarnel(suite::PIM_ITEM_CHANGED_REMOTE, 0, 0);
}

// The glyphs side by side, gap apart; an empty glyph advances by the gap
// only where asked.
void DrawGlyphRow(int x, int y, int gap, int alpha, bool advanceOverEmpty)
{
    // The limit keeps the loop inside the glyph array.
    const int count = std::min<int>(lockClock.glyphCount, ClockGlyphCount);
    for (int i = 0; i < count; ++i) {
        const GfxImage& glyph = clockPictures.glyphs[i];
        if (glyph.HasPixels()) {
            glyph.DrawWhole(mainDisplay, x, y, DrawColorKey, alpha);
            x += glyph.width + gap;
        } else if (advanceOverEmpty) {
            x += gap;
        }
    }
}

}  // namespace

void LoadClockStyle()
{
    ClockState& clock = lockClock;
    LockScreenLayout& l = lockLayout;
    // The first slot holds the digit 0 or, for an analog clock, the face; either one gives the
    // height of the clock.
    GfxImage& first = clockPictures.glyphs[0];
    if (logEnabled) LogPrintf(u"Load clock");
    clockPictures.background.Reset(true);
    clockPictures.amPm.Reset(true);
    for (GfxImage& hand : clockPictures.secondHands) hand.Reset(true);
    clock.showsAmPm = 0;
    clock.hasLeadingGlyph = 0;
    // The files decide the kind: with "0.png" it is a digit clock, with "bg.png" as well one on a
    // background, and without "0.png" an analog one.
    if (ClockFileExists(u"0.png")) {
        LoadClockPicture(first, u"0.png");
        clock.hasLeadingGlyph = ClockFileExists(u"b.png") ? 1 : 0;
        if (ClockFileExists(u"bg.png")) {
            LoadClockPicture(clockPictures.background, u"bg.png");
            clock.kind = ClockDigitsOnBackground;
            l.clockHeight = clockPictures.background.height;
            l.clockBackgroundX = Centred(clockPictures.background);
            // Asked before SetWorkingFormat replaces the format, because the answer is read from
            // that same text.
            const bool hours24 = ClockFormatIs24Hour();
            // Both formats give two digits for the hour, which keeps the separator in the third
            // place. Without a background the configured format stays.
            SetWorkingFormat(hours24 ? u"HH':'mm" : u"hh':'mm");
            clock.showsAmPm = hours24 ? 0 : 1;
        } else {
            clock.kind = ClockDigits;
            l.clockHeight = first.height;
        }
    } else {
        // The text of an analog clock is never drawn; its format only decides how often ClockStep
        // sees a change.
        clock.kind = ClockAnalog;
        LoadClockPicture(first, u"cc.png");
        l.clockHeight = first.height;
        l.clockX = Centred(first);
        // With second hands the text changes every second, and so does the clock.
        SetWorkingFormat(ClockFileExists(u"cs0.png") ? u"Hmmss" : u"H':'mm");
    }
    if (logEnabled) LogPrintf(u"Time Format:%s", lockSettings.clockTimeFormat);
}

// The search minds the case: in GetTimeFormat pictures H is the 24-hour letter and h the 12-hour
// one, so "hh:mm tt" gives false.
bool ClockFormatIs24Hour() { return wcschr(lockSettings.clockTimeFormat, u'H') != nullptr; }

WCHAR MapClockGlyph(WCHAR character)
{
    if (character >= u'0' && character <= u'9') return character;
    switch (character) {
    case u'A':
    case u'B':
    case u'D':
    case u'M':
    case u'P':
    case u'a':
    case u'b':
    case u'd':
    case u'm':
    case u'p': return character;
    // A colon cannot stand in a Windows file name, so its picture is "C.png". Characters without a
    // picture of their own, such as a space, share "S.png".
    case u':': return u'C';
    default: return u'S';
    }
}

void UpdateClock(BYTE noAppointmentRequest)
{
    const ScreenMode mode = lockState.screenMode;
    // The remembered texts stay as they are during a call, so the first update afterwards notices
    // everything that changed meanwhile.
    if (mode == ModeIncomingCall || mode == ModeDialing) return;
    ClockStep();
    MinuteStep();
    DayStep(noAppointmentRequest);
}

void UpdateStatusTime()
{
    ClockState& clock = lockClock;
    WCHAR text[ClockTextLength];
    // Uses the system locale, while the big clock needs the English letters for its file names.
    FormatTime(LOCALE_SYSTEM_DEFAULT, nullptr, lockSettings.statusTimeFormat, text, ClockTextLength);
    if (SameText(text, clock.lastStatusTime)) return;
    CopyText(clock.lastStatusTime, text, ClockTextLength);
    clockPictures.statusTime.RenderText(mainDisplay, smallTextHeight, FW_NORMAL, lockSettings.textColor, text,
                                        DT_SINGLELINE, 0, 0, 0, 0, lockSettings.shadowFlag != 0,
                                        lockSettings.shadowOffset);
}

void RenderDateLine(LPCWSTR text)
{
    RenderDateText(clockPictures.dateLine, text, FW_MEDIUM);
    lockLayout.dateX = Centred(clockPictures.dateLine);
}

void UpdateDateLine()
{
    WCHAR text[DateTextLength];
    FormatDate(text);
    // Remembered here too, so the next DayStep finds this date already known. Unlike DayStep, this
    // renders without asking whether the music title holds the line.
    CopyText(lockClock.lastDateText, text, DateTextLength);
    RenderDateLine(text);
}

void RenderDateText(GfxImage& image, LPCWSTR text, LONG weight)
{
    // An empty text has nothing to show.
    if (text[0] == 0) {
        image.Reset(true);
        return;
    }
    if (lockSettings.TextShadow)
        RenderShadowText(image, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow), infoTextHeight,
                         weight, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0);
    else
        image.RenderText(mainDisplay, infoTextHeight, weight, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0,
                         false, 0);
}

void ReloadClock()
{
    for (GfxImage& glyph : clockPictures.glyphs) glyph.Reset(true);
    // Everything is drawn anew from the style.
    ClockState& clock = lockClock;
    clock.lastClockText[0] = 0;
    clock.lastGlyphText[0] = 0;
    clock.lastHourMinute[0] = 0;
    clock.lastDateText[0] = 0;
    clock.lastStatusTime[0] = 0;
    // The value has to differ from every real hour, minute and hand place, so that the next analog
    // build loads all its hands.
    clock.lastHour = clock.lastMinute = clock.lastHourIndex = NoCachedValue;
    // The style comes first, since UpdateClock needs the kind and the working format it sets.
    LoadClockStyle();
    // The 1 holds back the request for appointments; a new clock style does not change the
    // calendar.
    UpdateClock(1);
}

void SwitchClock()
{
    const bool toSecond = !lockClock.secondClockShown;
    LPCWSTR folder = toSecond ? lockSettings.Clock2Path : lockSettings.firstClockPath;
    LPCWSTR format = toSecond ? lockSettings.Time2Format : lockSettings.TimeFormat;
    // Without a folder for the other clock the call ends before anything has changed.
    if (folder[0] == 0) return;
    FadeClockIn();
    CopyText(lockSettings.ClockPath, folder, ClockPathLength);
    // Set before the reload, because LoadClockStyle reads this format and may replace it.
    SetWorkingFormat(format);
    ReloadClock();
    // A quarter of the way to the new place. With a target of 128 and the date line at 88, three
    // slides of 10 reach 118, and the full layout below covers the rest.
    const int step = (ScaleValue(28) + lockLayout.clockHeight - lockLayout.dateLineY) / 4;
    for (int i = 0; i < 3; ++i) SlideInfoColumn(step);
    lockClock.secondClockShown = toSecond ? 1 : 0;
    LayoutLockScreen();
    LayoutInfoColumn();
}

void DrawClock(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const GfxImage* glyphs = clockPictures.glyphs;
    const int y = lockFrame.topCurtainY + ScaleValue(7);
    const int gap = ScaleValue(3);
    // The clock's own fade can only dim it further than the caller asks.
    const int a = std::min<int>(lockClock.alpha, alpha);
    switch (lockClock.kind) {
    case ClockDigits: DrawGlyphRow(l.clockX, y, gap, a, true); break;
    case ClockDigitsOnBackground: {
        const GfxImage& background = clockPictures.background;
        background.DrawWhole(mainDisplay, l.clockBackgroundX, y, DrawColorKey, a);
        // The digits stand in the middle of the background's height.
        const int glyphY = y + (background.height - glyphs[0].height) / 2;
        DrawGlyphRow(l.clockX, glyphY, gap, a, false);
        if (lockClock.showsAmPm) {
            const GfxImage& amPm = clockPictures.amPm;
            // AM/PM starts at the left edge of the digits and ends level with their bottom.
            amPm.DrawWhole(mainDisplay, l.clockX, glyphY + glyphs[0].height - amPm.height, DrawColorKey, a);
        }
        break;
    }
    case ClockAnalog: {
        const GfxImage& face = glyphs[AnalogFace];
        // A style without a face shows no clock.
        if (!face.HasPixels()) break;
        face.DrawWhole(mainDisplay, l.clockX, y, DrawColorKey, a);
        // The top of AM/PM lies two of its own heights above the bottom of the face: 176 below y
        // for a face of 200 and a picture of 12.
        glyphs[AnalogAmPm].DrawWhole(mainDisplay, l.amPmX, y + face.height - 2 * glyphs[AnalogAmPm].height,
                                     DrawColorKey, a);
        const int handX[3] = {l.hourHandX, l.minuteHandX, lockClock.secondHandX};
        // Counts on the hour, minute and second hands having consecutive slots in the order of
        // handX; the second hand is drawn last and lies on top.
        for (int hand = 0; hand < 3; ++hand) {
            const GfxImage& image = glyphs[AnalogHourHand + hand];
            image.DrawWhole(mainDisplay, handX[hand], y + (face.height - image.height) / 2, DrawColorKey, a);
        }
        break;
    }
    }
    // Moves on only after drawing, so a fade from 0 reaches 32 in four drawn frames. IsClockFading
    // compares with exactly this end value.
    lockClock.alpha = static_cast<BYTE>(std::min(32, lockClock.alpha + 8));
}

void FadeClockIn() { lockClock.alpha = 0; }
void ShowClockAtOnce() { lockClock.alpha = 32; }
bool IsClockFading() { return lockClock.alpha != 32; }

void DrawDateLine(int alpha)
{
    clockPictures.dateLine.DrawWhole(mainDisplay, lockLayout.dateX, lockLayout.dateLineY, DrawColorKey, alpha);
}
