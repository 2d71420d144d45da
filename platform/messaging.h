// The messaging subsystem as programs read it: a session, the table of
// message stores, a store's receive folder (its inbox) and the folder's
// contents table with chosen columns, sorted and read row by row; and the
// messaging program asked to show one message. The stores ("SMS", "MMS",
// one per e-mail account) live in the device (device.db).
#pragma once

#include "platform/timeconv.h"
#include "platform/types.h"

#include <cstdint>
#include <vector>

using SCODE = LONG;

#define PROP_TYPE(tag) (static_cast<ULONG>(tag) & 0xFFFFu)
#define PROP_ID(tag) (static_cast<ULONG>(tag) >> 16)
#define PROP_TAG(type, id) ((static_cast<ULONG>(id) << 16) | static_cast<ULONG>(type))

#define PT_LONG 0x0003u
#define PT_ERROR 0x000Au
#define PT_UNICODE 0x001Fu
#define PT_SYSTIME 0x0040u
#define PT_BINARY 0x0102u

#define PR_ENTRYID PROP_TAG(PT_BINARY, 0x0FFFu)
#define PR_DISPLAY_NAME PROP_TAG(PT_UNICODE, 0x3001u)
#define PR_SENDER_NAME PROP_TAG(PT_UNICODE, 0x0C1Au)
#define PR_SUBJECT PROP_TAG(PT_UNICODE, 0x0037u)
#define PR_MESSAGE_DELIVERY_TIME PROP_TAG(PT_SYSTIME, 0x0E06u)
#define PR_MESSAGE_FLAGS PROP_TAG(PT_LONG, 0x0E07u)

#define MSGFLAG_READ 0x00000001u
#define MAPI_UNICODE 0x80000000u
#define TABLE_SORT_ASCEND 0x00000000u
#define TABLE_SORT_DESCEND 0x00000001u
#define MAPI_E_NOT_FOUND (static_cast<SCODE>(0x8004010Fu))
#define MAPI_E_INVALID_ENTRYID (static_cast<HRESULT>(0x80040107u))

struct ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};
using LPENTRYID = ENTRYID*;

struct SBinary {
    ULONG cb;
    BYTE* lpb;
};

union PropValueData {
    LONG l;
    LPWSTR lpszW;
    FILETIME ft;
    SBinary bin;
    SCODE err;
};

// A value of a row; a property the item lacks comes as PT_ERROR with err
// MAPI_E_NOT_FOUND.
struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    PropValueData Value;
};

struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    SPropValue* lpProps;
};

struct SRowSet {
    ULONG cRows;
    SRow aRow[1];
};

struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[8];
};

struct SSortOrder {
    ULONG ulPropTag;
    ULONG ulOrder;
};

struct SSortOrderSet {
    ULONG cSorts;
    ULONG cCategories;
    ULONG cExpanded;
    SSortOrder aSort[1];
};

// One item of a table: its values by tag.
struct TableItem {
    struct Value {
        ULONG tag;
        std::vector<BYTE> bytes;  // a text in UTF-16 with its terminator, a number or time in its bytes
    };
    std::vector<Value> values;
};

// A table read from the device; the columns and the sort are the caller's.
struct IMAPITable {
    HRESULT SetColumns(const SPropTagArray* columns, ULONG flags);
    HRESULT SortTable(const SSortOrderSet* order, ULONG flags);
    // Up to count rows from the cursor on, moving it; none at the end.
    // The set is freed with FreeProws.
    HRESULT QueryRows(LONG count, ULONG flags, SRowSet** rows);
    ULONG Release();

    std::vector<TableItem> items;
    std::vector<ULONG> columns;
    size_t cursor = 0;
};

struct IMAPIFolder {
    HRESULT GetContentsTable(ULONG flags, IMAPITable** table);
    ULONG Release();

    uint64_t store = 0;
};

struct IMsgStore {
    // The entry id of the folder messages of the class arrive in (the
    // inbox), freed with MAPIFreeBuffer.
    HRESULT GetReceiveFolder(LPCWSTR messageClass, ULONG flags, ULONG* entryIdSize, LPENTRYID* entryId,
                             LPWSTR* explicitClass);
    HRESULT OpenEntry(ULONG entryIdSize, LPENTRYID entryId, const GUID* interfaceId, ULONG flags, ULONG* objectType,
                      IMAPIFolder** folder);
    ULONG Release();

    uint64_t store = 0;
};

struct IMAPISession {
    HRESULT GetMsgStoresTable(ULONG flags, IMAPITable** table);
    HRESULT OpenMsgStore(ULONG_PTR window, ULONG entryIdSize, LPENTRYID entryId, const GUID* interfaceId, ULONG flags,
                         IMsgStore** store);
    HRESULT Logoff(ULONG_PTR window, ULONG flags, ULONG reserved);
    ULONG Release();
};

HRESULT MAPIInitialize(void* init);
void MAPIUninitialize();
HRESULT MAPILogonEx(ULONG_PTR window, LPWSTR profile, LPWSTR password, ULONG flags, IMAPISession** session);
void MAPIFreeBuffer(void* buffer);
void FreeProws(SRowSet* rows);

// Asks the messaging program (\Windows\tmail.exe) to show the message; the
// device marks it read.
HRESULT MailDisplayMessage(LPENTRYID entryId, ULONG entryIdSize);
