// The personal information store's calendar and tasks: the default
// folders, a folder's change notifications, its items as a collection that
// is sorted, restricted and read by position, and the appointment, task and
// recurrence pattern read from an item. The items live in the device
// (device.db); a change of a folder is posted to the logon window of every
// program that asked for that folder's notifications. Each object belongs
// to the thread that made it; two threads may read through one logged-on
// application at once.
#pragma once

#include "platform/pim.h"
#include "platform/protocol.h"
#include "platform/timeconv.h"
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

using BSTR = WCHAR*;
using VARIANT_BOOL = SHORT;
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

BSTR SysAllocString(LPCWSTR text);
void SysFreeString(BSTR text);

#define olFolderCalendar 9
#define olFolderTasks 13
#define olRecursDaily 0
#define olRecursWeekly 1
#define olRecursMonthly 2
#define olRecursYearly 5
#define olImportanceLow 0
#define olImportanceNormal 1
#define olImportanceHigh 2

// The folder's notifications: which changes are posted to the logon window
// (PIMFOLDERNOTIFICATION_ bits), as PIM_ITEM_*_REMOTE with the item's id in
// wParam and the folder in lParam.
#define PIMPR_FOLDERNOTIFICATIONS 0x10010013u
#define PIMFOLDERNOTIFICATION_LOCAL 0x01u
#define PIMFOLDERNOTIFICATION_REMOTE 0x02u
#define PIMFOLDERNOTIFICATION_ALL 0x03u
#define PIM_ITEM_CREATED_REMOTE 0x8105u
#define PIM_ITEM_DELETED_REMOTE 0x8106u
#define PIM_ITEM_CHANGED_REMOTE 0x8107u

struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    union {
        ULONG ulVal;
    } val;
};

struct IRecurrencePattern {
    HRESULT get_RecurrenceType(LONG* type);
    HRESULT get_PatternStartDate(DATE* date);
    ULONG Release();

    proto::PimItem item;
};

struct IAppointment {
    HRESULT get_Start(DATE* start);
    HRESULT get_End(DATE* end);
    HRESULT get_AllDayEvent(VARIANT_BOOL* allDay);
    HRESULT get_IsRecurring(VARIANT_BOOL* recurring);
    HRESULT get_Location(BSTR* location);
    HRESULT get_Subject(BSTR* subject);
    HRESULT GetRecurrencePattern(IRecurrencePattern** pattern);
    ULONG AddRef();
    ULONG Release();

    proto::PimItem item;
    ULONG references = 1;
};

struct ITask {
    HRESULT get_DueDate(DATE* due);
    HRESULT get_Subject(BSTR* subject);
    HRESULT get_Importance(LONG* importance);
    ULONG Release();

    proto::PimItem item;
};

// A folder's items. Sort, Restrict and the occurrences choose what Count
// and Item read; the items are read from the store at the first Count or
// Item after a change of them.
struct IPOutlookItemCollection {
    HRESULT Sort(LPCWSTR property, VARIANT_BOOL descending);
    // A new collection of the items that match: "[End] > D" (D an OLE date)
    // or "[Complete] = FALSE"; any other text fails with E_INVALIDARG.
    HRESULT Restrict(LPCWSTR restriction, IPOutlookItemCollection** matching);
    HRESULT put_IncludeRecurrences(VARIANT_BOOL include);
    HRESULT get_Count(int* count);
    // The item at a position from 1.
    HRESULT Item(int index, IAppointment** appointment);
    HRESULT Item(int index, ITask** task);
    ULONG Release();

    uint32_t folder = 0;
    std::u16string restriction;
    std::u16string sortProperty;
    bool descending = false;
    bool occurrences = false;
    bool read = false;
    std::vector<proto::PimItem> items;
};

// The folder's own properties, set through its item interface.
struct IFolderItem {
    HRESULT SetProps(ULONG flags, WORD count, const CEPROPVAL* values);
    ULONG Release();

    uint32_t folder = 0;
    HWND owner = nullptr;
};

struct IFolder {
    HRESULT get_Items(IPOutlookItemCollection** items);
    HRESULT QueryItem(IFolderItem** item);
    ULONG Release();

    uint32_t folder = 0;
    HWND owner = nullptr;
};

// Fails (folder null) unless the application is logged on and the folder
// is olFolderCalendar or olFolderTasks.
HRESULT GetDefaultFolder(IPOutlookApp* application, int folderType, IFolder** folder);
