#include "lockscreen/core/unread_row.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/panels/popup_views.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/registry.h"

#include <algorithm>

UnreadRowState& unreadRow = lockScreen.unreadRow;
UnreadRowPictures& unreadRowPictures = lockScreen.unreadRowPictures;

namespace {

constexpr BYTE DimmedAlpha = 22;
constexpr BYTE LitAlpha = 32;

int s(int value) { return ScaleValue(value); }

// The icons from the right end leftwards, highest slot first, without gaps
// for empty slots; stops when visit returns true. A row of more icons than
// the screen holds at their spacing closes up, so that every icon and its
// bubble stay on the screen.
template <typename Visit> void WalkIcons(Visit visit)
{
    int shown = 0;
    for (int slot = 0; slot <= lockSettings.lastUnreadSlot && slot < UnreadSlotCount; ++slot)
        shown += unreadRow.counts[slot] != 0;
    int step = static_cast<int>(lockLayout.unreadIconWidth * 1.2);
    if (shown > 1) step = std::min(step, lockLayout.iconRowRight / (shown - 1));
    int x = lockLayout.iconRowRight;
    for (int slot = lockSettings.lastUnreadSlot; slot >= 0; --slot) {
        if (slot >= UnreadSlotCount || unreadRow.counts[slot] == 0) continue;
        if (visit(slot, x)) return;
        x -= step;
    }
}

void RenderCountText(GfxImage& image, LPCWSTR text)
{
    if (lockSettings.TextShadow)
        RenderShadowText(image, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow), countTextHeight,
                         FW_SEMIBOLD, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0);
    else
        image.RenderText(mainDisplay, countTextHeight, FW_SEMIBOLD, lockSettings.textColor, text, DT_SINGLELINE, 0, 0,
                         0, 0, lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
}

void Pick(UnreadSlot slot, BYTE view)
{
    unreadRow.slotAlpha[slot] = LitAlpha;
    SetPendingView(view);
}

}  // namespace

void ClearUnreadPressed() { std::fill(std::begin(unreadRow.pressed), std::end(unreadRow.pressed), 0); }

void MarkUnreadPressed(UnreadSlot slot)
{
    ClearUnreadPressed();
    unreadRow.pressed[slot] = 1;
}

void LightUnreadSlot(UnreadSlot slot) { unreadRow.slotAlpha[slot] = LitAlpha; }

void DimUnreadSlots()
{
    for (BYTE& alpha : unreadRow.slotAlpha) alpha = DimmedAlpha;
}

void RenderUnreadCount(BYTE slot)
{
    if (slot >= UnreadSlotCount || unreadRow.counts[slot] == 0) return;
    WCHAR count[12];
    FormatString(count, 12, u"%u", static_cast<unsigned>(unreadRow.counts[slot]));
    // A count wider than its bubble (its icon in a theme without bubbles)
    // shows the widest of these that fits.
    const int room = lockLayout.countBubbleWidth > 0 ? lockLayout.countBubbleWidth : lockLayout.unreadIconWidth;
    LPCWSTR candidates[] = {count, u"99+", u"9+"};
    GfxImage& image = unreadRowPictures.counts[slot];
    for (LPCWSTR text : candidates) {
        if (MeasureTahomaText(countTextHeight, FW_SEMIBOLD, text) > room) continue;
        RenderCountText(image, text);
        return;
    }
    image.Reset(false);
}

void DrawUnreadRow(int alpha)
{
    const int iconWidth = lockLayout.unreadIconWidth;
    const int bubbleWidth = lockLayout.countBubbleWidth;
    const int y = lockLayout.iconRowY;
    WalkIcons([&](int slot, int x) {
        const int faded = std::min<int>(alpha, unreadRow.slotAlpha[slot]);
        unreadRowPictures.icons.DrawPart(mainDisplay, x, y, iconWidth, unreadRowPictures.icons.height, slot * iconWidth,
                                         0, DrawColorKey, faded);
        const int bubbleX = x + s(10);
        const int bubbleY = y + s(17);
        const int wide = unreadRow.counts[slot] < 10 ? 0 : 1;
        unreadRowPictures.bubble.DrawPart(mainDisplay, bubbleX, bubbleY, bubbleWidth, unreadRowPictures.bubble.height,
                                          wide * bubbleWidth, 0, DrawColorKey, faded);
        const GfxImage& count = unreadRowPictures.counts[slot];
        count.DrawWhole(mainDisplay, bubbleX + (bubbleWidth - count.width) / 2,
                        bubbleY + (unreadRowPictures.bubble.height - count.height) / 2, DrawColorKey, alpha);
        if (unreadRow.pressed[slot]) {
            const GfxImage& pressed = musicPictures.buttons[MusicPressedPicture];
            pressed.DrawWhole(mainDisplay, x + (iconWidth - pressed.width) / 2,
                              y + (unreadRowPictures.icons.height - pressed.height) / 2, DrawBlend, alpha);
        }
        return false;
    });
}

int UnreadSlotAt(int x, int y)
{
    if (y < lockLayout.iconRowY || y >= lockLayout.iconRowBottom) return -1;
    // Where a closed-up row overlaps, the icon drawn last, on top, is the
    // one under the pen.
    int found = -1;
    WalkIcons([&](int slot, int left) {
        if (x >= left && x < left + lockLayout.unreadIconWidth) found = slot;
        return false;
    });
    return found;
}

void UnreadAction(BYTE slot)
{
    if (logEnabled) LogPrintf(u"UnreadAction %d", static_cast<int>(slot));
    ClearUnreadPressed();
    // A second pick only undoes the first; the reminders always open.
    if (lockState.pendingView != PendingNone && slot != SlotReminder) {
        ResetSliderText();
        return;
    }
    static constexpr MessageKind kinds[] = {MessageSms, MessageMms, MessageEmail};
    switch (slot) {
    case SlotMissedCalls:
        LoadMissedCallView(unreadRow.counts[SlotMissedCalls]);
        Pick(SlotMissedCalls, PendingMissedCalls);
        break;
    case SlotVoicemail: Pick(SlotVoicemail, PendingVoicemail); break;
    case SlotSms:
    case SlotMms:
    case SlotEmail:
        if (lockSettings.LockNotification) {
            PostMessage(program.mainWindow, suite::WM_ShowMessage, slot - SlotSms, 0);
        } else {
            Pick(static_cast<UnreadSlot>(slot), PendingMessage);
            SetMessageKind(kinds[slot - SlotSms]);
        }
        break;
    case SlotFlexMail: Pick(SlotFlexMail, PendingFlexMail); break;
    case SlotWindowsLive: Pick(SlotWindowsLive, PendingWindowsLive); break;
    case SlotReminder:
        PostMessage(program.mainWindow, suite::WM_ShowNotification, unreadRow.counts[SlotReminder], 0);
        break;
    case SlotTasks:
        LoadTaskView();
        Pick(SlotTasks, PendingTasks);
        break;
    default: break;
    }
}

void ClearMissedCallCount()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"System\\State\\Phone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) == ERROR_SUCCESS) {
        DWORD zero = 0;
        RegSetValueEx(key, u"Missed Call Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
        RegCloseKey(key);
    }
    if (lockState.pendingView != PendingNone) ResetSliderText();
}

void SetUnreadCount(UnreadSlot slot, WPARAM count)
{
    unreadRow.counts[slot] = static_cast<DWORD>(count);
    RenderUnreadCount(slot);
}

void ForgetMessagePick(MessageKind kind)
{
    if (lockState.messageKind != kind) return;
    if (lockState.screenMode == ModeMessage) {
        Msg2Normal();
    } else if (lockState.screenMode == ModeLock && lockState.pendingView == PendingMessage) {
        ForgetPendingView();
        ResetSliderText();
    }
}

void ForgetReminderPick()
{
    if (lockState.screenMode == ModeReminder) {
        Notify2Normal();
    } else if (lockState.screenMode == ModeLock && lockState.pendingView == PendingReminder) {
        ForgetPendingView();
        ResetSliderText();
    }
}

void MissedCallsRelayed(WPARAM count, LPARAM screenOff)
{
    SetUnreadCount(SlotMissedCalls, count);
    if (count > 0) ShowMissedCallLine();
    else FadeOutMissedCallLine();
    if (logEnabled) LogPrintf(u"WM_CHANGE_PHONEMISSEDCALLS %d", static_cast<int>(count));
    if (!lockState.redrawFrozen) EnsureScreenTimer(static_cast<BYTE>(screenOff != 0));
}
