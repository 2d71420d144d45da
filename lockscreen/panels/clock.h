// The clock and date lines, and the small status time.
#pragma once

#include "platform/types.h"

void UpdateClock(BYTE noAppointmentRequest);
void UpdateStatusTime();
