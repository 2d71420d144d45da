// The emergency number test over the shell's list.
#include "foundation/emergency_numbers.h"
#include "platform/system.h"
#include "platform/text.h"

namespace {

constexpr UINT kListLength = 512;
// The literal's own terminator follows the final \0 and serves as the empty entry that ends the
// list.
constexpr const WCHAR kFallbackList[] = u"112\0" u"911\0";

}  // namespace

bool IsEmergencyNumber(LPCWSTR number)
{
    if (number == nullptr || number[0] == 0) return false;
    WCHAR list[kListLength];
    const WCHAR* entries = list;
    if (FAILED(SHGetEmergencyCallList(list, kListLength))) entries = kFallbackList;
    // Each step skips an entry and its NUL; the whole text must match, case included.
    for (const WCHAR* entry = entries; *entry != 0; entry += wcslen(entry) + 1)
        if (wcscmp(entry, number) == 0) return true;
    return false;
}
