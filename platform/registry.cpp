// Registry calls: requests to the device, which keeps the keys and values
// for every program and stores them durably.
#include "platform/registry.h"
#include "platform/error.h"
#include "platform/runtime.h"

#include <cstring>

namespace {

// Carries registry calls to the device as requests and copies the replies into the caller's
// pointers; no key or value is cached here. The Reg calls return Win32 codes: a fixed one when
// rt::Call fails, otherwise the error in the reply. The Registry helpers for numbers and strings
// open or create a key, use it and close it through those calls, and turn the code into an
// HRESULT. The notification helpers send their own requests. Handles are 32-bit numbers from the
// device, carried in pointer types.
uint32_t KeyValue(HKEY key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }
// Widened through uintptr_t, so the upper half of a 64-bit pointer is zero and KeyValue gets the
// same number back.
HKEY KeyOf(uint32_t value) { return reinterpret_cast<HKEY>(static_cast<uintptr_t>(value)); }

// Shared by RegOpenKeyEx and RegCreateKeyEx, which differ in the create flag and the disposition.
// The caller's result and disposition are written only on success.
LONG Open(HKEY key, LPCWSTR subKey, bool create, PHKEY result, LPDWORD disposition)
{
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    proto::RegOpenKey request;
    request.root = KeyValue(key);
    if (subKey != nullptr) request.subKey = subKey;
    request.create = create;
    proto::RegOpenKey::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTOPEN;
    if (reply.error != 0) return static_cast<LONG>(reply.error);
    *result = KeyOf(reply.key);
    if (disposition != nullptr) *disposition = reply.disposition;
    return ERROR_SUCCESS;
}

// Writes each character low byte first and ends with a two-byte terminator: "AB" becomes 41 00 42
// 00 00 00. The text must not be null, as the loop reads it at once.
std::vector<uint8_t> TextBytes(LPCWSTR text)
{
    std::vector<uint8_t> data;
    for (const WCHAR* p = text; *p != 0; ++p) {
        data.push_back(static_cast<uint8_t>(*p & 0xFF));
        data.push_back(static_cast<uint8_t>(*p >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

}  // namespace

// The options and the access mask are ignored, so KEY_READ from the helpers below restricts
// nothing here.
LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, DWORD, PHKEY result)
{
    return Open(key, subKey, false, result, nullptr);
}

// Class, options, access mask and security attributes are ignored; only the key, the path and the
// two outputs count.
LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, PHKEY result,
                    LPDWORD disposition)
{
    return Open(key, subKey, true, result, disposition);
}

LONG RegCloseKey(HKEY key)
{
    proto::RegCloseKey request;
    request.key = KeyValue(key);
    proto::RegCloseKey::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_INVALID_HANDLE;
    return static_cast<LONG>(reply.error);
}

// With data null this asks only for the type and size, so a caller can size a buffer and call
// again. dataSize holds the buffer's capacity in bytes on entry and the value's size on return.
LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    proto::RegQueryValue request;
    request.key = KeyValue(key);
    if (valueName != nullptr) request.name = valueName;
    request.wantData = data != nullptr;
    request.bufferSize = dataSize != nullptr ? *dataSize : 0;
    proto::RegQueryValue::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTREAD;
    // ERROR_MORE_DATA is let through here so that the type and the size in the reply still reach
    // the caller before the call fails.
    if (reply.error != 0 && reply.error != ERROR_MORE_DATA) return static_cast<LONG>(reply.error);
    if (type != nullptr) *type = reply.type;
    if (dataSize != nullptr) *dataSize = reply.size;
    // A buffer too small is left as it was.
    if (reply.error == ERROR_MORE_DATA) return ERROR_MORE_DATA;
    // An empty value skips the copy, since an empty vector may have a null data pointer, which
    // memcpy must not be given.
    if (data != nullptr && !reply.data.empty()) std::memcpy(data, reply.data.data(), reply.data.size());
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    // Null data with size 0 is allowed and sets a value without content.
    if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
    proto::RegSetValue request;
    request.key = KeyValue(key);
    if (valueName != nullptr) request.name = valueName;
    request.type = type;
    if (data != nullptr) request.data.assign(data, data + dataSize);
    proto::RegSetValue::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTWRITE;
    return static_cast<LONG>(reply.error);
}

LONG RegDeleteValue(HKEY key, LPCWSTR valueName)
{
    proto::RegDeleteValue request;
    request.key = KeyValue(key);
    if (valueName != nullptr) request.name = valueName;
    proto::RegDeleteValue::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTWRITE;
    return static_cast<LONG>(reply.error);
}

LONG RegDeleteKey(HKEY key, LPCWSTR subKey)
{
    proto::RegDeleteKey request;
    request.key = KeyValue(key);
    if (subKey != nullptr) request.subKey = subKey;
    proto::RegDeleteKey::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTWRITE;
    return static_cast<LONG>(reply.error);
}

// nameSize counts characters: the capacity with the terminator on entry, the length without it on
// return. A caller that loops over the index must therefore set it again before each call. The
// class and time outputs are not filled.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR, LPDWORD, FILETIME*)
{
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    proto::RegEnumKey request;
    request.key = KeyValue(key);
    request.index = index;
    proto::RegEnumKey::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTREAD;
    if (reply.error != 0) return static_cast<LONG>(reply.error);
    // The extra 1 is the terminator: a name of 8 characters needs a capacity of 9 and returns 8.
    // When it does not fit, name and nameSize stay as they were.
    if (reply.name.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    std::copy(reply.name.begin(), reply.name.end(), name);
    name[reply.name.size()] = 0;
    *nameSize = static_cast<DWORD>(reply.name.size());
    return ERROR_SUCCESS;
}

// Unlike RegQueryValueEx, this sends no buffer size: the reply brings name and data, and both are
// checked against the caller's buffers here. With data null, dataSize still receives the size.
LONG RegEnumValue(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type, LPBYTE data,
                  LPDWORD dataSize)
{
    if (valueName == nullptr || valueNameSize == nullptr || (data != nullptr && dataSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    proto::RegEnumValue request;
    request.key = KeyValue(key);
    request.index = index;
    proto::RegEnumValue::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTREAD;
    if (reply.error != 0) return static_cast<LONG>(reply.error);
    if (reply.name.size() + 1 > *valueNameSize) return ERROR_MORE_DATA;
    // Checked before anything is written, so the same index can be asked again with the name
    // buffer and its size unchanged. For a 12-byte value and an 8-byte buffer, dataSize becomes
    // 12.
    if (data != nullptr && reply.data.size() > *dataSize) {
        *dataSize = static_cast<DWORD>(reply.data.size());
        return ERROR_MORE_DATA;
    }
    std::copy(reply.name.begin(), reply.name.end(), valueName);
    valueName[reply.name.size()] = 0;
    *valueNameSize = static_cast<DWORD>(reply.name.size());
    if (type != nullptr) *type = reply.type;
    if (data != nullptr && !reply.data.empty()) std::memcpy(data, reply.data.data(), reply.data.size());
    if (dataSize != nullptr) *dataSize = static_cast<DWORD>(reply.data.size());
    return ERROR_SUCCESS;
}

// The unnamed outputs, such as the class and the last write time, are left untouched; any of the
// named ones may be null.
LONG RegQueryInfoKey(HKEY key, LPWSTR, LPDWORD, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD,
                     LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD, FILETIME*)
{
    proto::RegQueryInfoKey request;
    request.key = KeyValue(key);
    proto::RegQueryInfoKey::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTREAD;
    if (reply.error != 0) return static_cast<LONG>(reply.error);
    if (subKeys != nullptr) *subKeys = reply.subKeys;
    if (maxSubKeyLength != nullptr) *maxSubKeyLength = reply.maxSubKeyLength;
    if (values != nullptr) *values = reply.values;
    if (maxValueNameLength != nullptr) *maxValueNameLength = reply.maxValueNameLength;
    if (maxValueLength != nullptr) *maxValueLength = reply.maxValueLength;
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key)
{
    proto::RegFlushKey request;
    request.key = KeyValue(key);
    proto::RegFlushKey::Reply reply;
    if (!rt::Call(request, reply)) return ERROR_CANTWRITE;
    return static_cast<LONG>(reply.error);
}

// The caller's data is written only when the value is a REG_DWORD of exactly four bytes; on
// failure it keeps what it held, so a default set beforehand survives.
HRESULT RegistryGetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD* data)
{
    if (data == nullptr) return E_INVALIDARG;
    HKEY key = nullptr;
    LONG error = RegOpenKeyEx(root, subKey, 0, KEY_READ, &key);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
    // The size starts as the capacity, 4. A longer value fails in the query with ERROR_MORE_DATA,
    // a shorter one at the size check below.
    DWORD type = 0, value = 0, size = sizeof value;
    error = RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // Closed before the error is looked at, so the key is released on both paths.
    RegCloseKey(key);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
    if (type != REG_DWORD || size != sizeof value)
        return HRESULT_FROM_WIN32(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    *data = value;
    return S_OK;
}

// maxLength counts characters with the terminator. A stored text larger than the buffer fails
// rather than being cut: with maxLength 4 the room is 8 bytes, so "abc" with its terminator fits
// and "abcd" with its own, 10 bytes, does not.
HRESULT RegistryGetString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPWSTR data, UINT maxLength)
{
    if (data == nullptr || maxLength == 0) return E_INVALIDARG;
    HKEY key = nullptr;
    LONG error = RegOpenKeyEx(root, subKey, 0, KEY_READ, &key);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
    std::vector<uint8_t> bytes(static_cast<size_t>(maxLength) * 2);
    DWORD type = 0, size = static_cast<DWORD>(bytes.size());
    error = RegQueryValueEx(key, valueName, nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
    // A REG_EXPAND_SZ text is returned as stored, with its variables not expanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return HRESULT_FROM_WIN32(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The stored text may lack its terminator: the result always has one.
    UINT n = 0;
    // The first test keeps one place for the terminator, the second asks for both bytes of a
    // character. With size 5, n stops at 2 and the odd last byte is ignored.
    for (; n + 1 < maxLength && 2 * n + 1 < size; ++n) {
        WCHAR c = static_cast<WCHAR>(bytes[2 * n] | (bytes[2 * n + 1] << 8));
        if (c == 0) break;
        data[n] = c;
    }
    data[n] = 0;
    return S_OK;
}

// Asks for the key with the create flag, so a missing one does not have to be made first.
HRESULT RegistrySetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD data)
{
    HKEY key = nullptr;
    LONG error = RegCreateKeyEx(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
    error = RegSetValueEx(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    // HRESULT_FROM_WIN32 maps ERROR_SUCCESS to S_OK, so success needs no branch of its own.
    return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}

HRESULT RegistrySetString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR data)
{
    if (data == nullptr) return E_INVALIDARG;
    HKEY key = nullptr;
    LONG error = RegCreateKeyEx(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
    std::vector<uint8_t> bytes = TextBytes(data);
    // The size includes the terminator: "AB" is stored as 6 bytes, and an empty text as 2.
    error = RegSetValueEx(key, valueName, 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}

// Registers a window for changes and gives back a handle for RegistryBatchNotification and
// RegistryCloseNotification. notify is written only on success.
HRESULT RegistryNotifyWindow(HKEY root, LPCWSTR subKey, LPCWSTR valueName, HWND window, UINT message, DWORD userData,
                             NOTIFICATIONCONDITION* condition, HREGNOTIFY* notify)
{
    if (notify == nullptr || window == nullptr) return E_INVALIDARG;
    proto::RegNotify request;
    request.root = KeyValue(root);
    if (subKey != nullptr) request.subKey = subKey;
    if (valueName != nullptr) request.valueName = valueName;
    // Tells a null name, meaning any value of the key, apart from an empty one.
    request.anyValue = valueName == nullptr;
    request.hwnd = rt::FromHwnd(window);
    request.message = message;
    request.userData = userData;
    // Without a condition the request keeps its default mask. An unsupported comparison returns
    // before the call, so nothing is registered.
    if (condition != nullptr) {
        // Only "any change" of the masked bits is a condition here.
        if (condition->ctComparisonType != REG_CT_ANYCHANGE) return E_INVALIDARG;
        request.mask = condition->dwMask;
    }
    proto::RegNotify::Reply reply;
    if (!rt::Call(request, reply)) return E_FAIL;
    if (reply.error != 0) return HRESULT_FROM_WIN32(reply.error);
    *notify = reinterpret_cast<HREGNOTIFY>(static_cast<uintptr_t>(reply.handle));
    return S_OK;
}

// Passes the two times, in milliseconds, to the device for a handle from RegistryNotifyWindow; no
// timing is done here.
HRESULT RegistryBatchNotification(HREGNOTIFY notify, DWORD idleMs, DWORD maxMs)
{
    proto::RegBatch request;
    request.handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(notify));
    request.idleMs = idleMs;
    request.maxMs = maxMs;
    proto::RegBatch::Reply reply;
    if (!rt::Call(request, reply)) return E_FAIL;
    return HRESULT_FROM_WIN32(reply.error);
}

HRESULT RegistryCloseNotification(HREGNOTIFY notify)
{
    proto::RegNotifyClose request;
    // Narrows the pointer back to the number that RegistryNotifyWindow widened.
    request.handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(notify));
    proto::RegNotifyClose::Reply reply;
    if (!rt::Call(request, reply)) return E_FAIL;
    return HRESULT_FROM_WIN32(reply.error);
}
