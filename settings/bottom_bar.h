// The bottom bar: Back, Save, Default and Cancel in four slots, or, while a
// confirmation is asked, the question over a taller bar with Yes and No.
// The slots' places serve the drawing and the touch handling alike.
#pragma once

#include "platform/types.h"

enum BarSlot : BYTE {
    SlotBack = 0,
    SlotSave = 1,
    SlotDefault = 2,
    SlotCancel = 3,
    BarSlotCount = 4,
};

// Where the slot's button is; a missing picture keeps a button-sized place.
RECT BarSlotRect(BarSlot slot);
// The whole rectangle the slot's button answers a press in, down to the
// screen's bottom.
RECT BarSlotHitRect(BarSlot slot);
RECT YesButtonRect();
RECT NoButtonRect();
bool IsInside(const RECT& rect, int x, int y);

void DrawBottomBar(int x0, int alpha);
