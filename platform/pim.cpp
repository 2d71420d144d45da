// The contact store's client calls: the lookup and the picture are requests
// to the device, which keeps the contacts in device.db.
#include "platform/pim.h"

#include "platform/error.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cstring>
#include <new>

// Makes the application object, finds a contact by phone number, and reads that contact's name and
// picture. The search needs a logged-on application and copies the id and name into a new IItem,
// so GetName answers locally while OpenProperty asks the device again with the stored id.
// Application and item both start with one reference, which belongs to the caller and goes back
// through Release.
HRESULT IItem::OpenProperty(CEPROPID property, DWORD, IStream** stream)
{
    if (stream == nullptr) return E_INVALIDARG;
    *stream = nullptr;
    if (property != PIMPR_PICTURE) return E_INVALIDARG;
    proto::PimReadPicture request;
    request.contactId = contactId;
    proto::PimReadPicture::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) return E_FAIL;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, reply.picture.size());
    if (block == nullptr) return E_OUTOFMEMORY;
    if (!reply.picture.empty()) std::memcpy(GlobalLock(block), reply.picture.data(), reply.picture.size());
    GlobalUnlock(block);
    // TRUE hands the block to the stream, which frees it when it is released itself. Only when no
    // stream was made is the block still owned here.
    const HRESULT result = CreateStreamOnHGlobal(block, TRUE, stream);
    if (FAILED(result)) GlobalFree(block);
    return result;
}

// size counts characters including the ending zero: "Anna" with a size of 3 copies min(4, 2) = 2
// characters and gives "An", still with S_OK.
HRESULT IItem::GetName(LPWSTR text, size_t size)
{
    if (text == nullptr || size == 0) return E_INVALIDARG;
    const size_t n = std::min(name.size(), size - 1);
    std::copy_n(name.begin(), n, text);
    text[n] = 0;
    return S_OK;
}

ULONG IItem::AddRef() { return ++references; }

ULONG IItem::Release()
{
    // The count is kept in a local because the object may be gone by the return.
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
}

HRESULT CreatePOutlookApp(IPOutlookApp** application)
{
    if (application == nullptr) return E_INVALIDARG;
    *application = new (std::nothrow) IPOutlookApp;
    return *application != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT IPOutlookApp::Logon(HWND window)
{
    loggedOn = true;
    owner = window;
    return S_OK;
}

HRESULT IPOutlookApp::Logoff()
{
    if (!loggedOn) return E_FAIL;
    loggedOn = false;
    return S_OK;
}

ULONG IPOutlookApp::AddRef() { return ++references; }

ULONG IPOutlookApp::Release()
{
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
}

HRESULT FindMatchingContact(IPOutlookApp* application, LPCWSTR text, DWORD flags, IItem** item)
{
    if (item == nullptr) return E_INVALIDARG;
    *item = nullptr;
    if (application == nullptr || text == nullptr || !(flags & FMCF_FINDPHONE)) return E_INVALIDARG;
    if (!application->loggedOn) return E_ACCESSDENIED;
    proto::PimFindContact request;
    request.number = text;
    proto::PimFindContact::Reply reply;
    // Contact id 0 in a reply without an error means that no contact matched.
    if (!rt::Call(request, reply) || reply.error != 0 || reply.contactId == 0) return E_FAIL;
    auto* found = new (std::nothrow) IItem;
    if (found == nullptr) return E_OUTOFMEMORY;
    found->contactId = reply.contactId;
    found->name = reply.name;
    *item = found;
    return S_OK;
}
