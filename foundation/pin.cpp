// The PIN record: PBKDF2-HMAC-SHA256 over the digits with a random salt.
#include "foundation/pin.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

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
    BYTE* salt = record + 1;
    if (RAND_bytes(salt, PinSaltLength) != 1) return false;
    BYTE hash[PinHashLength];
    if (!HashDigits(digits, salt, hash)) return false;
    record[0] = PinRecordVersion;
    for (DWORD i = 0; i < PinHashLength; ++i) record[1 + PinSaltLength + i] = hash[i];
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
