#include "lockscreen/core/unread_row.h"

void DimUnreadSlots() {}
void RenderUnreadCount(BYTE /*slot*/) {}
void DrawUnreadRow(int /*alpha*/) {}
int UnreadSlotAt(int /*x*/, int /*y*/) { return -1; }
void UnreadAction(BYTE /*slot*/) {}
void ClearMissedCallCount() {}
