// The shell notification calls: each is one request to the device, which
// keeps the store and writes it into the registry.
#include "platform/notification.h"

#include "platform/error.h"
#include "platform/runtime.h"
#include "platform/text.h"

#include <cstring>

namespace {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::u16string ClassText(const CLSID& clsid)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text = u"{";
    // Writes exactly count digits, highest first, and keeps leading zeros: 0x1A with a count of 4
    // is shifted by 12, 8, 4 and 0 and gives 001A.
    auto hex = [&](uint64_t value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4) text += digits[(value >> shift) & 15];
    };
    hex(clsid.Data1, 8);
    text += u'-';
    hex(clsid.Data2, 4);
    text += u'-';
    hex(clsid.Data3, 4);
    text += u'-';
    // These bytes go out in array order, and the dash before the third splits them into groups of
    // four and twelve digits.
    for (int i = 0; i < 8; ++i) {
        if (i == 2) text += u'-';
        hex(clsid.Data4[i], 2);
    }
    return text + u"}";
}

// A text of the caller, refused when it is longer than the store keeps.
bool TakeText(LPCWSTR text, size_t limit, std::u16string& out)
{
    out.clear();
    if (text == nullptr) return true;
    size_t length = 0;
    while (text[length] != 0) {
        // Stops at the first character past the limit, so an overlong text is not read to its end.
        // With a limit of 256, a text of 256 characters passes and the 257th refuses it.
        if (++length > limit) return false;
    }
    out.assign(text, length);
    return true;
}

// On a refusal the content may be partly filled; the callers then return without sending it.
bool TakeContent(const SHNOTIFICATIONDATA& data, proto::NotificationContent& content)
{
    content.flags = data.grfFlags;
    return TakeText(data.pszTitle, kNotificationTitleLength, content.title) &&
           TakeText(data.pszHTML, kNotificationTextLength, content.text);
}

// The error counts only when the call went through. An error of 0 becomes S_OK.
HRESULT ResultOf(bool reached, uint32_t error)
{
    if (!reached) return E_FAIL;
    return HRESULT_FROM_WIN32(error);
}

// Allocates one character more for the terminator, so even an empty text yields a real block and
// null means only that memory ran out.
LPWSTR LocalCopy(const std::u16string& text)
{
    auto* copy = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
    copy[text.size()] = 0;
    return copy;
}

}  // namespace

HRESULT SHNotificationAdd(SHNOTIFICATIONDATA* data)
{
    if (data == nullptr) return E_INVALIDARG;
    proto::NotifyAdd request;
    request.clsid = ClassText(data->clsid);
    request.id = data->dwID;
    if (!TakeContent(*data, request.content)) return E_INVALIDARG;
    proto::NotifyAdd::Reply reply;
    bool reached = rt::Call(request, reply);
    return ResultOf(reached, reply.error);
}

HRESULT SHNotificationUpdate(DWORD updateMask, SHNOTIFICATIONDATA* data)
{
    if (data == nullptr) return E_INVALIDARG;
    proto::NotifyUpdate request;
    request.clsid = ClassText(data->clsid);
    request.id = data->dwID;
    // The flags are sent whether or not the mask names them; the mask travels along to tell them
    // apart.
    request.mask = updateMask;
    // Only the texts the mask names are the caller's to give.
    SHNOTIFICATIONDATA named = *data;
    // Clearing the pointers in a copy keeps the caller's structure intact. A text outside the mask
    // is then never read, so its length or a stale pointer cannot fail the update.
    if (!(updateMask & SHNUM_TITLE)) named.pszTitle = nullptr;
    if (!(updateMask & SHNUM_HTML)) named.pszHTML = nullptr;
    if (!TakeContent(named, request.content)) return E_INVALIDARG;
    proto::NotifyUpdate::Reply reply;
    bool reached = rt::Call(request, reply);
    return ResultOf(reached, reply.error);
}

HRESULT SHNotificationRemove(const CLSID* clsid, DWORD id)
{
    if (clsid == nullptr) return E_INVALIDARG;
    proto::NotifyRemove request;
    request.clsid = ClassText(*clsid);
    request.id = id;
    proto::NotifyRemove::Reply reply;
    bool reached = rt::Call(request, reply);
    return ResultOf(reached, reply.error);
}

HRESULT SHNotificationGetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data)
{
    if (clsid == nullptr || data == nullptr) return E_INVALIDARG;
    proto::NotifyGetData request;
    request.clsid = ClassText(*clsid);
    request.id = id;
    proto::NotifyGetData::Reply reply;
    bool reached = rt::Call(request, reply);
    HRESULT result = ResultOf(reached, reply.error);
    if (FAILED(result)) return result;
    // Both copies are made before data is written, so a failure leaves the caller's structure as
    // it was.
    LPWSTR title = LocalCopy(reply.content.title);
    LPWSTR text = LocalCopy(reply.content.text);
    // One of the two may have succeeded, so both are released.
    if (title == nullptr || text == nullptr) {
        LocalFree(title);
        LocalFree(text);
        return E_OUTOFMEMORY;
    }
    data->cbStruct = sizeof(SHNOTIFICATIONDATA);
    data->dwID = id;
    data->clsid = *clsid;
    data->grfFlags = reply.content.flags;
    data->pszTitle = title;
    data->pszHTML = text;
    return S_OK;
}
