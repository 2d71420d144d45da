// The property databases: a database volume mounted by name, a database of
// it opened with a sort order, and its records read one at a time, each
// with all its properties, into a buffer the call grows. The call log
// ("clog.db" in "pim.vol") lives in the device (device.db). CloseHandle
// closes an open database.
#pragma once

#include "platform/file.h"  // OPEN_EXISTING
#include "platform/types.h"

using CEOID = DWORD;
using PCEOID = CEOID*;
using CEPROPID = DWORD;

// A mounted volume.
struct CEGUID {
    DWORD Data1;
    DWORD Data2;
    DWORD Data3;
    DWORD Data4;
};
using PCEGUID = CEGUID*;

struct CEVOLUMEOPTIONS;
struct CENOTIFYREQUEST;

// The value types of a property tag's low word.
#define CEVT_I4 3
#define CEVT_LPWSTR 31
#define CEVT_FILETIME 64

#define TypeFromPropID(tag) LOWORD(tag)

// CeOpenDatabaseEx2
#define CEDB_AUTOINCREMENT 0x00000001
#define CEDB_SORT_DESCENDING 0x00000001
#define SORTORDERSPECEX_VERSION 1
#define CEDB_MAXSORTPROP 3
// CeReadRecordPropsEx
#define CEDB_ALLOWREALLOC 0x00000001

struct SORTORDERSPECEX {
    WORD wVersion;
    WORD wNumProps;
    WORD wKeyFlags;
    WORD wReserved;
    CEPROPID rgPropID[CEDB_MAXSORTPROP];
    DWORD rgdwFlags[CEDB_MAXSORTPROP];
};

union CEVALUNION {
    LONG lVal;
    ULONG ulVal;
    FILETIME filetime;
    LPWSTR lpwstr;
};

struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
};

// The call log's database and the properties of its records: the start
// (FILETIME, UTC), the flags (bit 0 outgoing, bit 1 connected: a missed call
// has neither), the number, the name and the number's label.
inline constexpr WCHAR kCallLogVolume[] = u"pim.vol";
inline constexpr WCHAR kCallLogDatabase[] = u"clog.db";
inline constexpr CEPROPID kCallLogStart = 0x20040;
inline constexpr CEPROPID kCallLogFlags = 0x40003;
inline constexpr CEPROPID kCallLogNumber = 0x6001F;
inline constexpr CEPROPID kCallLogName = 0x7001F;
inline constexpr CEPROPID kCallLogLabel = 0xA001F;

// Mounts an existing volume (flags OPEN_EXISTING); FALSE with
// ERROR_FILE_NOT_FOUND for a volume the device does not have.
BOOL CeMountDBVolEx(PCEGUID guid, LPCWSTR volume, CEVOLUMEOPTIONS* options, DWORD flags);
// The database of the volume, its records in the order of the sort's first
// property; INVALID_HANDLE_VALUE and the last error on failure.
HANDLE CeOpenDatabaseEx2(PCEGUID guid, PCEOID oid, LPCWSTR name, SORTORDERSPECEX* sort, DWORD flags,
                         CENOTIFYREQUEST* notify);
// The next record: *propertyCount CEPROPVAL at the start of *buffer, their
// texts behind them. With CEDB_ALLOWREALLOC a null or small buffer is grown
// (LocalFree frees it) and *bufferBytes updated; without it a small buffer
// fails with ERROR_INSUFFICIENT_BUFFER. Only propertyIds == nullptr (all
// properties) and heap == nullptr are supported. 0 with ERROR_NO_MORE_ITEMS
// after the last record.
CEOID CeReadRecordPropsEx(HANDLE database, DWORD flags, WORD* propertyCount, CEPROPID* propertyIds, LPBYTE* buffer,
                          LPDWORD bufferBytes, HANDLE heap);

// CloseHandle asks this first.
bool CloseDatabaseHandle(HANDLE handle);
