// The emergency number check over the shell's list.
#include "foundation/emergency.h"

#include "platform/system.h"
#include "platform/text.h"

namespace {

constexpr UINT kListLength = 1024;

// The length test comes first because _wcsnicmp compares just the first length characters; without
// it the entry "1123" would match the number "112".
bool SameNumber(LPCWSTR entry, LPCWSTR number, size_t length)
{
    return wcslen(entry) == length && _wcsnicmp(entry, number, length) == 0;
}

}  // namespace

bool IsEmergencyNumber(LPCWSTR number, LogFile* log)
{
    if (number == nullptr || number[0] == 0) return false;
    const size_t length = wcslen(number);
    bool match = false;
    WCHAR list[kListLength];
    if (SUCCEEDED(SHGetEmergencyCallList(list, kListLength))) {
        // A list that fills the buffer without its empty entry ends there.
        list[kListLength - 1] = 0;
        // Two zeros are needed: one ends a cut-off last entry, the next is the empty entry that
        // stops the loop.
        list[kListLength - 2] = 0;
        // The walk goes on after a match so that the log receives the whole list.
        for (LPCWSTR entry = list; entry[0] != 0 && entry < list + kListLength - 1; entry += wcslen(entry) + 1) {
            if (log != nullptr) log->Printf(u"EC list %s", entry);
            if (SameNumber(entry, number, length)) match = true;
        }
    } else {
        match = SameNumber(u"112", number, length) || SameNumber(u"911", number, length);
    }
    if (log != nullptr) log->Printf(u"Validate EC %d", match ? 1 : 0);
    return match;
}
