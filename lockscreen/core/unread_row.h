// The row of unread icons above the slider with their counts.
#pragma once

#include "platform/types.h"

void DimUnreadSlots();
void RenderUnreadCount(BYTE slot);
