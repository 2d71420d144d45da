#include "lockscreen/core/unread_row.h"

void DimUnreadSlots() {}
void RenderUnreadCount(BYTE /*slot*/) {}
