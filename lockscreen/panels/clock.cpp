#include "lockscreen/panels/clock.h"

ClockKind clockKind = ClockDigits;
BYTE clockGlyphCount = 0;
GfxImage clockBackgroundImage;
GfxImage clockAmPmImage;
BYTE clockShowsAmPm = 0;
int secondHandX = 0;

void LoadClockStyle() {}
void UpdateClock(BYTE /*noAppointmentRequest*/) {}
void UpdateStatusTime() {}
