// The messaging client: the stores and an inbox are read from the device in
// one request each, and the table is sorted and read row by row here.
#include "platform/messaging.h"

#include "platform/error.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// An entry id: what it names in its first flag byte, then the number.
constexpr BYTE kStoreEntry = 'S';
constexpr BYTE kFolderEntry = 'F';
constexpr BYTE kMessageEntry = 'M';
constexpr ULONG kEntryIdSize = 4 + sizeof(uint64_t);

std::vector<BYTE> EntryIdBytes(BYTE kind, uint64_t number)
{
    std::vector<BYTE> bytes(kEntryIdSize, 0);
    bytes[0] = kind;
    std::memcpy(bytes.data() + 4, &number, sizeof number);
    return bytes;
}

bool ReadEntryId(ULONG size, const ENTRYID* entryId, BYTE kind, uint64_t& number)
{
    if (entryId == nullptr || size != kEntryIdSize || entryId->abFlags[0] != kind) return false;
    std::memcpy(&number, reinterpret_cast<const BYTE*>(entryId) + 4, sizeof number);
    return true;
}

template <typename T> std::vector<BYTE> BytesOf(const T& value)
{
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::vector<BYTE> TextBytes(const std::u16string& text)
{
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(WCHAR), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(WCHAR));
    return bytes;
}

const TableItem::Value* Find(const TableItem& item, ULONG tag)
{
    for (const TableItem::Value& v : item.values)
        if (v.tag == tag) return &v;
    return nullptr;
}

// The time of an item for sorting; one without sorts as the oldest.
uint64_t SortTime(const TableItem& item, ULONG tag)
{
    uint64_t time = 0;
    if (const TableItem::Value* v = Find(item, tag); v != nullptr && v->bytes.size() == sizeof time)
        std::memcpy(&time, v->bytes.data(), sizeof time);
    return time;
}

// Every block handed out lives in one allocation: the values of a row, then
// the bytes they point at.
SPropValue* RowValues(const TableItem& item, const std::vector<ULONG>& columns)
{
    size_t extra = 0;
    for (ULONG tag : columns)
        if (const TableItem::Value* v = Find(item, tag)) extra += v->bytes.size();
    auto* values = static_cast<SPropValue*>(std::calloc(1, sizeof(SPropValue) * columns.size() + extra));
    if (values == nullptr) return nullptr;
    auto* data = reinterpret_cast<BYTE*>(values + columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        SPropValue& out = values[i];
        const TableItem::Value* v = Find(item, columns[i]);
        if (v == nullptr) {
            out.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(columns[i]));
            out.Value.err = MAPI_E_NOT_FOUND;
            continue;
        }
        out.ulPropTag = columns[i];
        std::memcpy(data, v->bytes.data(), v->bytes.size());
        switch (PROP_TYPE(columns[i])) {
        case PT_UNICODE: out.Value.lpszW = reinterpret_cast<LPWSTR>(data); break;
        case PT_BINARY: out.Value.bin = SBinary{static_cast<ULONG>(v->bytes.size()), data}; break;
        default: std::memcpy(&out.Value, data, std::min(v->bytes.size(), sizeof out.Value)); break;
        }
        data += v->bytes.size();
    }
    return values;
}

}  // namespace

HRESULT IMAPITable::SetColumns(const SPropTagArray* chosen, ULONG)
{
    if (chosen == nullptr || chosen->cValues == 0 || chosen->cValues > std::size(chosen->aulPropTag))
        return E_INVALIDARG;
    columns.assign(chosen->aulPropTag, chosen->aulPropTag + chosen->cValues);
    cursor = 0;
    return S_OK;
}

HRESULT IMAPITable::SortTable(const SSortOrderSet* order, ULONG)
{
    if (order == nullptr || order->cSorts != 1 || PROP_TYPE(order->aSort[0].ulPropTag) != PT_SYSTIME)
        return E_INVALIDARG;
    const ULONG tag = order->aSort[0].ulPropTag;
    const bool descending = order->aSort[0].ulOrder == TABLE_SORT_DESCEND;
    std::stable_sort(items.begin(), items.end(), [&](const TableItem& a, const TableItem& b) {
        return descending ? SortTime(a, tag) > SortTime(b, tag) : SortTime(a, tag) < SortTime(b, tag);
    });
    cursor = 0;
    return S_OK;
}

HRESULT IMAPITable::QueryRows(LONG count, ULONG, SRowSet** rows)
{
    if (rows == nullptr || count <= 0 || columns.empty()) return E_INVALIDARG;
    const size_t taken = std::min(static_cast<size_t>(count), items.size() - cursor);
    auto* set = static_cast<SRowSet*>(std::calloc(1, sizeof(SRowSet) + sizeof(SRow) * taken));
    if (set == nullptr) return E_OUTOFMEMORY;
    for (size_t i = 0; i < taken; ++i) {
        SPropValue* values = RowValues(items[cursor + i], columns);
        if (values == nullptr) {
            FreeProws(set);
            return E_OUTOFMEMORY;
        }
        set->aRow[i] = SRow{0, static_cast<ULONG>(columns.size()), values};
        set->cRows = static_cast<ULONG>(i + 1);
    }
    cursor += taken;
    *rows = set;
    return S_OK;
}

ULONG IMAPITable::Release()
{
    delete this;
    return 0;
}

HRESULT IMAPIFolder::GetContentsTable(ULONG, IMAPITable** table)
{
    if (table == nullptr) return E_INVALIDARG;
    *table = nullptr;
    proto::MessageInbox request;
    request.store = store;
    proto::MessageInbox::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) return E_FAIL;
    auto* made = new (std::nothrow) IMAPITable;
    if (made == nullptr) return E_OUTOFMEMORY;
    for (const proto::InboxMessage& m : reply.messages) {
        TableItem item;
        item.values.push_back({PR_ENTRYID, EntryIdBytes(kMessageEntry, m.entryId)});
        item.values.push_back({PR_SENDER_NAME, TextBytes(m.sender)});
        item.values.push_back({PR_SUBJECT, TextBytes(m.subject)});
        if (m.hasDelivery) item.values.push_back({PR_MESSAGE_DELIVERY_TIME, BytesOf(m.delivery)});
        if (m.hasFlags) item.values.push_back({PR_MESSAGE_FLAGS, BytesOf(m.flags)});
        made->items.push_back(std::move(item));
    }
    *table = made;
    return S_OK;
}

ULONG IMAPIFolder::Release()
{
    delete this;
    return 0;
}

HRESULT IMsgStore::GetReceiveFolder(LPCWSTR, ULONG, ULONG* entryIdSize, LPENTRYID* entryId, LPWSTR* explicitClass)
{
    if (entryIdSize == nullptr || entryId == nullptr) return E_INVALIDARG;
    if (explicitClass != nullptr) *explicitClass = nullptr;
    std::vector<BYTE> bytes = EntryIdBytes(kFolderEntry, store);
    *entryId = static_cast<LPENTRYID>(std::malloc(bytes.size()));
    if (*entryId == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*entryId, bytes.data(), bytes.size());
    *entryIdSize = static_cast<ULONG>(bytes.size());
    return S_OK;
}

HRESULT IMsgStore::OpenEntry(ULONG entryIdSize, LPENTRYID entryId, const GUID*, ULONG, ULONG* objectType,
                             IMAPIFolder** folder)
{
    if (folder == nullptr) return E_INVALIDARG;
    *folder = nullptr;
    uint64_t number = 0;
    if (!ReadEntryId(entryIdSize, entryId, kFolderEntry, number) || number != store) return MAPI_E_INVALID_ENTRYID;
    auto* made = new (std::nothrow) IMAPIFolder;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->store = store;
    if (objectType != nullptr) *objectType = 3;  // a folder
    *folder = made;
    return S_OK;
}

ULONG IMsgStore::Release()
{
    delete this;
    return 0;
}

HRESULT IMAPISession::GetMsgStoresTable(ULONG, IMAPITable** table)
{
    if (table == nullptr) return E_INVALIDARG;
    *table = nullptr;
    proto::MessageStores::Reply reply;
    if (!rt::Call(proto::MessageStores{}, reply) || reply.error != 0) return E_FAIL;
    auto* made = new (std::nothrow) IMAPITable;
    if (made == nullptr) return E_OUTOFMEMORY;
    for (const proto::MessageStoreEntry& s : reply.stores) {
        TableItem item;
        item.values.push_back({PR_ENTRYID, EntryIdBytes(kStoreEntry, s.id)});
        item.values.push_back({PR_DISPLAY_NAME, TextBytes(s.name)});
        made->items.push_back(std::move(item));
    }
    *table = made;
    return S_OK;
}

HRESULT IMAPISession::OpenMsgStore(ULONG_PTR, ULONG entryIdSize, LPENTRYID entryId, const GUID*, ULONG,
                                   IMsgStore** store)
{
    if (store == nullptr) return E_INVALIDARG;
    *store = nullptr;
    uint64_t number = 0;
    if (!ReadEntryId(entryIdSize, entryId, kStoreEntry, number)) return MAPI_E_INVALID_ENTRYID;
    auto* made = new (std::nothrow) IMsgStore;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->store = number;
    *store = made;
    return S_OK;
}

HRESULT IMAPISession::Logoff(ULONG_PTR, ULONG, ULONG) { return S_OK; }

ULONG IMAPISession::Release()
{
    delete this;
    return 0;
}

HRESULT MAPIInitialize(void*) { return S_OK; }

void MAPIUninitialize() {}

HRESULT MAPILogonEx(ULONG_PTR, LPWSTR, LPWSTR, ULONG, IMAPISession** session)
{
    if (session == nullptr) return E_INVALIDARG;
    *session = new (std::nothrow) IMAPISession;
    return *session != nullptr ? S_OK : E_OUTOFMEMORY;
}

void MAPIFreeBuffer(void* buffer) { std::free(buffer); }

void FreeProws(SRowSet* rows)
{
    if (rows == nullptr) return;
    for (ULONG i = 0; i < rows->cRows; ++i) std::free(rows->aRow[i].lpProps);
    std::free(rows);
}

HRESULT MailDisplayMessage(LPENTRYID entryId, ULONG entryIdSize)
{
    proto::MessageDisplay request;
    if (!ReadEntryId(entryIdSize, entryId, kMessageEntry, request.entryId)) return MAPI_E_INVALID_ENTRYID;
    proto::MessageDisplay::Reply reply;
    if (!rt::Call(request, reply)) return E_FAIL;
    return reply.error == 0 ? S_OK : E_FAIL;
}
