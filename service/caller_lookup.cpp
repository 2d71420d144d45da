// The SIM phonebook cache and the caller name lookup.
#include "service/caller_lookup.h"

#include "foundation/messages.h"
#include "platform/pim.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "service/calendar_export.h"
#include "service/service_log.h"
#include "service/service_state.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Finds a name for a phone number, asking the contacts first and the cached SIM phonebook second.
// The cache lives in service.sim; BuildSimPhonebookCache fills it, and SimCallback rebuilds it
// when an entry is stored or deleted. The SIM handle stays open between rebuilds, which keeps the
// notifications coming until ReleaseSimHandle.
constexpr size_t kMatchDigits = 7;

SimPhonebook& sim() { return service.sim; }

void SimCallback(DWORD code, const void*, DWORD, DWORD)
{
    if (code != SIM_NOTIFY_PBE_STORED && code != SIM_NOTIFY_PBE_DELETED) return;
    // Emptied first because the rebuild can return early, which would otherwise leave outdated
    // entries in use.
    sim().count = 0;
    BuildSimPhonebookCache();
}

void CopyCut(WCHAR* out, const WCHAR* text)
{
    // Cuts at 29 characters, leaving the last place for the terminator.
    size_t n = std::min(std::char_traits<char16_t>::length(text), kSimTextLength - 1);
    std::copy_n(text, n, out);
    out[n] = 0;
}

std::u16string Digits(LPCWSTR number)
{
    std::u16string digits;
    // Drops signs, spaces and dashes: "+49 30-12" becomes "493012".
    for (; *number != 0; ++number)
        if (*number >= u'0' && *number <= u'9') digits += *number;
    return digits;
}

void WriteName(LPCWSTR name) { RegistrySetString(HKEY_CURRENT_USER, suite::kSuiteKey, u"IncomingName", name); }

}  // namespace

bool NumbersMatch(LPCWSTR a, LPCWSTR b)
{
    const std::u16string x = Digits(a), y = Digits(b);
    // Without this, two numbers that contain no digits would compare equal below.
    if (x.empty() || y.empty()) return false;
    if (x == y) return true;
    // "0301234567" and "+49301234567" match through their shared "1234567"; a number of six digits
    // or fewer has to be identical.
    return x.size() >= kMatchDigits && y.size() >= kMatchDigits &&
           x.compare(x.size() - kMatchDigits, kMatchDigits, y, y.size() - kMatchDigits, kMatchDigits) == 0;
}

void BuildSimPhonebookCache()
{
    SimPhonebook& s = sim();
    // Initializes once; later rebuilds reuse the handle.
    if (s.handle == 0 && FAILED(SimInitialize(SIM_INIT_SIMCARDNOTIFICATIONS, SimCallback, 0, &s.handle))) {
        s.handle = 0;
        return;
    }
    DWORD used = 0, total = 0;
    if (FAILED(SimGetPhonebookStatus(s.handle, SIM_PBSTORAGE_SIM, &used, &total))) return;
    used = std::min<DWORD>(used, kSimCacheEntries);
    s.count = 0;
    // SIM positions start at 1, cache slots at 0. A failed read ends the loop and keeps the
    // entries already copied.
    for (DWORD index = 1; index <= used; ++index) {
        SIMPHONEBOOKENTRY entry{};
        entry.cbSize = sizeof entry;
        if (FAILED(SimReadPhonebookEntry(s.handle, SIM_PBSTORAGE_SIM, index, &entry))) break;
        CopyCut(s.entries[s.count].name, entry.lpszText);
        CopyCut(s.entries[s.count].number, entry.lpszAddress);
        ++s.count;
    }
    DebugLog(u"SIM entries %d", s.count);
}

void ReleaseSimHandle()
{
    if (sim().handle != 0) SimDeinitialize(sim().handle);
    sim().handle = 0;
    sim().count = 0;
}

void LookUpCaller(HWND window, LPCWSTR number)
{
    if (FAILED(PimLogon(window)) || service.pimApp == nullptr) return;
    IItem* contact = nullptr;
    if (SUCCEEDED(FindMatchingContact(service.pimApp, number, FMCF_FINDPHONE, &contact)) && contact != nullptr) {
        WCHAR name[kSimTextLength * 4] = {};
        // A contact whose name cannot be read falls through to the SIM entries.
        bool named = SUCCEEDED(contact->GetName(name, std::size(name)));
        contact->Release();
        if (named) {
            WriteName(name);
            return;
        }
    }
    // Empty SIM numbers match nobody; a number matches as the contacts do.
    const SimPhonebook& s = sim();
    for (DWORD i = 0; i < s.count; ++i) {
        if (!NumbersMatch(s.entries[i].number, number)) continue;
        WriteName(s.entries[i].name);
        return;
    }
}
