// The property databases' client calls. Opening a database fetches its
// records in their order at once; the handle then walks them here.
#include "platform/database.h"

#include "platform/error.h"
#include "platform/local_handles.h"
#include "platform/runtime.h"

#include <cstdlib>
#include <cstring>

namespace {

// next is the index of the record the next read returns; equal to records.size() it means the end.
struct OpenDatabase {
    std::vector<proto::DbRecord> records;
    size_t next = 0;
};

LocalHandles<OpenDatabase>& Databases()
{
    static LocalHandles<OpenDatabase> databases(kDatabaseHandleBase);
    return databases;
}

// The bytes a record takes in the caller's buffer: the values, then the texts.
size_t RecordBytes(const proto::DbRecord& record)
{
    // With 8-byte pointers a CEPROPVAL takes 16 bytes, so a time and a five-letter text need 2 *
    // 16 + (5 + 1) * 2 = 44 bytes.
    size_t bytes = record.properties.size() * sizeof(CEPROPVAL);
    for (const proto::DbProperty& p : record.properties)
        if (TypeFromPropID(p.tag) == CEVT_LPWSTR) bytes += (p.text.size() + 1) * sizeof(WCHAR);
    return bytes;
}

// The buffer must hold at least RecordBytes(record). Each lpwstr points into that same buffer, so
// the texts last only until the caller frees it, grows it or reads another record into it.
void WriteRecord(const proto::DbRecord& record, BYTE* buffer)
{
    auto* values = reinterpret_cast<CEPROPVAL*>(buffer);
    auto* texts = reinterpret_cast<WCHAR*>(buffer + record.properties.size() * sizeof(CEPROPVAL));
    for (const proto::DbProperty& p : record.properties) {
        CEPROPVAL& v = *values++;
        std::memset(&v, 0, sizeof v);
        v.propid = p.tag;
        switch (TypeFromPropID(p.tag)) {
        case CEVT_LPWSTR:
            std::memcpy(texts, p.text.data(), p.text.size() * sizeof(WCHAR));
            texts[p.text.size()] = 0;
            v.val.lpwstr = texts;
            texts += p.text.size() + 1;
            break;
        case CEVT_FILETIME:
            // The 64-bit time is split in halves: 0x01D0000012345678 gives low 0x12345678 and high
            // 0x01D00000.
            v.val.filetime.dwLowDateTime = static_cast<DWORD>(p.number);
            v.val.filetime.dwHighDateTime = static_cast<DWORD>(p.number >> 32);
            break;
        // Every other type, CEVT_I4 among them, keeps the low 32 bits of the number.
        default: v.val.ulVal = static_cast<ULONG>(p.number); break;
        }
    }
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL CeMountDBVolEx(PCEGUID guid, LPCWSTR volume, CEVOLUMEOPTIONS*, DWORD flags)
{
    if (guid == nullptr || volume == nullptr || flags != OPEN_EXISTING) return Fail(ERROR_INVALID_PARAMETER);
    proto::DbMountVolume request;
    request.name = volume;
    proto::DbMountVolume::Reply reply;
    // A call that does not get through is ERROR_NOT_READY; an error the device reports is passed
    // on as it is.
    if (!rt::Call(request, reply)) return Fail(ERROR_NOT_READY);
    if (reply.error != 0) return Fail(reply.error);
    *guid = CEGUID{reply.volume, 0, 0, 0};
    return TRUE;
}

HANDLE CeOpenDatabaseEx2(PCEGUID guid, PCEOID, LPCWSTR name, SORTORDERSPECEX* sort, DWORD, CENOTIFYREQUEST*)
{
    if (guid == nullptr || name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    proto::DbOpen request;
    request.volume = guid->Data1;
    request.name = name;
    // Only the first sort property and its flags are sent; further ones are ignored. Without a
    // sort the request keeps its default values.
    if (sort != nullptr && sort->wNumProps > 0) {
        request.sortProperty = sort->rgPropID[0];
        request.descending = (sort->rgdwFlags[0] & CEDB_SORT_DESCENDING) != 0;
    }
    proto::DbOpen::Reply reply;
    // One path serves both failures: the device's own error wins, and ERROR_NOT_READY stands in
    // when there is none.
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_NOT_READY);
        return INVALID_HANDLE_VALUE;
    }
    return Databases().Add(OpenDatabase{std::move(reply.records), 0});
}

CEOID CeReadRecordPropsEx(HANDLE database, DWORD flags, WORD* propertyCount, CEPROPID* propertyIds, LPBYTE* buffer,
                          LPDWORD bufferBytes, HANDLE heap)
{
    if (propertyCount == nullptr || propertyIds != nullptr || buffer == nullptr || bufferBytes == nullptr ||
        heap != nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // The id stays 0, the failure value, unless the callback below gets through to its end.
    CEOID oid = 0;
    Databases().With(database, [&](OpenDatabase& db) {
        if (db.next >= db.records.size()) {
            SetLastError(ERROR_NO_MORE_ITEMS);
            return false;
        }
        const proto::DbRecord& record = db.records[db.next];
        const size_t bytes = RecordBytes(record);
        // A failure from here on leaves next alone, so the caller can repeat the call with a
        // larger buffer and get the same record.
        if (*buffer == nullptr || *bufferBytes < bytes) {
            if ((flags & CEDB_ALLOWREALLOC) == 0) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return false;
            }
            // realloc allocates afresh for a null buffer. The result goes to its own variable
            // because on failure the old block is still valid and still the caller's. *bufferBytes
            // changes only on growth, so it tells the buffer's capacity, not the size of the
            // current record.
            void* grown = std::realloc(*buffer, bytes);
            if (grown == nullptr) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return false;
            }
            *buffer = static_cast<LPBYTE>(grown);
            *bufferBytes = static_cast<DWORD>(bytes);
        }
        WriteRecord(record, *buffer);
        *propertyCount = static_cast<WORD>(record.properties.size());
        oid = record.oid;
        ++db.next;
        return true;
    });
    return oid;
}

// The ownership test comes first, so a handle of another kind gives false and Remove is not tried
// on it.
bool CloseDatabaseHandle(HANDLE handle) { return Databases().Owns(handle) && Databases().Remove(handle); }
