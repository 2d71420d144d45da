// The power-off slider screen.
#pragma once

#include "platform/types.h"

void StartShutDown();
// The frame of the power-off slider screen.
void DrawShutDownScreen(int alpha);
