#include "lockscreen/panels/clock.h"

void UpdateClock(BYTE /*noAppointmentRequest*/) {}
void UpdateStatusTime() {}
