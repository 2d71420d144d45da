// Memory status and the emergency number list, from the device profile.
#include "platform/system.h"
#include "platform/runtime.h"

#include <cstring>

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    // A null status is ignored, as the call has no way to report an error.
    if (status == nullptr) return;
    const proto::Hello::Reply& hello = rt::Context().hello;
    std::memset(status, 0, sizeof *status);
    status->dwLength = sizeof *status;
    status->dwTotalPhys = hello.memoryTotal;
    status->dwAvailPhys = hello.memoryAvailable;
    // Percent in use: with 64 MB in all and 16 MB available, 100 - 25 = 75. The 100ull makes the
    // product 64 bits wide so that it cannot overflow, and a total of 0 gives 0 instead of a
    // division by zero.
    status->dwMemoryLoad =
        hello.memoryTotal == 0 ? 0 : 100 - static_cast<DWORD>(100ull * hello.memoryAvailable / hello.memoryTotal);
    status->dwTotalVirtual = 32u << 20;  // the phone's process slot
    status->dwAvailVirtual = 16u << 20;
}

HRESULT SHGetEmergencyCallList(LPWSTR buffer, UINT length)
{
    if (buffer == nullptr) return E_INVALIDARG;
    UINT at = 0;
    for (const std::u16string& number : rt::Context().hello.emergencyNumbers) {
        // The 2 covers this entry's terminator and the final empty entry. "112" and "911" need 4 +
        // 4 + 1 = 9 characters.
        if (at + number.size() + 2 > length) return E_FAIL;
        std::copy(number.begin(), number.end(), buffer + at);
        at += static_cast<UINT>(number.size());
        buffer[at++] = 0;
    }
    if (at + 1 > length) return E_FAIL;
    buffer[at] = 0;
    return S_OK;
}
