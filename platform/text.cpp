// Wide-character string functions, case mapping and code-page conversions.
#include "platform/text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

#include "platform/error.h"

namespace {

// One run of case pairs. A plain run maps every upper-case letter in
// [first, last] to upper + delta; an alternating run holds pairs side by side,
// the upper-case letter at first, first + 2, ... and its lower case just after.
struct CaseRun {
    char16_t first;
    // In an alternating run this is the last upper-case letter, so its lower-case partner at last
    // + 1 lies outside the range and LowerOf leaves it alone.
    char16_t last;
    // The alternating runs use 1 here, so UpperOf can shift the bounds of either kind of run in
    // the same way. It may be negative: 0x0178 - 121 gives 0x00FF.
    int delta;
    bool alternating;
};

// The ranges must not overlap, nor may the ranges shifted by delta, because both lookups stop at
// the first run that holds the character. A gap leaves characters unmapped: 0x00D7 lies between
// two runs, so neither it nor 0x00F7 changes case.
constexpr CaseRun caseRuns[] = {
    {0x0041, 0x005A, 32, false}, {0x00C0, 0x00D6, 32, false},   {0x00D8, 0x00DE, 32, false},
    {0x0100, 0x012E, 1, true},   {0x0132, 0x0136, 1, true},     {0x0139, 0x0147, 1, true},
    {0x014A, 0x0176, 1, true},   {0x0178, 0x0178, -121, false}, {0x0179, 0x017D, 1, true},
    {0x0370, 0x0372, 1, true},   {0x0376, 0x0376, 1, true},     {0x0386, 0x0386, 38, false},
    {0x0388, 0x038A, 37, false}, {0x038C, 0x038C, 64, false},   {0x038E, 0x038F, 63, false},
    {0x0391, 0x03A1, 32, false}, {0x03A3, 0x03AB, 32, false},   {0x03CF, 0x03CF, 8, false},
    {0x03D8, 0x03EE, 1, true},   {0x03F7, 0x03F7, 1, true},     {0x03FA, 0x03FA, 1, true},
    {0x0400, 0x040F, 80, false}, {0x0410, 0x042F, 32, false},   {0x0460, 0x0480, 1, true},
    {0x048A, 0x04BE, 1, true},   {0x04C0, 0x04C0, 15, false},   {0x04C1, 0x04CD, 1, true},
    {0x04D0, 0x052E, 1, true},
};

// Letters whose case maps one way only (the other side maps elsewhere).
struct OneWayCase {
    char16_t from;
    char16_t to;
};
// 0x0069 already pairs with 0x0049, so this mapping does not come back: LowerOf(0x0130) is 0x0069,
// but UpperOf(0x0069) is 0x0049.
constexpr OneWayCase lowerOnly[] = {{0x0130, 0x0069}};
// Each target already has another lower-case partner in caseRuns. 0x03C2 goes up to 0x03A3, which
// comes down as 0x03C3. Since compares fold with LowerOf alone, _wcsicmp treats 0x03C2 and 0x03C3
// as different.
constexpr OneWayCase upperOnly[] = {{0x00B5, 0x039C}, {0x0131, 0x0049}, {0x017F, 0x0053}, {0x03C2, 0x03A3}};

struct CharRange {
    char16_t first;
    char16_t last;
};
// Wider than the case table: 0x0180 to 0x024F count as letters in iswalpha, yet LowerOf and
// UpperOf return them unchanged. Nothing above 0x052F is a letter here.
constexpr CharRange letterRanges[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA},
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x024F}, {0x0370, 0x0373}, {0x0376, 0x0377},
    {0x037B, 0x037D}, {0x037F, 0x037F}, {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C},
    {0x038E, 0x03A1}, {0x03A3, 0x03F5}, {0x03F7, 0x03FF}, {0x0400, 0x0481}, {0x048A, 0x052F},
};
// Decides what iswspace accepts and, through it, what ParseNumber skips in front of a number.
constexpr CharRange spaceRanges[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// Scans linearly with both bounds inclusive, so a single character is a range that names it twice,
// and the ranges need no sorting.
bool InRanges(WCHAR character, const CharRange* ranges, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (character >= ranges[i].first && character <= ranges[i].last) return true;
    }
    return false;
}

// Looks for a run with the character on its upper-case side, then in lowerOnly, and otherwise
// hands the character back. One unit always gives one unit, so the in-place mappers keep a text's
// length, and zero stays zero.
WCHAR LowerOf(WCHAR character)
{
    for (const CaseRun& run : caseRuns) {
        if (character < run.first || character > run.last) continue;
        // An odd offset is the lower-case half of a pair: 0x0101 is 1 past 0x0100 and stays, while
        // 0x0102 at offset 2 becomes 0x0103.
        if (run.alternating && (character - run.first) % 2 != 0) return character;
        return static_cast<WCHAR>(character + run.delta);
    }
    for (const OneWayCase& entry : lowerOnly) {
        if (character == entry.from) return entry.to;
    }
    return character;
}

WCHAR UpperOf(WCHAR character)
{
    for (const CaseRun& run : caseRuns) {
        // Moves the run to its lower-case side: 0x0041 to 0x005A with delta 32 is searched as
        // 0x0061 to 0x007A.
        int first = run.first + run.delta;
        int last = run.last + run.delta;
        if (character < first || character > last) continue;
        // Offsets count from the first lower-case letter here, so an odd one is an upper-case
        // letter: 0x0102 is 1 past 0x0101 and is returned as it is.
        if (run.alternating && (character - first) % 2 != 0) return character;
        return static_cast<WCHAR>(character - run.delta);
    }
    for (const OneWayCase& entry : upperOnly) {
        if (character == entry.from) return entry.to;
    }
    return character;
}

// Orders by unsigned 16-bit unit and not by code point, so a surrogate pair sorts before 0xE000.
int CompareUnits(WCHAR left, WCHAR right) { return left < right ? -1 : (left > right ? 1 : 0); }

// Stops at the first difference after folding, at a shared terminator or after count units.
// Folding down affects the order too: '_' (0x5F) sorts before 'A', which is compared as 0x61.
int CompareFolded(const WCHAR* left, const WCHAR* right, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        WCHAR a = LowerOf(left[i]);
        WCHAR b = LowerOf(right[i]);
        // Testing a alone for zero is enough, since a terminator on one side only already makes
        // the two differ. This test is what ends the calls that pass SIZE_MAX.
        if (a != b || a == 0) return CompareUnits(a, b);
    }
    return 0;
}

int DigitValue(WCHAR character)
{
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'z') return character - 'a' + 10;
    if (character >= 'A' && character <= 'Z') return character - 'A' + 10;
    // Above the largest base, 36, so it ends the digit loop in ParseNumber whatever the base is.
    return 99;
}

// Reads an optionally signed number in the C library's way. The magnitude
// saturates; overflow tells whether it did.
struct ParsedNumber {
    // Kept without the sign and in 64 bits, so that wcstol and wcstoul can each apply their own
    // 32-bit limit.
    ULONGLONG magnitude = 0;
    bool negative = false;
    bool overflow = false;
};

ParsedNumber ParseNumber(const WCHAR* text, WCHAR** end, int base)
{
    ParsedNumber number;
    const WCHAR* p = text;
    // Set first, so that the returns for a bad base and for missing digits both report that
    // nothing was consumed, even after spaces or a sign.
    if (end != nullptr) *end = const_cast<WCHAR*>(text);
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return number;
    }
    while (iswspace(*p)) ++p;
    if (*p == '+' || *p == '-') {
        number.negative = *p == '-';
        ++p;
    }
    // The prefix counts only when a hex digit follows: for "0xg" the 0 is read as the whole number
    // and end is left at the x. Each test guards the next, so nothing after the terminator is
    // read.
    bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 is not consumed, so a lone "0" still counts as a digit. "017" in base 0
        // gives 15.
        base = p[0] == '0' ? 8 : 10;
    }
    const WCHAR* digits = p;
    // Comparing with this quotient first keeps magnitude * base from wrapping in the test below.
    // In base 10, a magnitude of 1844674407370955161 can still take a digit up to 5.
    const ULONGLONG limit = ULLONG_MAX / static_cast<ULONGLONG>(base);
    for (int value; (value = DigitValue(*p)) < base; ++p) {
        if (number.magnitude > limit || number.magnitude * base > ULLONG_MAX - value) {
            number.overflow = true;
            // The saturated value exceeds limit in every accepted base, so later digits land here
            // again while the loop still moves p past the whole number.
            number.magnitude = ULLONG_MAX;
        } else {
            number.magnitude = number.magnitude * base + value;
        }
    }
    // Returns a fresh value, so a sign with no digits after it is not reported as negative.
    if (p == digits) return ParsedNumber{};
    if (end != nullptr) *end = const_cast<WCHAR*>(p);
    return number;
}

// Indexed by byte - 0x80. The entries are distinct, so the reverse search in AnsiCharFromWide
// leads back to the same byte. Some, such as 0x0081 at index 1, equal the byte itself.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Expects a value up to 0x10FFFF that is no surrogate, which the checks in DecodeUtf8 ensure.
// 0x1F600 becomes 0xF600 after the subtraction, and its two 10-bit halves 0x3D and 0x200 give D83D
// DE00.
void AppendCodePoint(std::u16string& out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
    } else {
        codePoint -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    }
}

// The lead byte carries the top bits and the sequence length, and each further byte carries six
// bits. 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Decodes UTF-8; each maximal invalid part becomes one U+FFFD.
std::u16string DecodeUtf8(std::string_view text)
{
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes: four
    // bytes give at most two units.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        int following;
        // After some leads the second byte has a narrower range. The raised low bound for 0xE0 and
        // 0xF0 refuses overlong forms, 0x9F after 0xED keeps out surrogates, and 0x8F after 0xF4
        // keeps out values above 0x10FFFF.
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            if (lead == 0xE0) secondLow = 0xA0;
            if (lead == 0xED) secondHigh = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            if (lead == 0xF0) secondLow = 0x90;
            if (lead == 0xF4) secondHigh = 0x8F;
        } else {
            // Continuation bytes, 0xC0, 0xC1 and values from 0xF5 up cannot start a sequence, so
            // each one is replaced on its own.
            out.push_back(0xFFFD);
            continue;
        }
        // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes.
        char32_t codePoint = lead & (0x3F >> following);
        bool complete = true;
        for (int k = 0; k < following; ++k) {
            unsigned char low = k == 0 ? secondLow : 0x80;
            unsigned char high = k == 0 ? secondHigh : 0xBF;
            if (i >= text.size() || static_cast<unsigned char>(text[i]) < low ||
                static_cast<unsigned char>(text[i]) > high) {
                // The offending byte is not consumed and is read again as a lead, so E2 82 41
                // gives U+FFFD and then 'A'.
                complete = false;
                break;
            }
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
        }
        AppendCodePoint(out, complete ? codePoint : 0xFFFD);
    }
    return out;
}

// Works by the length of the view, so zeros inside the text are encoded like other units. A high
// surrogate at the very end has no partner and takes the U+FFFD branch.
std::string EncodeUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// Copies a finished conversion out in the platform's size-query convention.
template <class Unit>
int DeliverConversion(const std::basic_string<Unit>& result, Unit* destination, int destinationSize)
{
    if (result.size() > static_cast<size_t>(INT_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int needed = static_cast<int>(result.size());
    // Answered before the destination is touched, so it may be null here. Sizes count units of the
    // target type, not bytes.
    if (destinationSize == 0) return needed;
    // A buffer that is too small gets nothing written. Both callers refuse an empty source, so a
    // returned 0 means failure.
    if (destinationSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(destination, result.data(), result.size() * sizeof(Unit));
    return needed;
}

}  // namespace

size_t wcslen(const WCHAR* text)
{
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

WCHAR* wcscpy(WCHAR* destination, const WCHAR* source)
{
    size_t i = 0;
    // Copies before testing, so the terminator is carried over as well.
    do {
        destination[i] = source[i];
    } while (source[i++] != 0);
    return destination;
}

WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count)
{
    size_t i = 0;
    for (; i < count && source[i] != 0; ++i) destination[i] = source[i];
    // Pads with zeros up to count. When the source has count or more characters this loop does
    // nothing and the result has no terminator.
    for (; i < count; ++i) destination[i] = 0;
    return destination;
}

WCHAR* wcscat(WCHAR* destination, const WCHAR* source)
{
    wcscpy(destination + wcslen(destination), source);
    return destination;
}

WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count)
{
    WCHAR* end = destination + wcslen(destination);
    size_t i = 0;
    for (; i < count && source[i] != 0; ++i) end[i] = source[i];
    // Comes after up to count characters, so the buffer needs room for count + 1 beyond the old
    // text.
    end[i] = 0;
    return destination;
}

int wcscmp(const WCHAR* left, const WCHAR* right) { return wcsncmp(left, right, SIZE_MAX); }

int wcsncmp(const WCHAR* left, const WCHAR* right, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (left[i] != right[i] || left[i] == 0) return CompareUnits(left[i], right[i]);
    }
    return 0;
}

int _wcsicmp(const WCHAR* left, const WCHAR* right) { return CompareFolded(left, right, SIZE_MAX); }
int _wcsnicmp(const WCHAR* left, const WCHAR* right, size_t count) { return CompareFolded(left, right, count); }

const WCHAR* wcschr(const WCHAR* text, WCHAR character)
{
    for (;; ++text) {
        // Tested before the terminator check, so a search for 0 returns the terminator's position
        // instead of null.
        if (*text == character) return text;
        if (*text == 0) return nullptr;
    }
}
WCHAR* wcschr(WCHAR* text, WCHAR character)
{
    // The cast to const selects the other overload; without it this function would call itself.
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(text), character));
}

const WCHAR* wcsrchr(const WCHAR* text, WCHAR character)
{
    const WCHAR* found = nullptr;
    for (;; ++text) {
        if (*text == character) found = text;
        if (*text == 0) return found;
    }
}
WCHAR* wcsrchr(WCHAR* text, WCHAR character)
{
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(text), character));
}

const WCHAR* wcsstr(const WCHAR* text, const WCHAR* part)
{
    size_t partLength = wcslen(part);
    // The second condition lets an empty part match at once, even in an empty text.
    for (; *text != 0 || partLength == 0; ++text) {
        // The compare ends at the terminator of text, so a part longer than the remaining text
        // does not read beyond it.
        if (wcsncmp(text, part, partLength) == 0) return text;
    }
    return nullptr;
}
WCHAR* wcsstr(WCHAR* text, const WCHAR* part)
{
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(text), part));
}

WCHAR* _wcslwr(WCHAR* text)
{
    for (WCHAR* p = text; *p != 0; ++p) *p = LowerOf(*p);
    return text;
}

WCHAR* _wcsupr(WCHAR* text)
{
    for (WCHAR* p = text; *p != 0; ++p) *p = UpperOf(*p);
    return text;
}

LONG wcstol(const WCHAR* text, WCHAR** end, int base)
{
    ParsedNumber number = ParseNumber(text, end, base);
    // The negative side reaches one further: "-2147483648" is accepted, while "2147483648" clamps
    // to 2147483647.
    const ULONGLONG limit = number.negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (number.overflow || number.magnitude > limit) {
        errno = ERANGE;
        return number.negative ? INT32_MIN : INT32_MAX;
    }
    // Negated in 64 bits because 2147483648 does not fit a LONG until it has its sign.
    return number.negative ? static_cast<LONG>(-static_cast<LONGLONG>(number.magnitude))
                           : static_cast<LONG>(number.magnitude);
}

ULONG wcstoul(const WCHAR* text, WCHAR** end, int base)
{
    ParsedNumber number = ParseNumber(text, end, base);
    if (number.overflow || number.magnitude > 0xFFFFFFFFull) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    auto value = static_cast<ULONG>(number.magnitude);
    // A minus sign wraps modulo 2^32 once the magnitude has passed the check: "-1" gives
    // 0xFFFFFFFF and leaves errno alone.
    return number.negative ? static_cast<ULONG>(0u - value) : value;
}

int _wtoi(const WCHAR* text) { return wcstol(text, nullptr, 10); }
LONG _wtol(const WCHAR* text) { return wcstol(text, nullptr, 10); }

WCHAR towlower(WCHAR character) { return LowerOf(character); }
WCHAR towupper(WCHAR character) { return UpperOf(character); }
int iswspace(WCHAR character) { return InRanges(character, spaceRanges, std::size(spaceRanges)); }
int iswdigit(WCHAR character) { return character >= '0' && character <= '9'; }
int iswalpha(WCHAR character) { return InRanges(character, letterRanges, std::size(letterRanges)); }

int lstrlen(LPCWSTR text) { return text == nullptr ? 0 : static_cast<int>(wcslen(text)); }

LPWSTR lstrcpy(LPWSTR destination, LPCWSTR source)
{
    if (destination == nullptr || source == nullptr) return nullptr;
    return wcscpy(destination, source);
}

LPWSTR lstrcpyn(LPWSTR destination, LPCWSTR source, int maxLength)
{
    if (destination == nullptr || source == nullptr) return nullptr;
    if (maxLength <= 0) return destination;
    int i = 0;
    // Stops one short of maxLength to leave room for the terminator: with 4, "abcdef" becomes
    // "abc".
    for (; i < maxLength - 1 && source[i] != 0; ++i) destination[i] = source[i];
    destination[i] = 0;
    return destination;
}

LPWSTR lstrcat(LPWSTR destination, LPCWSTR source)
{
    if (destination == nullptr || source == nullptr) return nullptr;
    return wcscat(destination, source);
}

int lstrcmp(LPCWSTR left, LPCWSTR right)
{
    // The difference of the two tests is -1 when only left is null, 1 when only right is, and 0
    // when both are.
    if (left == nullptr || right == nullptr) return (left != nullptr) - (right != nullptr);
    return wcscmp(left, right);
}

int lstrcmpi(LPCWSTR left, LPCWSTR right)
{
    if (left == nullptr || right == nullptr) return (left != nullptr) - (right != nullptr);
    return _wcsicmp(left, right);
}

namespace {
bool CarriesOneCharacter(LPCWSTR pointer) { return (reinterpret_cast<uintptr_t>(pointer) >> 16) == 0; }

LPWSTR MapCharacterOrText(LPWSTR textOrCharacter, WCHAR (*map)(WCHAR))
{
    // Null takes this path as character 0, which maps to 0, so null comes back without any text
    // being read.
    if (CarriesOneCharacter(textOrCharacter)) {
        auto character = static_cast<WCHAR>(reinterpret_cast<uintptr_t>(textOrCharacter));
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(map(character)));
    }
    for (WCHAR* p = textOrCharacter; *p != 0; ++p) *p = map(*p);
    return textOrCharacter;
}

// Goes by length alone, so zeros inside the buffer do not stop it and no terminator is needed.
DWORD MapBuffer(LPWSTR text, DWORD length, WCHAR (*map)(WCHAR))
{
    if (text == nullptr) return 0;
    for (DWORD i = 0; i < length; ++i) text[i] = map(text[i]);
    return length;
}
}  // namespace

LPWSTR CharLower(LPWSTR textOrCharacter) { return MapCharacterOrText(textOrCharacter, LowerOf); }
LPWSTR CharUpper(LPWSTR textOrCharacter) { return MapCharacterOrText(textOrCharacter, UpperOf); }
DWORD CharLowerBuff(LPWSTR text, DWORD length) { return MapBuffer(text, length, LowerOf); }
DWORD CharUpperBuff(LPWSTR text, DWORD length) { return MapBuffer(text, length, UpperOf); }

LPWSTR CharNext(LPCWSTR text)
{
    if (text == nullptr || *text == 0) return const_cast<LPWSTR>(text);
    // text[0] is not the terminator here, so text[1] can be read. A high surrogate without a low
    // one after it counts as one character.
    bool pair = text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF;
    return const_cast<LPWSTR>(text + (pair ? 2 : 1));
}

HRESULT StringCchCopyN(LPWSTR destination, size_t capacity, LPCWSTR source, size_t count)
{
    // These failures leave the destination untouched, whereas a bad source or count, checked next,
    // leaves an empty string.
    if (destination == nullptr || capacity == 0 || capacity > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
    if (source == nullptr || count > STRSAFE_MAX_CCH) {
        destination[0] = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    size_t i = 0;
    for (; i < count && source[i] != 0; ++i) {
        // Reached only while a character is still waiting, so an exact fit succeeds: with capacity
        // 4, "abc" is stored whole, while "abcd" is cut to "abc" and reported.
        if (i == capacity - 1) {
            destination[i] = 0;
            return STRSAFE_E_INSUFFICIENT_BUFFER;
        }
        destination[i] = source[i];
    }
    destination[i] = 0;
    return S_OK;
}

HRESULT StringCchCopy(LPWSTR destination, size_t capacity, LPCWSTR source)
{
    // This is the largest count StringCchCopyN accepts, so in practice the source's terminator or
    // the capacity ends the copy.
    return StringCchCopyN(destination, capacity, source, STRSAFE_MAX_CCH);
}

HRESULT StringCchCat(LPWSTR destination, size_t capacity, LPCWSTR source)
{
    size_t length = 0;
    if (FAILED(StringCchLength(destination, capacity, &length)) || source == nullptr)
        return STRSAFE_E_INVALID_PARAMETER;
    // length is below capacity, so at least one place is left. With capacity 8 and "abc" stored,
    // the 5 remaining places take four characters and the terminator.
    return StringCchCopy(destination + length, capacity - length, source);
}

HRESULT StringCchLength(LPCWSTR text, size_t maxLength, size_t* length)
{
    // Cleared first, so the failing returns report 0.
    if (length != nullptr) *length = 0;
    if (text == nullptr || maxLength == 0 || maxLength > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
    for (size_t i = 0; i < maxLength; ++i) {
        if (text[i] == 0) {
            if (length != nullptr) *length = i;
            return S_OK;
        }
    }
    return STRSAFE_E_INVALID_PARAMETER;
}

WCHAR WideFromAnsiChar(char character)
{
    // Where char is signed, a byte from 0x80 up would be negative and miss the table range without
    // this cast.
    auto byte = static_cast<unsigned char>(character);
    return byte >= 0x80 && byte < 0xA0 ? cp1252High[byte - 0x80] : byte;
}

int AnsiCharFromWide(WCHAR character)
{
    // Units from 0x80 to 0x9F are left to the table search: 0x0081 is found there, while 0x0080
    // gives -1.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return character;
    for (int i = 0; i < 32; ++i) {
        if (cp1252High[i] == character) return 0x80 + i;
    }
    return -1;
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR source, int sourceLength, LPWSTR destination, int destinationSize)
{
    if ((codePage != CP_ACP && codePage != CP_UTF8) || source == nullptr || sourceLength == 0 || sourceLength < -1 ||
        destinationSize < 0 || (destinationSize > 0 && destination == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted and counted in the returned size. With an explicit
    // length the result ends in a terminator only if the source range does.
    size_t length = sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
    std::string_view text(source, length);
    std::u16string result;
    if (codePage == CP_UTF8) {
        result = DecodeUtf8(text);
    } else {
        result.reserve(length);
        for (char c : text) result.push_back(WideFromAnsiChar(c));
    }
    return DeliverConversion(result, destination, destinationSize);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceLength, LPSTR destination, int destinationSize,
                        LPCSTR defaultCharacter, BOOL* usedDefault)
{
    bool utf8ExtrasGiven = codePage == CP_UTF8 && (defaultCharacter != nullptr || usedDefault != nullptr);
    if ((codePage != CP_ACP && codePage != CP_UTF8) || utf8ExtrasGiven || source == nullptr || sourceLength == 0 ||
        sourceLength < -1 || destinationSize < 0 || (destinationSize > 0 && destination == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = sourceLength == -1 ? wcslen(source) + 1 : static_cast<size_t>(sourceLength);
    std::u16string_view text(source, length);
    std::string result;
    if (codePage == CP_UTF8) {
        result = EncodeUtf8(text);
    } else {
        // Only the first byte of defaultCharacter is used.
        const char fallback = defaultCharacter != nullptr ? *defaultCharacter : '?';
        bool fellBack = false;
        for (size_t i = 0; i < text.size(); ++i) {
            int byte = AnsiCharFromWide(text[i]);
            if (byte < 0) {
                fellBack = true;
                bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                            text[i + 1] <= 0xDFFF;
                // Skips the low half, so a surrogate pair yields one fallback byte and not two.
                if (pair) ++i;
                result.push_back(fallback);
            } else {
                result.push_back(static_cast<char>(byte));
            }
        }
        // Written before the result is delivered, so a size query or a buffer that is too small
        // still reports it.
        if (usedDefault != nullptr) *usedDefault = fellBack ? TRUE : FALSE;
    }
    return DeliverConversion(result, destination, destinationSize);
}

std::string Utf8FromWide(const WCHAR* text)
{
    return text == nullptr ? std::string() : EncodeUtf8(std::u16string_view(text, wcslen(text)));
}

std::string Utf8FromWide(std::u16string_view text) { return EncodeUtf8(text); }

std::u16string WideFromUtf8(std::string_view text) { return DecodeUtf8(text); }
