// The clock and date lines, and the small status time: the clock style's
// pictures (a digit clock, a digit clock on a background, or an analog face
// with hands), turned from the time once a second, their drawing, the date
// line and the refreshes that hang on a new minute or a new day, the switch
// between the two clocks and the one reload of the working style.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int ClockGlyphCount = 15;
// Room of the clock's texts, in characters with the terminator.
inline constexpr size_t ClockTextLength = 20;
inline constexpr size_t HourMinuteLength = 10;
inline constexpr size_t DateTextLength = 50;

enum ClockKind : BYTE {
    ClockAnalog = 0,
    ClockDigits = 1,
    ClockDigitsOnBackground = 2,
};

// The analog clock's pictures in glyphs: the face, the AM/PM picture, the hands.
enum AnalogPicture : BYTE {
    AnalogFace = 0,
    AnalogAmPm = 1,
    AnalogHourHand = 2,
    AnalogMinuteHand = 3,
    AnalogSecondHand = 4,
};

inline constexpr WORD NoCachedValue = 0xFFFF;

struct ClockState {
    BYTE alpha = 32;  // the clock fades in after it changed
    ClockKind kind = ClockDigits;
    BYTE glyphCount = 0;        // digit pictures drawn, at most 15
    BYTE showsAmPm = 0;         // a clock on a background with a 12-hour format
    BYTE hasLeadingGlyph = 0;   // "b.png" stands for a leading zero
    int secondHandX = 0;        // the analog clock's second hand, centred
    BYTE secondClockShown = 0;  // 0 while ClockPath and TimeFormat show, 1 for the second clock
    // What was last drawn; a changed text is what rebuilds. The clock's text
    // as formatted, and as its pictures were chosen ('B' and 'D' in it).
    WCHAR lastClockText[ClockTextLength] = {};
    WCHAR lastGlyphText[ClockTextLength] = {};
    WCHAR lastHourMinute[HourMinuteLength] = {};  // 24-hour "HHmm"
    WCHAR lastDateText[DateTextLength] = {};
    WCHAR lastStatusTime[ClockTextLength] = {};
    // The hour, minute and hour-hand step whose pictures are loaded.
    WORD lastHour = NoCachedValue;
    WORD lastMinute = NoCachedValue;
    WORD lastHourIndex = NoCachedValue;
};

struct ClockPictures {
    GfxImage glyphs[ClockGlyphCount];  // borrowed by the PIN pad and the call lines
    GfxImage scratch;                  // a hand as loaded, before it is copied or turned
    // The second hand's pictures of the first quarter, kept once loaded: the
    // hand turns every second.
    GfxImage secondHands[15];
    GfxImage background;  // "bg.png" of a digit clock on a background
    GfxImage amPm;        // "a.png" or "p.png" of such a clock
    GfxImage dateLine;
    GfxImage statusTime;  // the small time of the status bar and the other screens
};

extern ClockState& lockClock;
extern ClockPictures& clockPictures;

// Reads the working style folder (ClockPath): its kind, its first pictures,
// and the working time format (lockSettings.clockTimeFormat) that the kind
// needs.
void LoadClockStyle();
// The working time format uses the 24-hour 'H'.
bool ClockFormatIs24Hour();
// The picture name of one time character: digits and the letters of AM/PM,
// 'B' and 'D' stand for themselves, ':' for 'C', anything else for 'S'.
WCHAR MapClockGlyph(WCHAR character);
// The one-second step: the clock's pictures when its text changed, the
// small time on the pad and the ringer overlay, the alarm line each minute,
// the date line each day. noAppointmentRequest 1 asks the service for no
// calendar export at a new day.
void UpdateClock(BYTE noAppointmentRequest);
void UpdateStatusTime();
// Renders the date line again, whether it changed or not.
void UpdateDateLine();
// The date line shows text (the date, or the music title), centred.
void RenderDateLine(LPCWSTR text);
// The date line's look, shared by the alarm line: halo text with TextShadow,
// plain text otherwise.
void RenderDateText(GfxImage& image, LPCWSTR text, LONG weight);
// Frees the glyphs, loads the working clock style again and redraws it all.
void ReloadClock();
// A tap on the clock: the other clock's folder and time format, when it has
// a folder.
void SwitchClock();
void DrawClock(int alpha);
// The clock fades in from nothing, or shows at once.
void FadeClockIn();
void ShowClockAtOnce();
bool IsClockFading();
void DrawDateLine(int alpha);
