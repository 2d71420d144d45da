/*
 * Builds the panels that pop up over the lock screen: a reminder, a message, the task list, the
 * missed calls, and the question whether to send a busy SMS. The loader of a view returns false
 * and leaves the panel alone when its source cannot be opened; otherwise it loads the panel
 * picture, makes it high enough, puts the texts on it and ends in ShowView. DrawPopup draws and
 * fades whatever the shared panel holds, and once the mode is ModeLock again it fades it out and
 * unloads it. Pixels in popupPictures.button are what tell the prompt from a view.
 */
#include "lockscreen/panels/popup_views.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/panels/launchers.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/locale.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/timeconv.h"
#include "platform/window.h"

#include <algorithm>
#include <vector>

PopupState& popup = lockScreen.popup;
PopupPictures& popupPictures = lockScreen.popupPictures;

namespace {

// Room for the 254 characters the service writes and the terminator.
constexpr DWORD ExportedTextLength = 256;
constexpr int MaxListLines = 5;
// A FILETIME counts steps of 100 nanoseconds, so a day is 24 * 3600 * 10,000,000 of them.
constexpr ULONGLONG UnitsPerDay = 864000000000ull;

int s(int value) { return ScaleValue(value); }
int LineHeight() { return infoTextHeight; }
// The width of the panel's text column.
int TextWidth() { return popupPictures.panel.width - s(16); }

GfxImage& Panel() { return popupPictures.panel; }

// A text of the panel in the lock screen's text colour with its drop
// shadow; an empty text leaves an empty image.
void RenderPanelText(GfxImage& image, LONG weight, LPCWSTR text, UINT format, LONG width, LONG height)
{
    // Together with HeightOf, which gives 0 for an empty image, and PutOnPanel, which skips it,
    // this lets a missing text take no height of its own.
    if (text[0] == 0) {
        image.Reset(true);
        return;
    }
    image.RenderText(mainDisplay, LineHeight(), weight, lockSettings.textColor, text, format, width, height, 0, 0,
                     lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
}

int HeightOf(const GfxImage& image) { return image.HasPixels() ? image.height : 0; }
int WidthOf(const GfxImage& image) { return image.HasPixels() ? image.width : 0; }

void PutOnPanel(const GfxImage& text, int x, int y)
{
    if (text.HasPixels() && Panel().HasPixels()) Panel().Compose(mainDisplay, text, x, y, 0, 0, 0, 0, DrawColorKey, 32);
}

// A panel shorter than height grows to it.
void MakeRoom(int height)
{
    // Call this before any text is put on the panel: GrowPanel repeats the middle row, and text
    // lying there would be smeared. When growing fails the panel just keeps its height.
    if (Panel().HasPixels() && Panel().height < height) GrowPanel(height);
}

// Every view ends here: placed above the slider, fading in, picked for the
// unlock.
void ShowView(ScreenMode mode, UnreadSlot slot)
{
    // Comes after the loader has grown the panel, because the position above the slider depends on
    // the final height.
    LayoutPopupPanel();
    // The icons lie side by side in one picture: slot 2 with icons 30 wide starts at 60.
    popup.viewIconSrcX = slot * lockLayout.unreadIconWidth;
    lockState.screenMode = mode;
    // Must not be 0, because DrawPopup returns at once at 0 and would never raise it.
    popup.alpha = 2;
    SetPendingView(mode);
    SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
}

void UnloadView(LPCWSTR logLine)
{
    if (logEnabled) LogPrintf(u"%s", logLine);
    Panel().Reset(true);
    RenderSliderText(lockTexts.unlockText);
    DimUnreadSlots();
}

// A text value of at most capacity characters with its terminator; false
// when missing, of another type or too long.
bool ReadText(HKEY key, LPCWSTR name, WCHAR* text, DWORD capacity)
{
    DWORD type = 0, bytes = capacity * sizeof(WCHAR);
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // Registry strings may be stored without a terminator, so one is set here. Ten characters with
    // theirs are 22 bytes and index 11 is cleared; a value that fills a buffer of 256 has its last
    // character, index 255, overwritten.
    text[std::min<DWORD>(bytes / sizeof(WCHAR), capacity - 1)] = 0;
    return true;
}

template <typename Value> bool ReadFixed(HKEY key, LPCWSTR name, DWORD wantedType, Value& value)
{
    // The size has to match exactly, so a shorter binary value is not taken for a half-filled
    // time. On false the value may already have been overwritten, so use it only after true.
    DWORD type = 0, bytes = sizeof value;
    return RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) == ERROR_SUCCESS &&
           type == wantedType && bytes == sizeof value;
}

// The high half is widened before the shift; shifting it as a 32-bit value would lose it.
ULONGLONG Units(const FILETIME& time) { return static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

FILETIME FileTimeOf(ULONGLONG units) { return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)}; }

bool LocalTimeOf(const FILETIME& utc, SYSTEMTIME& local)
{
    // Both conversions have to succeed; callers answer false by leaving the date or time out of
    // the text.
    FILETIME localTime{};
    return FileTimeToLocalFileTime(&utc, &localTime) && FileTimeToSystemTime(&localTime, &local);
}

void FormatShortTime(const SYSTEMTIME& time, WCHAR* text, int length)
{
    if (GetTimeFormat(LOCALE_SYSTEM_DEFAULT, 0, &time, lockSettings.AppointmentTimeFormat, text, length) == 0)
        text[0] = 0;
    // The AM/PM designators read in lower case.
    _wcslwr(text);
}

void FormatShortDate(const SYSTEMTIME& date, WCHAR* text, int length)
{
    const bool own = lockSettings.AppointmentDateFormat[0] != 0;
    // The flags have to be 0 when a format of the user's own is passed, since GetDateFormat takes
    // either a format string or a standard style such as DATE_SHORTDATE.
    if (GetDateFormat(LOCALE_SYSTEM_DEFAULT, own ? 0 : DATE_SHORTDATE, &date,
                      own ? lockSettings.AppointmentDateFormat : nullptr, text, length) == 0)
        text[0] = 0;
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// "..." under a list of more items than it shows, s(2) above the next line.
void PutMoreMarker(int y)
{
    GfxImage more;
    RenderPanelText(more, FW_NORMAL, u"...", DT_SINGLELINE, 0, 0);
    PutOnPanel(more, s(8), y - s(2));
}

int ListHeight(int lines, bool more) { return s(20) + (LineHeight() + s(5)) * lines + (more ? LineHeight() : 0); }

// ---- the missed calls --------------------------------------------------------------------

struct CallRecord {
    bool hasStart = false, hasFlags = false;
    FILETIME start{};
    LONG flags = 0;
    // These point into the record buffer handed to CallOf, so a CallRecord is valid only until the
    // next record is read into that buffer. The empty defaults spare the users a null check.
    LPCWSTR number = u"", name = u"", label = u"";
};

CallRecord CallOf(const BYTE* buffer, WORD count)
{
    CallRecord call;
    const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
    for (WORD i = 0; i < count; ++i) {
        const CEPROPVAL& v = values[i];
        // The value is a union, so the pointer is looked at only after the type says it is a
        // string.
        const bool text = TypeFromPropID(v.propid) == CEVT_LPWSTR && v.val.lpwstr != nullptr;
        switch (v.propid) {
        case kCallLogStart:
            call.start = v.val.filetime;
            call.hasStart = true;
            break;
        case kCallLogFlags:
            call.flags = v.val.lVal;
            call.hasFlags = true;
            break;
        case kCallLogNumber:
            if (text) call.number = v.val.lpwstr;
            break;
        case kCallLogName:
            if (text) call.name = v.val.lpwstr;
            break;
        case kCallLogLabel:
            if (text) call.label = v.val.lpwstr;
            break;
        default: break;
        }
    }
    return call;
}

// When the call came: the time today, "Yesterday", else the date.
void WhenText(const CallRecord& call, WCHAR* text, int length)
{
    text[0] = 0;
    SYSTEMTIME when{}, today{}, yesterday{};
    // Without a usable start time the text stays empty and the caller's line shows only who
    // called.
    if (!call.hasStart || !LocalTimeOf(call.start, when)) return;
    GetLocalTime(&today);
    FILETIME todayTime{};
    SystemTimeToFileTime(&today, &todayTime);
    // Subtracting a day in file time units crosses month and year ends correctly: from 1 January
    // it gives 31 December. Today is taken as local time because the call's start has been
    // converted to local time too.
    const FILETIME dayBefore = FileTimeOf(Units(todayTime) - UnitsPerDay);
    FileTimeToSystemTime(&dayBefore, &yesterday);
    if (SameDay(when, today)) FormatShortTime(when, text, length);
    else if (SameDay(when, yesterday)) FormatString(text, static_cast<size_t>(length), u"%s", lockTexts.yesterdayText);
    else FormatShortDate(when, text, length);
}

void WhoText(const CallRecord& call, WCHAR* text, int length)
{
    // The label is used only beside a name; the number stands in when there is no name, and the
    // unknown text when there is neither.
    if (call.name[0] != 0 && call.label[0] != 0) FormatString(text, length, u"%s %s", call.name, call.label);
    else if (call.name[0] != 0) FormatString(text, static_cast<size_t>(length), u"%s", call.name);
    else if (call.number[0] != 0) FormatString(text, static_cast<size_t>(length), u"%s", call.number);
    else FormatString(text, static_cast<size_t>(length), u"%s", lockTexts.unknownText);
}

bool MountCallLog()
{
    // The volume stays mounted in popup after the first success, so later views reuse it; a failed
    // mount is tried again next time.
    if (popup.callLogMounted) return true;
    if (!CeMountDBVolEx(&popup.callLogVolume, kCallLogVolume, nullptr, OPEN_EXISTING)) return false;
    popup.callLogMounted = 1;
    return true;
}

HANDLE OpenCallLogNewestFirst()
{
    if (!MountCallLog()) return INVALID_HANDLE_VALUE;
    SORTORDERSPECEX sort{};
    sort.wVersion = SORTORDERSPECEX_VERSION;
    sort.wNumProps = 1;
    sort.rgPropID[0] = kCallLogStart;
    sort.rgdwFlags[0] = CEDB_SORT_DESCENDING;
    // An id of 0 makes the database open by its name.
    CEOID oid = 0;
    // CEDB_AUTOINCREMENT moves on to the next record with each read. The loop in PutMissedCalls
    // relies on it, and on the descending sort for newest first.
    return CeOpenDatabaseEx2(&popup.callLogVolume, &oid, kCallLogDatabase, &sort, CEDB_AUTOINCREMENT, nullptr);
}

// The lines of up to shown missed calls, newest first, from y on.
void PutMissedCalls(HANDLE log, int shown, int& y)
{
    // Starts empty: CEDB_ALLOWREALLOC lets the read allocate the buffer and enlarge it for later
    // records, so one LocalFree after the loop is enough, also when nothing was read.
    BYTE* buffer = nullptr;
    DWORD bytes = 0;
    WORD count = 0;
    const int w = TextWidth();
    for (int lines = 0; lines < shown &&
                        CeReadRecordPropsEx(log, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &bytes, nullptr) != 0;) {
        const CallRecord call = CallOf(buffer, count);
        // Records with either of the two lowest flag bits set, or with no flags, are passed over
        // without counting as a line. Flags of 4 are listed, flags of 5 are not.
        if (!call.hasFlags || (call.flags & 3) != 0) continue;
        WCHAR text[MAX_PATH];
        GfxImage when, who;
        WhenText(call, text, MAX_PATH);
        RenderPanelText(when, FW_NORMAL, text, DT_SINGLELINE, 0, 0);
        WhoText(call, text, MAX_PATH);
        // The time is rendered first because the caller gets the width it leaves: 200 less 60
        // gives 140. The lower limit of 1 keeps the width positive.
        RenderPanelText(who, FW_NORMAL, text, DT_SINGLELINE | DT_WORD_ELLIPSIS, std::max(1, w - WidthOf(when)),
                        2 * LineHeight());
        PutOnPanel(when, s(8) + w - WidthOf(when), y);
        PutOnPanel(who, s(8), y);
        // The taller of the two texts sets the step. y belongs to the caller, which finds it below
        // the last line afterwards.
        y += std::max(HeightOf(who), HeightOf(when)) + s(5);
        ++lines;
    }
    LocalFree(buffer);
}

// ---- the prompt's buttons ----------------------------------------------------------------

int PromptButtonY() { return lockLayout.panelY + Panel().height - s(6) - popupPictures.button.height; }
// The gap stands left of Send, between the buttons and right of Cancel. A panel 240 wide with a
// button picture 180 wide gives buttons of 90 and gaps of 20, so Send starts at 20 and Cancel at
// 130.
int SendButtonX() { return lockLayout.panelX + popup.promptButtonGap; }
int CancelButtonX() { return SendButtonX() + popup.promptButtonHalfWidth + popup.promptButtonGap; }

bool OnButton(int x)
{
    const int penX = penInput.penX, penY = penInput.penY, y = PromptButtonY();
    // The left and top edges belong to the button, the right and bottom ones do not.
    return penX >= x && penX < x + popup.promptButtonHalfWidth && penY >= y && penY < y + popupPictures.button.height;
}

void DrawPromptButton(int x, const GfxImage& label, bool pressed, int alpha)
{
    const GfxImage& button = popupPictures.button;
    const int half = popup.promptButtonHalfWidth, y = PromptButtonY();
    const int labelX = x + (half - WidthOf(label)) / 2, labelY = y + (button.height - HeightOf(label)) / 2;
    // The button picture holds two states side by side, the normal one in its left half and the
    // pressed one in its right. The pressed half is drawn after the label, the normal half before
    // it.
    if (!pressed) button.DrawPart(mainDisplay, x, y, half, button.height, 0, 0, DrawColorKey, alpha);
    label.DrawWhole(mainDisplay, labelX, labelY, DrawColorKey, alpha);
    if (pressed) button.DrawPart(mainDisplay, x, y, half, button.height, half, 0, DrawColorKey, alpha);
}

// The view or prompt that faded out goes.
void UnloadFadedPanel()
{
    // Returns without forgetting the pending view: a PendingBusySms set by the Send button has to
    // outlive the prompt's fade. The background stays, because only the prompt over another
    // program replaces it, and that one closes in EndBusySmsPrompt.
    if (popupPictures.button.HasPixels()) {
        UnloadBusySmsPrompt(0);
        return;
    }
    switch (lockState.pendingView) {
    case PendingReminder: UnloadReminderView(); break;
    case PendingMessage: UnloadMessageView(); break;
    case PendingTasks: UnloadTaskView(); break;
    case PendingMissedCalls: UnloadMissedCallView(); break;
    default: break;
    }
    ForgetPendingView();
}

}  // namespace

bool GrowPanel(int height)
{
    GfxImage& panel = Panel();
    if (!panel.HasPixels() || height <= panel.height) return false;
    // The panel is cut at its middle and the gap filled with copies of the middle row, so the
    // borders keep their shape. From 100 to 160 high, rows 0 to 49 stay, 60 copies of row 50
    // follow, and rows 50 to 99 start at 110.
    const LONG half = panel.height / 2;
    GfxImage row, band, grown;
    if (!row.CopyFrom(panel, panel.width, 1, 0, half, 0) ||
        !band.Scale(mainDisplay, row, panel.width, height - panel.height) ||
        !grown.CreateBlank(mainDisplay, panel.width, height, 0, true, 0))
        return false;
    grown.Compose(mainDisplay, panel, 0, 0, panel.width, half, 0, 0, DrawCopy, 32);
    grown.Compose(mainDisplay, band, 0, half, 0, 0, 0, 0, DrawCopy, 32);
    grown.Compose(mainDisplay, panel, 0, half + band.height, panel.width, panel.height - half, 0, half, DrawCopy, 32);
    // The new picture is built apart and moved in only when complete, so a failure on the way
    // leaves the old panel intact.
    panel = std::move(grown);
    return true;
}

bool LoadReminderView()
{
    if (logEnabled) LogPrintf(u"Nt loading gfx");
    WCHAR active[MAX_PATH] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Shell\\Reminders", u"Active", active, MAX_PATH)) ||
        active[0] == 0)
        return false;
    WCHAR subKey[MAX_PATH];
    FormatString(subKey, MAX_PATH, u"%s\\%s", u"System\\State\\Shell\\Reminders", active);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey, 0, 0, &key) != ERROR_SUCCESS) return false;
    WCHAR time[MAX_PATH] = {}, location[MAX_PATH] = {}, description[MAX_PATH] = {};
    // The results are not checked because each value is optional: a missing one leaves its text
    // empty and its part of the view is left out.
    ReadText(key, u"Time", time, MAX_PATH);
    ReadText(key, u"Location", location, MAX_PATH);
    ReadText(key, u"Description", description, MAX_PATH);
    RegCloseKey(key);
    FormatString(popup.activeReminder, 20, u"%s", active);

    // Room for both texts at full length plus the line break, the brackets and the terminator.
    WCHAR heading[2 * MAX_PATH + 8];
    if (time[0] == 0) FormatString(heading, 2 * MAX_PATH + 8, u"%s", location);
    else if (location[0] != 0) FormatString(heading, 2 * MAX_PATH + 8, u"%s\r\n(%s)", time, location);
    else FormatString(heading, 2 * MAX_PATH + 8, u"%s", time);

    LoadGfxImage(Panel(), u"ptbox.png");
    const int w = TextWidth(), h = LineHeight();
    GfxImage headingImage, descriptionImage;
    RenderPanelText(headingImage, FW_NORMAL, heading, DT_CENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS, w, 10 * h);
    RenderPanelText(descriptionImage, FW_NORMAL, description, DT_WORDBREAK | DT_WORD_ELLIPSIS, w, 10 * h);
    // The s(30) is 10 above the heading, 8 between the texts and 12 below, matching the positions
    // used next.
    MakeRoom(HeightOf(headingImage) + HeightOf(descriptionImage) + s(30));
    PutOnPanel(headingImage, s(8), s(10));
    PutOnPanel(descriptionImage, s(8), s(18) + HeightOf(headingImage));
    ShowView(ModeReminder, SlotReminder);
    return true;
}

void UnloadReminderView() { UnloadView(u"Nt Unloading gfx"); }

bool LoadMessageView(LPCWSTR subKey)
{
    if (logEnabled) LogPrintf(u"Message loading gfx");
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey, 0, 0, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, bytes = 0;
    std::vector<WCHAR> text;
    WCHAR sender[ExportedTextLength] = {};
    FILETIME received{};
    // Asked without a buffer, this yields only the type and the size, so a message of any length
    // gets a buffer that fits.
    bool read = RegQueryValueEx(key, u"Subject", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ;
    if (read) {
        if (logEnabled) LogPrintf(u"Content length %d", static_cast<int>(bytes));
        // One character more than the value holds: 100 bytes give 51 characters.
        text.assign(bytes / sizeof(WCHAR) + 1, 0);
        // bytes still holds the size from the first query, so a value that has grown in between
        // fails here instead of overrunning the buffer.
        read = RegQueryValueEx(key, u"Subject", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) ==
               ERROR_SUCCESS;
    }
    // Text and sender are both required, while the time is optional and merely leaves its line
    // empty.
    read = read && ReadText(key, u"Sender", sender, ExportedTextLength);
    const bool hasTime = ReadFixed(key, u"Time", REG_BINARY, received);
    RegCloseKey(key);
    if (!read) return false;
    // With an odd size the last byte lands in the extra character, so it is cleared again. This
    // has to follow the check above, since the vector is empty when the first query failed.
    text.back() = 0;
    // The text can carry a one-time code: only its length goes to the log.
    if (logEnabled) LogPrintf(u"Msg %s(%d)", sender, static_cast<int>(wcslen(text.data())));

    WCHAR timeLine[MAX_PATH] = {};
    SYSTEMTIME local{};
    if (hasTime && LocalTimeOf(received, local)) {
        WCHAR date[MAX_PATH] = {}, time[MAX_PATH] = {};
        if (GetDateFormat(LOCALE_SYSTEM_DEFAULT, 0, &local, lockSettings.DateFormat, date, MAX_PATH) == 0) date[0] = 0;
        FormatShortTime(local, time, MAX_PATH);
        FormatString(timeLine, MAX_PATH, u"%s %s", date, time);
    }
    LoadGfxImage(Panel(), u"ptbox.png");
    const int w = TextWidth(), h = LineHeight();
    GfxImage senderImage, timeImage, textImage;
    RenderPanelText(senderImage, FW_BOLD, sender, DT_CENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS, w, 20 * h);
    RenderPanelText(timeImage, FW_NORMAL, timeLine, DT_CENTER | DT_WORDBREAK, w, 20 * h);
    RenderPanelText(textImage, FW_NORMAL, text.data(), DT_WORDBREAK | DT_WORD_ELLIPSIS, w, 20 * h);
    const int h1 = HeightOf(senderImage), h2 = HeightOf(timeImage), h3 = HeightOf(textImage);
    if (logEnabled) LogPrintf(u"h1=%d h2=%d h3=%d", h1, h2, h3);
    // The s(40) is 10 above the sender, 8 after the sender, 8 after the time and 14 below the
    // text.
    MakeRoom(h1 + h2 + h3 + s(40));
    int y = s(10);
    PutOnPanel(senderImage, s(8), y);
    y += h1 + s(8);
    PutOnPanel(timeImage, s(8), y);
    y += h2 + s(8);
    PutOnPanel(textImage, s(8), y);
    // Kinds beyond MessageEmail share the e-mail icon; without the limit the sum would run on into
    // the slots that follow.
    const int kind = std::min<int>(lockState.messageKind, MessageEmail);
    ShowView(ModeMessage, static_cast<UnreadSlot>(SlotSms + kind));
    return true;
}

void UnloadMessageView() { UnloadView(u"Msg Unloading gfx"); }

bool LoadTaskView()
{
    if (logEnabled) LogPrintf(u"Task loading gfx");
    DWORD taskCount = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo\\Tasks", u"TaskCount", &taskCount)) ||
        taskCount == 0)
        return false;
    // The service writes at most five.
    const int count = static_cast<int>(std::min<DWORD>(taskCount, MaxListLines));
    // Taken from the unread row, because the count in the registry stops at five and cannot tell
    // that there are more.
    const bool more = unreadRow.counts[SlotTasks] > MaxListLines;
    LoadGfxImage(Panel(), u"ptbox.png");
    MakeRoom(ListHeight(count, more));
    const int w = TextWidth(), h = LineHeight();
    int y = s(10);
    for (int n = 1; n <= count; ++n) {
        WCHAR subKey[MAX_PATH];
        FormatString(subKey, MAX_PATH, u"%s\\%d", u"Software\\Holvane\\Kelvo\\Tasks", n);
        HKEY key = nullptr;
        // A missing sub-key ends the list, whereas a task with an unreadable value further down is
        // only skipped. The panel keeps the height reserved for all lines either way.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey, 0, 0, &key) != ERROR_SUCCESS) break;
        WCHAR subject[ExportedTextLength] = {};
        FILETIME due{};
        DWORD importance = 0;
        const bool read = ReadText(key, u"Subject", subject, ExportedTextLength) &&
                          ReadFixed(key, u"DueDate", REG_BINARY, due) &&
                          ReadFixed(key, u"Importance", REG_DWORD, importance);
        RegCloseKey(key);
        if (!read) continue;
        WCHAR line[2 * ExportedTextLength];
        SYSTEMTIME local{};
        const bool noDueDate = due.dwHighDateTime == 0x0CB34557 || due.dwLowDateTime == 0xA3DD4000;
        if (noDueDate || !LocalTimeOf(due, local)) {
            FormatString(line, 2 * ExportedTextLength, u"%s", subject);
        } else {
            WCHAR date[MAX_PATH] = {};
            FormatShortDate(local, date, MAX_PATH);
            FormatString(line, 2 * ExportedTextLength, u"%s: %s", date, subject);
        }
        GfxImage lineImage;
        RenderPanelText(lineImage, importance == 2 ? FW_BOLD : FW_NORMAL, line, DT_SINGLELINE | DT_WORD_ELLIPSIS, w,
                        2 * h);
        PutOnPanel(lineImage, s(8), y);
        y += HeightOf(lineImage) + s(5);
    }
    if (more) PutMoreMarker(y);
    ShowView(ModeTasks, SlotTasks);
    return true;
}

void UnloadTaskView() { UnloadView(u"Task Unloading gfx"); }

bool LoadMissedCallView(DWORD count)
{
    if (logEnabled) LogPrintf(u"MissedCall loading gfx %d", static_cast<int>(count));
    if (count == 0) return false;
    // Seven calls give five lines and the marker; five calls give five lines without it.
    const int shown = static_cast<int>(std::min<DWORD>(count, MaxListLines));
    // Opened before the panel is loaded, so that a failure leaves the panel as it was.
    HANDLE log = OpenCallLogNewestFirst();
    if (log == INVALID_HANDLE_VALUE) {
        if (logEnabled) LogPrintf(u"MissedCall loading %d", static_cast<int>(GetLastError()));
        return false;
    }
    LoadGfxImage(Panel(), u"ptbox.png");
    MakeRoom(ListHeight(shown, count > MaxListLines));
    int y = s(10);
    PutMissedCalls(log, shown, y);
    CloseHandle(log);
    if (count > MaxListLines) PutMoreMarker(y);
    ShowView(ModeMissedCalls, SlotMissedCalls);
    if (logEnabled) LogPrintf(u"MissedCall loading gfx End %d", static_cast<int>(count));
    return true;
}

void UnloadMissedCallView() { UnloadView(u"MissedCall Unloading gfx"); }

void LoadBusySmsPrompt(ScreenMode mode)
{
    if (logEnabled) LogPrintf(u"Pt loading gfx");
    GfxImage& panel = Panel();
    LoadGfxImage(panel, u"ptbox.png");
    LoadGfxImage(popupPictures.button, u"ptbutton.png");
    GfxImage question;
    // The limits of 1 keep the text's size positive when the panel picture did not load.
    question.RenderText(mainDisplay, LineHeight(), FW_BOLD, lockSettings.textColor, lockTexts.sendSmsText,
                        DT_CENTER | DT_WORDBREAK, std::max<LONG>(1, panel.width - s(20)),
                        std::max<LONG>(1, panel.height), 0, 0, lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
    PutOnPanel(question, s(10), s(10));
    // Centred on the screen: the prompt has no slider under it.
    lockLayout.panelX = (screenWidth - panel.width) / 2;
    lockLayout.panelY = (screenHeight - panel.height) / 2;
    // The picture is as wide as two buttons, because it carries the normal and the pressed state
    // next to each other.
    popup.promptButtonHalfWidth = popupPictures.button.width / 2;
    popup.promptButtonGap = (panel.width - popupPictures.button.width) / 3;
    popup.sendPressed = 0;
    popup.cancelPressed = 0;
    lockState.screenMode = mode;
    if (mode == ModeBusySmsOverApp) {
        // The program in front stays in sight, darkened, under the prompt.
        overlayReturn.savedForegroundWindow = GetForegroundWindow();
        // The screen is captured while the other program is still in front, drawn back darkened,
        // and captured again, so the wallpaper itself becomes the darkened picture. Our own window
        // is shown only afterwards, or it would be in the capture. The real wallpaper is lost by
        // this, which is why this mode ends with UnloadBusySmsPrompt(1).
        GfxImage& background = framePictures.wallpaper;
        background.CaptureScreen(mainDisplay);
        mainDisplay.BeginDraw();
        background.PutFullScreen(mainDisplay, 11);
        mainDisplay.EndDraw();
        mainDisplay.Present();
        background.CaptureScreen(mainDisplay);
        // Full strength at once: DrawPopup does not step the alpha in this mode.
        popup.alpha = 32;
        RedrawScreen(32, 32);
        ShowWindow(program.mainWindow, SW_SHOW);
        SetForegroundWindow(program.mainWindow);
    } else {
        popup.alpha = 2;
    }
    // Closes a prompt that nobody answers; BusySmsPenUp sets the same timer again to close it
    // sooner.
    SetTimer(program.mainWindow, PROMPT_TIMER, PromptClosePeriod, nullptr);
}

void UnloadBusySmsPrompt(BYTE restoreBackground)
{
    if (logEnabled) LogPrintf(u"Pt Unloading gfx");
    Panel().Reset(true);
    popupPictures.button.Reset(true);
    // Needed only when the prompt stood over another program, where the wallpaper was replaced by
    // the darkened screen.
    if (restoreBackground) ReloadBackground();
}

// Skips the fade and with it the unloading, because DrawPopup returns at alpha 0 before it gets
// there. The caller has to free the pictures itself.
void HidePopupAtOnce() { popup.alpha = 0; }

void BusySmsPenDown()
{
    popup.sendPressed = 0;
    popup.cancelPressed = 0;
    // Without the button picture there is no prompt, and the button positions would be left over
    // from an earlier one.
    if (!popupPictures.button.HasPixels()) return;
    if (OnButton(SendButtonX())) popup.sendPressed = 1;
    else if (OnButton(CancelButtonX())) popup.cancelPressed = 1;
}

void BusySmsPenUp()
{
    // A button counts only when the pen goes down and up on it. Both are worked out before the
    // marks are cleared.
    const bool send = popup.sendPressed && OnButton(SendButtonX());
    const bool cancel = popup.cancelPressed && OnButton(CancelButtonX());
    popup.sendPressed = 0;
    popup.cancelPressed = 0;
    // A release elsewhere leaves the prompt open with its closing timer still running.
    if (!send && !cancel) return;
    if (send) {
        // Over the locked screen the message goes only after the unlock.
        if (lockState.screenMode == ModeBusySms) SetPendingView(PendingBusySms);
        else SendBusySms();
    }
    // Setting the same timer again replaces the long period with the shortest one, so an answered
    // prompt closes the same way as one that timed out.
    SetTimer(program.mainWindow, PROMPT_TIMER, 0, nullptr);
}

void DrawPopup(int alpha)
{
    if (popup.alpha == 0) return;
    // The popup is never stronger than the alpha the caller passes, whatever its own fade has
    // reached.
    const int a = std::min<int>(alpha, popup.alpha);
    const LockScreenLayout& l = lockLayout;
    Panel().DrawWhole(mainDisplay, l.panelX, l.panelY, DrawBlend, a);
    if (popupPictures.button.HasPixels()) {
        DrawPromptButton(SendButtonX(), popupPictures.busySmsSend, popup.sendPressed, a);
        DrawPromptButton(CancelButtonX(), popupPictures.busySmsCancel, popup.cancelPressed, a);
    } else {
        const GfxImage& icons = unreadRowPictures.icons;
        icons.DrawPart(mainDisplay, l.viewIconX, l.viewIconY, l.unreadIconWidth, icons.height, popup.viewIconSrcX, 0,
                       DrawColorKey, a);
    }
    if (lockState.screenMode != ModeLock) {
        // The steps run 2, 8, 14, 20, 26, 32.
        if (lockState.screenMode != ModeBusySmsOverApp) popup.alpha = static_cast<BYTE>(std::min(32, popup.alpha + 6));
    } else if (popup.alpha < 6) {
        // The way down is 32, 26, 20, 14, 8, 2, and the frame drawn at 2 is the last. Testing for
        // less than 6 first keeps the BYTE from wrapping below 0, and the pictures are freed only
        // after this frame has used them.
        popup.alpha = 0;
        UnloadFadedPanel();
    } else {
        popup.alpha = static_cast<BYTE>(popup.alpha - 6);
    }
}

void OfferBusySmsPrompt()
{
    // During an incoming call the offer is dropped, not postponed: nothing here remembers it.
    if (!IsIncomingCall()) LoadBusySmsPrompt(ModeBusySmsOverApp);
}

void EndBusySmsPrompt()
{
    if (lockState.screenMode == ModeBusySmsOverApp) {
        ReturnToSavedWindow();
        // Alpha goes to 0 before the pictures are freed, so a frame drawn in between does not use
        // them.
        HidePopupAtOnce();
        UnloadBusySmsPrompt(1);
        KillAllTimer(DisplayAfter::Suspended);
        ShowWindow(program.mainWindow, SW_HIDE);
        SetScreenMode(ModeLock);
    } else if (lockState.screenMode == ModeBusySms) {
        SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
        // Only the mode changes here; DrawPopup sees ModeLock, fades the prompt out and then
        // unloads it. In other modes the function does nothing, so a late call is harmless.
        SetScreenMode(ModeLock);
    }
}
