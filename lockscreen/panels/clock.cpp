#include "lockscreen/panels/clock.h"

ClockKind clockKind = ClockDigits;
BYTE clockGlyphCount = 0;
GfxImage clockBackgroundImage;

void LoadClockStyle() {}
void UpdateClock(BYTE /*noAppointmentRequest*/) {}
void UpdateStatusTime() {}
