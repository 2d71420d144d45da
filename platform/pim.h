// The personal information store's contacts, as far as programs read them
// here: the application object with its logon, the search for the contact
// that a phone number belongs to, and a contact's picture read as a stream.
// The contacts themselves live in the device (device.db).
#pragma once

#include "platform/imaging.h"
#include "platform/types.h"

#include <cstdint>
#include <string>

using CEPROPID = DWORD;
#define PIMPR_PICTURE 0x00FF0064u
// FindMatchingContact: look the text up as a phone number.
#define FMCF_FINDPHONE 0x00000001u
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005u))

// One contact of the store.
struct IItem {
    // The property as a stream; only the picture is read this way. Fails
    // when the contact has no picture.
    HRESULT OpenProperty(CEPROPID property, DWORD access, IStream** stream);
    // The contact's name, cut to the buffer; fails when the buffer is empty.
    HRESULT GetName(LPWSTR name, size_t size);
    ULONG AddRef();
    ULONG Release();

    uint64_t contactId = 0;
    std::u16string name;
    ULONG references = 1;
};

// The application object (made by the platform's class factory on the
// phone); the store is used between Logon and Logoff.
struct IPOutlookApp {
    HRESULT Logon(HWND window);
    HRESULT Logoff();
    ULONG AddRef();
    ULONG Release();

    bool loggedOn = false;
    // The window the store posts folder changes to.
    HWND owner = nullptr;
    ULONG references = 1;
};

HRESULT CreatePOutlookApp(IPOutlookApp** application);

// The contact whose phone number matches (with FMCF_FINDPHONE). A number
// matches when its digits equal the contact's, or when both have at least
// seven digits and their last seven agree. Fails (item null) when nothing
// matches or the application is not logged on.
HRESULT FindMatchingContact(IPOutlookApp* application, LPCWSTR text, DWORD flags, IItem** item);
