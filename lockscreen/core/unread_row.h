// The row of unread icons above the slider with their counts: the nine
// counters the service relays, their icons' fades and the icon under the
// pen.
#pragma once

#include "foundation/gfx_image.h"
#include "lockscreen/core/lock_state.h"
#include "platform/types.h"

// The nine unread counters, in the order the service relays them.
enum UnreadSlot : BYTE {
    SlotMissedCalls = 0,
    SlotVoicemail = 1,
    SlotSms = 2,
    SlotMms = 3,
    SlotEmail = 4,
    SlotFlexMail = 5,
    SlotWindowsLive = 6,
    SlotReminder = 7,
    SlotTasks = 8,
    UnreadSlotCount = 9,
};

struct UnreadRowState {
    DWORD counts[UnreadSlotCount] = {};
    BYTE slotAlpha[UnreadSlotCount] = {};
    BYTE pressed[UnreadSlotCount] = {};  // the icon under the pen
};

struct UnreadRowPictures {
    GfxImage icons;                    // "notice.png", nine icons side by side
    GfxImage counts[UnreadSlotCount];  // the count per slot, "99+" when too wide for its bubble
    GfxImage bubble;                   // "RedCircle.png"
};

extern UnreadRowState& unreadRow;
extern UnreadRowPictures& unreadRowPictures;

void DimUnreadSlots();
// The slot's count into its picture: the count when it fits the bubble, else
// "99+" or "9+", the widest that fits.
void RenderUnreadCount(BYTE slot);
void DrawUnreadRow(int alpha);
// The slot whose icon lies under the point, -1 for none.
int UnreadSlotAt(int x, int y);
void UnreadAction(BYTE slot);
void ClearMissedCallCount();
// No icon shows pressed, or only that slot's.
void ClearUnreadPressed();
void MarkUnreadPressed(UnreadSlot slot);
// The slot's icon at full alpha.
void LightUnreadSlot(UnreadSlot slot);

// A count the service relays, with its picture.
void SetUnreadCount(UnreadSlot slot, WPARAM count);
// A count that went to 0 takes back only what was picked or opened for that
// very slot: another kind's pick or view stays.
void ForgetMessagePick(MessageKind kind);
void ForgetReminderPick();
// The missed calls: the count, and the missed-call line that shows the
// caller or fades out.
void MissedCallsRelayed(WPARAM count, LPARAM screenOff);
