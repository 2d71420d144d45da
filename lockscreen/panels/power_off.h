// The power-off slider screen.
#pragma once

#include "platform/types.h"

void StartShutDown();
