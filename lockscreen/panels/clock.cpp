#include "lockscreen/panels/clock.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/panels/appointments.h"
#include "platform/text.h"

#include <algorithm>

ClockState& lockClock = lockScreen.clock;
ClockPictures& clockPictures = lockScreen.clockPictures;

namespace {

// The glyphs side by side, gap apart; an empty glyph advances by the gap
// only where asked.
void DrawGlyphRow(int x, int y, int gap, int alpha, bool advanceOverEmpty)
{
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

void LoadClockStyle() { NotBuiltYet(u"LoadClockStyle"); }
void UpdateClock(BYTE /*noAppointmentRequest*/) { NotBuiltYet(u"UpdateClock"); }
void UpdateStatusTime() { NotBuiltYet(u"UpdateStatusTime"); }

void ReloadClock()
{
    for (GfxImage& glyph : clockPictures.glyphs) glyph.Reset(true);
    LoadClockStyle();
    UpdateClock(1);
}

void SwitchClock()
{
    const bool toSecond = !lockClock.secondClockShown;
    LPCWSTR folder = toSecond ? lockSettings.Clock2Path : lockSettings.firstClockPath;
    LPCWSTR format = toSecond ? lockSettings.Time2Format : lockSettings.TimeFormat;
    if (folder[0] == 0) return;
    FadeClockIn();
    wcsncpy(lockSettings.ClockPath, folder, ClockPathLength - 1);
    lockSettings.ClockPath[ClockPathLength - 1] = 0;
    wcsncpy(lockSettings.clockTimeFormat, format, TimeFormatLength - 1);
    lockSettings.clockTimeFormat[TimeFormatLength - 1] = 0;
    ReloadClock();
    const int step = (ScaleValue(28) + lockLayout.clockHeight - lockLayout.dateLineY) / 4;
    for (int i = 0; i < 3; ++i) SlideInfoColumn(step);
    lockClock.secondClockShown = toSecond ? 1 : 0;
    LayoutLockScreen();
}

void DrawClock(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const GfxImage* glyphs = clockPictures.glyphs;
    const int y = lockFrame.topCurtainY + ScaleValue(7);
    const int gap = ScaleValue(3);
    const int a = std::min<int>(lockClock.alpha, alpha);
    switch (lockClock.kind) {
    case ClockDigits: DrawGlyphRow(l.clockX, y, gap, a, true); break;
    case ClockDigitsOnBackground: {
        const GfxImage& background = clockPictures.background;
        background.DrawWhole(mainDisplay, l.clockBackgroundX, y, DrawColorKey, a);
        const int glyphY = y + (background.height - glyphs[0].height) / 2;
        DrawGlyphRow(l.clockX, glyphY, gap, a, false);
        if (lockClock.showsAmPm) {
            const GfxImage& amPm = clockPictures.amPm;
            amPm.DrawWhole(mainDisplay, l.clockX, glyphY + glyphs[0].height - amPm.height, DrawColorKey, a);
        }
        break;
    }
    case ClockAnalog: {
        const GfxImage& face = glyphs[0];
        face.DrawWhole(mainDisplay, l.clockX, y, DrawColorKey, a);
        glyphs[1].DrawWhole(mainDisplay, l.amPmX, y + face.height - 2 * glyphs[1].height, DrawColorKey, a);
        const int handX[3] = {l.hourHandX, l.minuteHandX, lockClock.secondHandX};
        for (int hand = 0; hand < 3; ++hand) {
            const GfxImage& image = glyphs[2 + hand];
            image.DrawWhole(mainDisplay, handX[hand], y + (face.height - image.height) / 2, DrawColorKey, a);
        }
        break;
    }
    }
    lockClock.alpha = static_cast<BYTE>(std::min(32, lockClock.alpha + 8));
}

void FadeClockIn() { lockClock.alpha = 0; }
void ShowClockAtOnce() { lockClock.alpha = 32; }
bool IsClockFading() { return lockClock.alpha != 32; }

void DrawDateLine(int alpha)
{
    clockPictures.dateLine.DrawWhole(mainDisplay, lockLayout.dateX, lockLayout.dateLineY, DrawColorKey, alpha);
}
