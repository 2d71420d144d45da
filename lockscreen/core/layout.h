// Placing the lock screen's elements from the screen size, the loaded
// pictures and the scaled base distances.
#pragma once

#include "platform/types.h"

void LayoutLockScreen();
void LayoutInfoColumn();
