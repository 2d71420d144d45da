// The calendar and tasks client: a collection reads its items from the
// device in one request; the items are then read by position here.
#include "platform/pim_calendar.h"

#include "platform/runtime.h"

#include <cstring>
#include <new>

namespace {

// Turns folder items fetched from the device into appointment, task and recurrence objects. A
// logged-on application gives a folder, the folder gives a collection, and the collection sends
// its query only when a count or an item is asked for and its settings changed since the last
// read. Each object handed out holds its own copy of the item, so it stays valid after the
// collection is sorted again or released. Times and texts pass through two shared helpers, and the
// caller frees each text with SysFreeString.
constexpr uint64_t kUnitsPerMs = 10000;

// Turns a stored time into an OLE date by way of milliseconds and SYSTEMTIME. 864,000,000,000
// units / 10,000 = 86,400,000 ms, one day after the zero of the count; a part below a millisecond
// is dropped.
HRESULT DateOf(int64_t localUnits, DATE* date)
{
    if (date == nullptr) return E_INVALIDARG;
    SYSTEMTIME time{};
    // The sign is tested first because kUnitsPerMs is unsigned: the division would turn a negative
    // time into a huge positive one.
    if (localUnits < 0 || !SystemTimeFromMilliseconds(static_cast<LONGLONG>(localUnits / kUnitsPerMs), &time) ||
        !SystemTimeToVariantTime(&time, date))
        return E_FAIL;
    return S_OK;
}

HRESULT TextOf(const std::u16string& text, BSTR* out)
{
    if (out == nullptr) return E_INVALIDARG;
    *out = SysAllocString(text.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Shared by both Item overloads. It goes through get_Count, so the first access by position also
// loads the items, and a failed load is passed on with the result null.
template <typename Item> HRESULT TakeItem(IPOutlookItemCollection& c, int index, Item** out)
{
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    int count = 0;
    if (HRESULT result = c.get_Count(&count); FAILED(result)) return result;
    // Positions run from 1 to count: with three items, 3 reads items[2], while 0 and 4 fail. An
    // empty collection refuses each index.
    if (index < 1 || index > count) return E_INVALIDARG;
    auto* made = new (std::nothrow) Item;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->item = c.items[static_cast<size_t>(index - 1)];
    *out = made;
    return S_OK;
}

}  // namespace

// The copy is a plain zero-ended array without a stored length, so its length is found by scanning
// for the zero. "abc" takes 4 characters, 8 bytes, with the zero included.
BSTR SysAllocString(LPCWSTR text)
{
    if (text == nullptr) return nullptr;
    const size_t length = std::char_traits<WCHAR>::length(text);
    auto* copy = new (std::nothrow) WCHAR[length + 1];
    if (copy != nullptr) std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
    return copy;
}

// Must match the new[] in SysAllocString; null is allowed, as delete[] ignores it.
void SysFreeString(BSTR text) { delete[] text; }

HRESULT IRecurrencePattern::get_RecurrenceType(LONG* type)
{
    if (type == nullptr) return E_INVALIDARG;
    *type = item.recurrenceType;
    return S_OK;
}

HRESULT IRecurrencePattern::get_PatternStartDate(DATE* date) { return DateOf(item.patternStart, date); }

// There is no reference count here: the first Release destroys the object, so it has exactly one
// owner.
ULONG IRecurrencePattern::Release()
{
    delete this;
    return 0;
}

HRESULT IAppointment::get_Start(DATE* start) { return DateOf(item.start, start); }
HRESULT IAppointment::get_End(DATE* end) { return DateOf(item.end, end); }

HRESULT IAppointment::get_AllDayEvent(VARIANT_BOOL* allDay)
{
    if (allDay == nullptr) return E_INVALIDARG;
    *allDay = item.allDay ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT IAppointment::get_IsRecurring(VARIANT_BOOL* recurring)
{
    if (recurring == nullptr) return E_INVALIDARG;
    *recurring = item.recurring ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT IAppointment::get_Location(BSTR* location) { return TextOf(item.location, location); }
HRESULT IAppointment::get_Subject(BSTR* subject) { return TextOf(item.subject, subject); }

// Only a recurring appointment has a pattern; for others the call fails and the result is null.
HRESULT IAppointment::GetRecurrencePattern(IRecurrencePattern** pattern)
{
    if (pattern == nullptr) return E_INVALIDARG;
    *pattern = nullptr;
    if (!item.recurring) return E_FAIL;
    auto* made = new (std::nothrow) IRecurrencePattern;
    if (made == nullptr) return E_OUTOFMEMORY;
    // The pattern gets the whole item, so it can outlive the appointment it came from.
    made->item = item;
    *pattern = made;
    return S_OK;
}

ULONG IAppointment::AddRef() { return ++references; }

ULONG IAppointment::Release()
{
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
}

HRESULT ITask::get_DueDate(DATE* due) { return DateOf(item.due, due); }
HRESULT ITask::get_Subject(BSTR* subject) { return TextOf(item.subject, subject); }

HRESULT ITask::get_Importance(LONG* importance)
{
    if (importance == nullptr) return E_INVALIDARG;
    *importance = item.importance;
    return S_OK;
}

ULONG ITask::Release()
{
    delete this;
    return 0;
}

// Only records the order. Clearing read makes the next get_Count or Item fetch the items anew, so
// positions read before the sort may then name other items.
HRESULT IPOutlookItemCollection::Sort(LPCWSTR property, VARIANT_BOOL descend)
{
    if (property == nullptr) return E_INVALIDARG;
    sortProperty = property;
    descending = descend != VARIANT_FALSE;
    read = false;
    return S_OK;
}

// The new collection takes over folder, sort order and occurrences from this one, but its text
// replaces an earlier restriction instead of adding to it. This collection is left unchanged.
HRESULT IPOutlookItemCollection::Restrict(LPCWSTR text, IPOutlookItemCollection** matching)
{
    if (text == nullptr || matching == nullptr) return E_INVALIDARG;
    *matching = nullptr;
    auto* made = new (std::nothrow) IPOutlookItemCollection(*this);
    if (made == nullptr) return E_OUTOFMEMORY;
    made->restriction = text;
    // The copy may carry read = true and the unrestricted items; without this reset get_Count
    // would answer from them.
    made->read = false;
    made->items.clear();
    int count = 0;
    // Reading at once lets a text that the device refuses fail here, with the device's error, and
    // not at a later Item call.
    if (HRESULT result = made->get_Count(&count); FAILED(result)) {
        delete made;
        return result;
    }
    *matching = made;
    return S_OK;
}

HRESULT IPOutlookItemCollection::put_IncludeRecurrences(VARIANT_BOOL include)
{
    occurrences = include != VARIANT_FALSE;
    read = false;
    return S_OK;
}

HRESULT IPOutlookItemCollection::get_Count(int* count)
{
    if (count == nullptr) return E_INVALIDARG;
    // All settings travel in one request, and later calls answer from items until a setting
    // changes. read is set only after a good reply, so a failed query is tried again at the next
    // call.
    if (!read) {
        proto::PimQueryItems request;
        request.folder = folder;
        request.occurrences = occurrences;
        request.restriction = restriction;
        request.sortProperty = sortProperty;
        request.descending = descending;
        proto::PimQueryItems::Reply reply;
        if (!rt::Call(request, reply)) return E_FAIL;
        if (reply.error != 0) return static_cast<HRESULT>(reply.error);
        items = std::move(reply.items);
        read = true;
    }
    *count = static_cast<int>(items.size());
    return S_OK;
}

// The pointer's type picks the overload and the folder must agree with it: a tasks collection
// gives no appointments, and the other way round.
HRESULT IPOutlookItemCollection::Item(int index, IAppointment** appointment)
{
    if (folder != olFolderCalendar) return E_INVALIDARG;
    return TakeItem(*this, index, appointment);
}

HRESULT IPOutlookItemCollection::Item(int index, ITask** task)
{
    if (folder != olFolderTasks) return E_INVALIDARG;
    return TakeItem(*this, index, task);
}

ULONG IPOutlookItemCollection::Release()
{
    delete this;
    return 0;
}

// Sends one request for each value, in order, and stops at the first that fails; the values before
// it have already been applied. A count of 0 succeeds without a request, even with null values.
HRESULT IFolderItem::SetProps(ULONG, WORD count, const CEPROPVAL* values)
{
    if (values == nullptr && count != 0) return E_INVALIDARG;
    for (WORD i = 0; i < count; ++i) {
        if (values[i].propid != PIMPR_FOLDERNOTIFICATIONS) return E_INVALIDARG;
        proto::PimSetFolderNotify request;
        request.folder = folder;
        request.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner));
        request.value = values[i].val.ulVal;
        proto::PimSetFolderNotify::Reply reply;
        if (!rt::Call(request, reply) || reply.error != 0) return E_FAIL;
    }
    return S_OK;
}

ULONG IFolderItem::Release()
{
    delete this;
    return 0;
}

// The collection starts unsorted, unrestricted and unread, so this sends no request.
HRESULT IFolder::get_Items(IPOutlookItemCollection** items)
{
    if (items == nullptr) return E_INVALIDARG;
    *items = new (std::nothrow) IPOutlookItemCollection;
    if (*items == nullptr) return E_OUTOFMEMORY;
    (*items)->folder = folder;
    return S_OK;
}

HRESULT IFolder::QueryItem(IFolderItem** item)
{
    if (item == nullptr) return E_INVALIDARG;
    *item = new (std::nothrow) IFolderItem;
    if (*item == nullptr) return E_OUTOFMEMORY;
    (*item)->folder = folder;
    (*item)->owner = owner;
    return S_OK;
}

ULONG IFolder::Release()
{
    delete this;
    return 0;
}

HRESULT GetDefaultFolder(IPOutlookApp* application, int folderType, IFolder** folder)
{
    if (folder == nullptr) return E_INVALIDARG;
    *folder = nullptr;
    if (application == nullptr || (folderType != olFolderCalendar && folderType != olFolderTasks)) return E_INVALIDARG;
    // The logon is checked here, once; the folder and the objects made from it do not look at it
    // again.
    if (!application->loggedOn) return E_ACCESSDENIED;
    auto* made = new (std::nothrow) IFolder;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->folder = static_cast<uint32_t>(folderType);
    // The window is copied, so a later Logon with another window does not reach folders already
    // made.
    made->owner = application->owner;
    *folder = made;
    return S_OK;
}
