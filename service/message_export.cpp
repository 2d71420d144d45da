// The message stores' newest unread message: a message is unread while its
// read bit is clear; a row without its flags or its delivery time is passed
// over.
#include "service/message_export.h"

#include "foundation/messages.h"
#include "platform/error.h"
#include "platform/messaging.h"
#include "platform/text.h"
#include "service/suite_data.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const WCHAR* kInboxClass = u"IPM";

// The suite sub-key an account's newest message goes to.
LPCWSTR NewestMessageKey(LPCWSTR account)
{
    const std::u16string name = account;
    if (name == u"SMS") return suite::kNewestMessageKeys[0];
    if (name == u"MMS") return suite::kNewestMessageKeys[1];
    return suite::kNewestMessageKeys[2];
}

bool Unread(const SPropValue& flags, const SPropValue& delivery)
{
    return flags.ulPropTag == PR_MESSAGE_FLAGS && delivery.ulPropTag == PR_MESSAGE_DELIVERY_TIME &&
           (static_cast<ULONG>(flags.Value.l) & MSGFLAG_READ) == 0;
}

// The inbox's contents with the columns, newest first; null on any failure.
IMAPITable* OpenInbox(IMsgStore* store, const SPropTagArray& columns)
{
    ULONG entryIdSize = 0;
    LPENTRYID entryId = nullptr;
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    bool ok = SUCCEEDED(store->GetReceiveFolder(kInboxClass, MAPI_UNICODE, &entryIdSize, &entryId, nullptr)) &&
              SUCCEEDED(store->OpenEntry(entryIdSize, entryId, nullptr, 0, nullptr, &folder)) &&
              SUCCEEDED(folder->GetContentsTable(MAPI_UNICODE, &table));
    MAPIFreeBuffer(entryId);
    if (folder != nullptr) folder->Release();
    const SSortOrderSet newestFirst{1, 0, 0, {{PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND}}};
    ok = ok && SUCCEEDED(table->SortTable(&newestFirst, 0)) && SUCCEEDED(table->SetColumns(&columns, 0));
    if (!ok && table != nullptr) {
        table->Release();
        table = nullptr;
    }
    return table;
}

void ExportFromStore(IMsgStore* store, LPCWSTR account)
{
    const SPropTagArray columns{4, {PR_SENDER_NAME, PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS}};
    IMAPITable* table = OpenInbox(store, columns);
    if (table == nullptr) return;
    LPCWSTR subKey = NewestMessageKey(account);
    RegDeleteKey(HKEY_CURRENT_USER, subKey);
    for (;;) {
        SRowSet* rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows))) break;
        if (rows->cRows != 1) {
            FreeProws(rows);
            break;
        }
        const SPropValue* values = rows->aRow[0].lpProps;
        if (!Unread(values[3], values[2])) {
            FreeProws(rows);
            continue;
        }
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            if (subKey == suite::kNewestMessageKeys[2]) WriteDataText(key, u"Account", account);
            WriteDataText(key, u"Sender", values[0].ulPropTag == PR_SENDER_NAME ? values[0].Value.lpszW : u"");
            WriteDataText(key, u"Subject", values[1].ulPropTag == PR_SUBJECT ? values[1].Value.lpszW : u"");
            WriteDataTime(key, u"Time", values[2].Value.ft);
            RegCloseKey(key);
        }
        FreeProws(rows);
        break;
    }
    table->Release();
}

void OpenFromStore(IMsgStore* store, LPCWSTR)
{
    const SPropTagArray columns{3, {PR_MESSAGE_FLAGS, PR_ENTRYID, PR_MESSAGE_DELIVERY_TIME}};
    IMAPITable* table = OpenInbox(store, columns);
    if (table == nullptr) return;
    for (;;) {
        SRowSet* rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows))) break;
        const bool last = rows->cRows != 1;
        const SPropValue* values = last ? nullptr : rows->aRow[0].lpProps;
        const bool shown = !last && Unread(values[0], values[2]) && values[1].ulPropTag == PR_ENTRYID;
        if (shown) MailDisplayMessage(reinterpret_cast<LPENTRYID>(values[1].Value.bin.lpb), values[1].Value.bin.cb);
        FreeProws(rows);
        if (last || shown) break;
    }
    table->Release();
}

// Runs act on every store whose display name is the account, exactly.
void ForEachStoreNamed(LPCWSTR account, void (*act)(IMsgStore*, LPCWSTR))
{
    if (account == nullptr || FAILED(MAPIInitialize(nullptr))) return;
    IMAPISession* session = nullptr;
    if (FAILED(MAPILogonEx(0, nullptr, nullptr, 0, &session))) {
        MAPIUninitialize();
        return;
    }
    IMAPITable* stores = nullptr;
    const SPropTagArray columns{2, {PR_DISPLAY_NAME, PR_ENTRYID}};
    if (SUCCEEDED(session->GetMsgStoresTable(MAPI_UNICODE, &stores)) && SUCCEEDED(stores->SetColumns(&columns, 0))) {
        for (;;) {
            SRowSet* rows = nullptr;
            if (FAILED(stores->QueryRows(1, 0, &rows))) break;
            if (rows->cRows != 1) {
                FreeProws(rows);
                break;
            }
            const SPropValue* values = rows->aRow[0].lpProps;
            IMsgStore* store = nullptr;
            if (values[0].ulPropTag == PR_DISPLAY_NAME && values[1].ulPropTag == PR_ENTRYID &&
                std::u16string(values[0].Value.lpszW) == account &&
                SUCCEEDED(session->OpenMsgStore(0, values[1].Value.bin.cb,
                                                reinterpret_cast<LPENTRYID>(values[1].Value.bin.lpb), nullptr, 0,
                                                &store))) {
                act(store, account);
                store->Release();
            }
            FreeProws(rows);
        }
    }
    if (stores != nullptr) stores->Release();
    session->Logoff(0, 0, 0);
    session->Release();
    MAPIUninitialize();
}

}  // namespace

void ExportNewestMessage(LPCWSTR account) { ForEachStoreNamed(account, ExportFromStore); }

void OpenNewestUnreadMessage(LPCWSTR account) { ForEachStoreNamed(account, OpenFromStore); }
