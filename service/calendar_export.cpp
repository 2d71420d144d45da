// The store logon and the appointment and task exports.
#include "service/calendar_export.h"

#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/pim_calendar.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/timeconv.h"
#include "service/lock_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/suite_data.h"

#include <iterator>

namespace {

// Copies upcoming appointments and open tasks from the store into numbered registry keys under
// HKEY_CURRENT_USER. Everything rests on one logon shared through service.pimApp: until PimLogon
// has succeeded, FolderItems yields null and the exports leave the existing keys alone.
// AppointmentRefreshThread waits for the refresh event, runs ExportAppointments and then posts a
// message to kelvo. The flags exportRunning and exportStopRequested in service show that an
// appointment export is under way and let it be cut short between two items.
constexpr const WCHAR* kAppointmentsKey = u"Software\\Holvane\\Kelvo\\Appointments";
constexpr const WCHAR* kTasksKey = u"Software\\Holvane\\Kelvo\\Tasks";
constexpr DWORD kRefreshEvent = 0;

// A store date (local time) as the FILETIME the suite keeps.
FILETIME FileTimeOf(DATE date)
{
    SYSTEMTIME time{};
    FILETIME fileTime{};
    // No time zone shift takes place, so the result is still local time. A date that cannot be
    // converted gives a zero FILETIME.
    if (VariantTimeToSystemTime(date, &time)) SystemTimeToFileTime(&time, &fileTime);
    return fileTime;
}

// Gives 0 when the date cannot be converted.
int YearOf(DATE date)
{
    SYSTEMTIME time{};
    return VariantTimeToSystemTime(date, &time) ? time.wYear : 0;
}

// For a yearly pattern: this occurrence's year minus the pattern's first.
DWORD OccurredTimes(IAppointment* appointment, DATE start)
{
    IRecurrencePattern* pattern = nullptr;
    if (FAILED(appointment->GetRecurrencePattern(&pattern))) return 0;
    LONG type = 0;
    DATE first = 0;
    DWORD times = 0;
    // A pattern that starts in 1990 gives 34 for its 2024 occurrence. Other recurrence types and
    // failed reads leave 0, the same result as the pattern's first year.
    if (SUCCEEDED(pattern->get_RecurrenceType(&type)) && type == olRecursYearly &&
        SUCCEEDED(pattern->get_PatternStartDate(&first)))
        times = static_cast<DWORD>(YearOf(start) - YearOf(first));
    pattern->Release();
    return times;
}

// A folder's items, from the logged-on store; null without a logon.
IPOutlookItemCollection* FolderItems(int folderType)
{
    IFolder* folder = nullptr;
    IPOutlookItemCollection* items = nullptr;
    if (service.pimApp == nullptr || FAILED(GetDefaultFolder(service.pimApp, folderType, &folder))) return nullptr;
    // The collection holds its own reference, so the folder can go at once; the caller releases
    // the collection.
    if (FAILED(folder->get_Items(&items))) items = nullptr;
    folder->Release();
    return items;
}

// Local time as a DATE, whole days plus a fraction for the time of day, so it compares directly
// with the store's local start and end times.
DATE Now()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    DATE date = 0;
    SystemTimeToVariantTime(&now, &date);
    return date;
}

// Writes one appointment under its position; false when its key cannot be made.
bool WriteAppointment(int position, IAppointment* appointment, DATE start, DATE end, VARIANT_BOOL allDay)
{
    // The getters' results are not checked: a failed one leaves these starting values, and
    // SysFreeString accepts the null strings.
    VARIANT_BOOL recurring = VARIANT_FALSE;
    BSTR location = nullptr, subject = nullptr;
    appointment->get_IsRecurring(&recurring);
    appointment->get_Location(&location);
    appointment->get_Subject(&subject);
    // The pattern is fetched just for recurring all-day entries; a timed yearly meeting gets no
    // count.
    const DWORD occurred = recurring && allDay ? OccurredTimes(appointment, start) : 0;
    WCHAR path[MAX_PATH];
    StringCchPrintf(path, std::size(path), u"%s\\%d", kAppointmentsKey, position);
    HKEY key = nullptr;
    const bool made =
        RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr) == ERROR_SUCCESS;
    if (made) {
        // VARIANT_TRUE is -1, so an all-day appointment is stored as the byte 0xFF, not 1.
        const BYTE allDayByte = static_cast<BYTE>(allDay & 0xFF);
        WriteDataText(key, u"Subject", subject);
        WriteDataText(key, u"Location", location);
        WriteDataTime(key, u"StartTime", FileTimeOf(start));
        WriteDataTime(key, u"EndTime", FileTimeOf(end));
        RegSetValueEx(key, u"AllDayEvent", 0, REG_BINARY, &allDayByte, 1);
        // A count of 0 is not written, so a reader meets a missing value in that case.
        if (occurred != 0)
            RegSetValueEx(key, u"OccurredTimes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&occurred),
                          sizeof occurred);
        RegCloseKey(key);
    }
    SysFreeString(location);
    SysFreeString(subject);
    return made;
}

}  // namespace

// The pointer is stored in service.pimApp after Logon has succeeded, so non-null means logged on.
// A failed logon releases the object and the next call starts afresh.
HRESULT PimLogon(HWND owner)
{
    if (service.pimApp != nullptr) return S_OK;
    IPOutlookApp* application = nullptr;
    HRESULT result = CreatePOutlookApp(&application);
    if (FAILED(result)) return result;
    result = application->Logon(owner);
    if (FAILED(result)) {
        application->Release();
        return result;
    }
    service.pimApp = application;
    return S_OK;
}

// Clearing the pointer makes a second call harmless and lets PimLogon connect again.
void PimLogoff()
{
    if (service.pimApp == nullptr) return;
    service.pimApp->Logoff();
    service.pimApp->Release();
    service.pimApp = nullptr;
}

HRESULT SubscribeCalendarNotifications(DWORD value)
{
    IFolder* folder = nullptr;
    if (service.pimApp == nullptr || FAILED(GetDefaultFolder(service.pimApp, olFolderCalendar, &folder))) return E_FAIL;
    IFolderItem* item = nullptr;
    HRESULT result = folder->QueryItem(&item);
    if (SUCCEEDED(result)) {
        CEPROPVAL property{};
        property.propid = PIMPR_FOLDERNOTIFICATIONS;
        property.val.ulVal = value;
        result = item->SetProps(0, 1, &property);
        item->Release();
    }
    folder->Release();
    return result;
}

void ExportAppointments(int limit, int days, int includeAllDay)
{
    service.exportRunning = 1;
    // Drops a stop request left from an earlier run; one made from here on ends the loop before
    // its next item.
    service.exportStopRequested = 0;
    IPOutlookItemCollection* items = FolderItems(olFolderCalendar);
    IPOutlookItemCollection* restricted = nullptr;
    // With today at 45000 and 7 days the limit is 45007: a start of 45006.9 is still exported, one
    // of 45007 is not.
    const DATE today = LocalToday(), now = Now(), endLimit = today + days;
    WCHAR restriction[64];
    // A coarse filter with a day to spare: today 45000 gives "[End] > 44999". The loop makes the
    // exact test against the current time. %g prints six significant digits, enough for a
    // five-digit day number.
    StringCchPrintf(restriction, std::size(restriction), u"[End] > %g", today - 1);
    int count = 0;
    // Sorting by start is what allows the loop to stop at the first item past the limit. Including
    // recurrences makes every occurrence an item with its own start and end.
    if (items != nullptr && SUCCEEDED(items->Sort(u"[Start]", VARIANT_FALSE)) &&
        SUCCEEDED(items->put_IncludeRecurrences(VARIANT_TRUE)) &&
        SUCCEEDED(items->Restrict(restriction, &restricted)) && SUCCEEDED(restricted->get_Count(&count))) {
        // Deleted after the query has succeeded, so a store failure leaves the previous export in
        // place.
        RegDeleteKey(HKEY_CURRENT_USER, kAppointmentsKey);
        // Both the count and the next key's name: skipped items use up no number, so the keys run
        // 0, 1, 2 without gaps.
        int written = 0;
        // "ShowAppointment" 0 shows none: the key stays deleted.
        for (int index = 1; index <= count && written < limit && !service.exportStopRequested; ++index) {
            IAppointment* appointment = nullptr;
            // The store's collections count from 1.
            if (FAILED(restricted->Item(index, &appointment))) break;
            DATE start = 0, end = 0;
            VARIANT_BOOL allDay = VARIANT_FALSE;
            appointment->get_Start(&start);
            // Kept as a flag so that the appointment is released before the loop ends.
            const bool pastLimit = start >= endLimit;
            if (!pastLimit) {
                appointment->get_End(&end);
                appointment->get_AllDayEvent(&allDay);
                // Compares the end, not the start, so an appointment already in progress is still
                // exported.
                if (end >= now && (!allDay || includeAllDay) &&
                    WriteAppointment(written, appointment, start, end, allDay))
                    ++written;
            }
            appointment->Release();
            if (pastLimit) break;
        }
    }
    if (restricted != nullptr) restricted->Release();
    if (items != nullptr) items->Release();
    // Reached on every path, because the failures above fall through instead of returning.
    service.exportRunning = 0;
}

void ExportTasks(int limit)
{
    IPOutlookItemCollection* items = FolderItems(olFolderTasks);
    if (items == nullptr) return;
    IPOutlookItemCollection* open = nullptr;
    int count = 0;
    if (SUCCEEDED(items->put_IncludeRecurrences(VARIANT_TRUE)) &&
        SUCCEEDED(items->Restrict(u"[Complete] = FALSE", &open)) && SUCCEEDED(open->get_Count(&count)) &&
        SUCCEEDED(open->Sort(u"[DueDate]", VARIANT_FALSE))) {
        RegDeleteKey(HKEY_CURRENT_USER, kTasksKey);
        DWORD written = 0;
        bool failed = false;
        for (int n = 1; n <= count && static_cast<int>(written) < limit && !failed; ++n) {
            ITask* task = nullptr;
            DATE due = 0;
            BSTR subject = nullptr;
            LONG importance = 0;
            // The chain stops at the first failure, leaving task or subject null; the cleanup
            // below allows for both, and the loop then ends.
            failed = FAILED(open->Item(n, &task)) || FAILED(task->get_DueDate(&due)) ||
                     FAILED(task->get_Subject(&subject)) || FAILED(task->get_Importance(&importance));
            WCHAR path[MAX_PATH];
            // Task keys are named from 1, unlike the appointments' from 0. Since a failure ends
            // the loop, n equals written + 1 here and the names stay contiguous.
            StringCchPrintf(path, std::size(path), u"%s\\%d", kTasksKey, n);
            HKEY key = nullptr;
            failed = failed ||
                     RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS;
            if (!failed) {
                const DWORD level = static_cast<DWORD>(importance);
                WriteDataText(key, u"Subject", subject);
                WriteDataTime(key, u"DueDate", FileTimeOf(due));
                RegSetValueEx(key, u"Importance", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level);
                RegCloseKey(key);
                ++written;
            }
            SysFreeString(subject);
            if (task != nullptr) task->Release();
        }
        // Written last and not after a failure, so a partial list gets no count. A limit of 0
        // still writes a count of 0.
        if (!failed) RegistrySetDWORD(HKEY_CURRENT_USER, kTasksKey, u"TaskCount", written);
    }
    if (open != nullptr) open->Release();
    items->Release();
}

DWORD AppointmentRefreshThread(LPVOID)
{
    HANDLE events[] = {service.appointmentRefreshEvent, service.appointmentStopEvent};
    for (;;) {
        // A failed wait ends the thread just as the stop event does. When both events are set, the
        // lower index wins, so a pending refresh is still exported before the stop is seen.
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + kRefreshEvent) return 0;
        DebugLog(u"Start Get Apt");
        // The settings are read anew for every refresh, so a change takes effect with the next
        // export.
        ExportAppointments(settings.showAppointment, settings.appointmentDays, settings.showAllDay == 1);
        DebugLog(u"End Get Apt");
        // Posted even when the export failed or was stopped, since ExportAppointments reports no
        // result.
        PostToKelvo(suite::WM_UPDATEAPPOINTMENT, 0);
    }
}
