// The row of unread icons above the slider with their counts.
#pragma once

#include "platform/types.h"

void DimUnreadSlots();
void RenderUnreadCount(BYTE slot);
void DrawUnreadRow(int alpha);
// The slot whose icon lies under the point, -1 for none.
int UnreadSlotAt(int x, int y);
void UnreadAction(BYTE slot);
void ClearMissedCallCount();
