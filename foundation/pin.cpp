// The PIN record: PBKDF2-HMAC-SHA256 over the digits with a random salt.
#include "foundation/pin.h"

#include "foundation/messages.h"
#include "platform/error.h"
#include "platform/registry.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// Turns a PIN into a salted hash record, checks digits against such a record and reads the PIN
// switch. Making and checking share this hash function: the check takes the salt out of the
// record, so the same digits give the same hash again. The record passes through the caller's
// buffers; only the switch functions read the registry.
bool HashDigits(const char* digits, const BYTE* salt, BYTE (&hash)[PinHashLength])
{
    return PKCS5_PBKDF2_HMAC(digits, PinDigitCount, salt, PinSaltLength, PinHashIterations, EVP_sha256(), PinHashLength,
                             hash) == 1;
}

}  // namespace

bool IsPinDigits(const char* digits, size_t length)
{
    if (digits == nullptr || length != PinDigitCount) return false;
    for (size_t i = 0; i < length; ++i)
        if (digits[i] < '0' || digits[i] > '9') return false;
    return true;
}

bool MakePinRecord(const char* digits, size_t length, BYTE (&record)[PinRecordLength])
{
    if (!IsPinDigits(digits, length)) return false;
    // The salt fills bytes 1 to 16 and the hash bytes 17 to 48, behind the version byte. On a
    // false return the buffer may already hold a new salt, so it must not be stored.
    BYTE* salt = record + 1;
    if (RAND_bytes(salt, PinSaltLength) != 1) return false;
    BYTE hash[PinHashLength];
    if (!HashDigits(digits, salt, hash)) return false;
    record[0] = PinRecordVersion;
    for (DWORD i = 0; i < PinHashLength; ++i) record[1 + PinSaltLength + i] = hash[i];
    // A plain clearing of a buffer about to go out of use may be optimised away; this one is not.
    OPENSSL_cleanse(hash, sizeof hash);
    return true;
}

bool IsPinRecord(const BYTE* value, DWORD size)
{
    return value != nullptr && size == PinRecordLength && value[0] == PinRecordVersion;
}

bool CheckPinRecord(const char* digits, size_t length, const BYTE* record, DWORD size)
{
    if (!IsPinDigits(digits, length) || !IsPinRecord(record, size)) return false;
    BYTE hash[PinHashLength];
    if (!HashDigits(digits, record + 1, hash)) return false;
    bool same = CRYPTO_memcmp(hash, record + 1 + PinSaltLength, PinHashLength) == 0;
    OPENSSL_cleanse(hash, sizeof hash);
    return same;
}

bool HasPinValue(HKEY suiteKey)
{
    // Without a data buffer the query only tells whether the value exists.
    const LONG result = RegQueryValueEx(suiteKey, kSavedPasswordValue, nullptr, nullptr, nullptr, nullptr);
    return result == ERROR_SUCCESS || result == ERROR_MORE_DATA;
}

bool ReadPinSwitch(HKEY suiteKey)
{
    // One byte more than a valid switch: a two-byte value reads with size 2 and a longer one
    // fails, so both fall through to HasPinValue.
    BYTE value[2] = {};
    DWORD type = 0, size = sizeof value;
    if (RegQueryValueEx(suiteKey, kPinSwitchValue, nullptr, &type, value, &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size == 1)
        return value[0] != 0;
    return HasPinValue(suiteKey);
}

bool IsPinLockOn()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    const bool on = ReadPinSwitch(key);
    RegCloseKey(key);
    return on;
}
