/*
 * Pins down the platform's own text functions on 16-bit characters: case mapping, the C string and
 * number calls, the Windows string calls, the bounded StringCch calls, and conversion to and from
 * UTF-8 and the ANSI code page. Most groups are tables whose rows feed one parameterised test, so
 * a new case is usually a new row. Buffers are often filled with '#' first, so that a write past
 * the allowed end, or one that should not have happened, shows up. The tests share no state,
 * except that errno and the last error are set to 0 before some of the checks that read them.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/error.h"

namespace {

// Rows print as their names, which also name the test cases.
template <class Row>
requires requires(const Row& row) { row.name; }
// The constraint limits this to types with a name member, so GoogleTest keeps its usual printing
// for other values.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Makes comparisons go by content instead of by address. A null result becomes "<null>", so it
// fails as a readable mismatch and does not crash the test.
std::u16string Text(const WCHAR* text) { return text == nullptr ? u"<null>" : std::u16string(text); }

// --- Case mapping ---------------------------------------------------------

struct CasePair {
    // Two letters that map to each other in both directions. Letters whose mapping goes one way
    // are tested in OneWayLetters.
    const char* name;
    WCHAR upper;
    WCHAR lower;
};

class CasePairs : public testing::TestWithParam<CasePair> {};

TEST_P(CasePairs, MapBothWays)
{
    EXPECT_EQ(towlower(GetParam().upper), GetParam().lower);
    EXPECT_EQ(towupper(GetParam().lower), GetParam().upper);
}

// The rows sit at places where the rule changes. Capitals are odd from 0x0139 to 0x0147 but even
// again from 0x014A, and odd once more from 0x0179. Accented Greek capitals lie at uneven
// distances: 0x0386 is 38 below its small letter, 0x0388 is 37 and 0x038C is 64. Cyrillic uses 80
// for 0x0400 to 0x040F and 32 from 0x0410. The capital of 0x00FF lies outside Latin-1, at 0x0178.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CasePairs,
    testing::Values(CasePair{"AsciiA", u'A', u'a'}, CasePair{"AsciiZ", u'Z', u'z'},
                    CasePair{"LatinAGrave", 0x00C0, 0x00E0}, CasePair{"LatinThorn", 0x00DE, 0x00FE},
                    CasePair{"LatinOStroke", 0x00D8, 0x00F8}, CasePair{"YDiaeresis", 0x0178, 0x00FF},
                    CasePair{"AMacron", 0x0100, 0x0101}, CasePair{"IOgonek", 0x012E, 0x012F},
                    CasePair{"LigatureIJ", 0x0132, 0x0133}, CasePair{"LAcute", 0x0139, 0x013A},
                    CasePair{"NCaron", 0x0147, 0x0148}, CasePair{"Eng", 0x014A, 0x014B},
                    CasePair{"YCircumflex", 0x0176, 0x0177}, CasePair{"ZAcute", 0x0179, 0x017A},
                    CasePair{"ZCaron", 0x017D, 0x017E}, CasePair{"AlphaTonos", 0x0386, 0x03AC},
                    CasePair{"EpsilonTonos", 0x0388, 0x03AD}, CasePair{"OmicronTonos", 0x038C, 0x03CC},
                    CasePair{"OmegaTonos", 0x038F, 0x03CE}, CasePair{"Alpha", 0x0391, 0x03B1},
                    CasePair{"Sigma", 0x03A3, 0x03C3}, CasePair{"UpsilonDialytika", 0x03AB, 0x03CB},
                    CasePair{"CyrillicIe", 0x0400, 0x0450}, CasePair{"CyrillicDzhe", 0x040F, 0x045F},
                    CasePair{"CyrillicA", 0x0410, 0x0430}, CasePair{"CyrillicYa", 0x042F, 0x044F},
                    CasePair{"CyrillicOmega", 0x0460, 0x0461}, CasePair{"CyrillicPalochka", 0x04C0, 0x04CF},
                    CasePair{"CyrillicZheBreve", 0x04C1, 0x04C2}, CasePair{"CyrillicABreve", 0x04D0, 0x04D1}));

TEST(CaseMapping, LeavesCaselessCharactersAlone)
{
    // Several of these lie inside letter ranges. The signs 0x00D7 and 0x00F7 are 32 apart like the
    // letters around them, so a plain range rule would turn one into the other. 0x00DF has no
    // single capital in this mapping, and 0xD83D is half of a surrogate pair.
    for (WCHAR c : {u'1', u' ', u'_', WCHAR(0x00D7), WCHAR(0x00F7), WCHAR(0x00DF), WCHAR(0x0138), WCHAR(0x0149),
                    WCHAR(0x4E2D), WCHAR(0xD83D)}) {
        EXPECT_EQ(towlower(c), c) << int(c);
        EXPECT_EQ(towupper(c), c) << int(c);
    }
}

TEST(CaseMapping, OneWayLetters)
{
    // The other direction leads elsewhere: small i goes back to plain I, not to 0x0130. The micro
    // sign goes to the Greek capital Mu and the final sigma to the ordinary Sigma, whose small
    // letter is 0x03C3.
    EXPECT_EQ(towlower(WCHAR(0x0130)), u'i');
    EXPECT_EQ(towupper(WCHAR(0x0131)), u'I');
    EXPECT_EQ(towupper(WCHAR(0x00B5)), WCHAR(0x039C));
    EXPECT_EQ(towupper(WCHAR(0x03C2)), WCHAR(0x03A3));
    EXPECT_EQ(towlower(WCHAR(0x03C2)), WCHAR(0x03C2));
}

TEST(CaseMapping, StringsInPlace)
{
    WCHAR text[] = u"Grüße ΑΘΗΝΑ Москва";
    // The text is changed where it stands and the same pointer comes back, so calls can be nested.
    EXPECT_EQ(_wcslwr(text), text);
    EXPECT_EQ(Text(text), u"grüße αθηνα москва");
    // The ß stays as it is, because "SS" would need one more character than the buffer holds.
    EXPECT_EQ(Text(_wcsupr(text)), u"GRÜßE ΑΘΗΝΑ МОСКВА");
}

struct FoldedCompare {
    const char* name;
    const WCHAR* left;
    const WCHAR* right;
    // Only -1, 0 or 1, compared after Sign has reduced the result. The size of the number that a
    // compare returns means nothing.
    int sign;
};

class FoldedCompares : public testing::TestWithParam<FoldedCompare> {};

int Sign(int value) { return (value > 0) - (value < 0); }

// Three functions have to give the same order. The count of 100 is longer than any of the texts,
// so the counted compare also runs to the terminator.
TEST_P(FoldedCompares, AllCaseInsensitiveComparesAgree)
{
    const FoldedCompare& row = GetParam();
    EXPECT_EQ(Sign(_wcsicmp(row.left, row.right)), row.sign);
    EXPECT_EQ(Sign(lstrcmpi(row.left, row.right)), row.sign);
    EXPECT_EQ(Sign(_wcsnicmp(row.left, row.right, 100)), row.sign);
}

// "apple" and "Banana" show that both sides are folded first: by raw values 'a' (0x61) comes after
// 'B' (0x42), but folded it comes before. "Zeta" and "alpha" show the same the other way round.
INSTANTIATE_TEST_SUITE_P(Texts, FoldedCompares,
                         testing::Values(FoldedCompare{"Ascii", u"Kelvo", u"kELVO", 0},
                                         FoldedCompare{"Latin1", u"ÄRGER", u"ärger", 0},
                                         FoldedCompare{"ExtendedA", u"ŁÓDŹ", u"łódź", 0},
                                         FoldedCompare{"Greek", u"ΑΘΗΝΑ", u"αθηνα", 0},
                                         FoldedCompare{"Cyrillic", u"МОСКВА", u"москва", 0},
                                         FoldedCompare{"OrderIgnoresCase", u"apple", u"Banana", -1},
                                         FoldedCompare{"PrefixFirst", u"Dialog", u"dialogs", -1},
                                         FoldedCompare{"Later", u"Zeta", u"alpha", 1}));

TEST(CaseMapping, CountedCompareStopsAtCount)
{
    // The first five characters, "MENU_", match when folded. The sixth is 'w' against 'o'.
    EXPECT_EQ(_wcsnicmp(u"MENU_worker", u"menu_other", 5), 0);
    EXPECT_NE(_wcsnicmp(u"MENU_worker", u"menu_other", 6), 0);
}

TEST(CharacterClasses, SpaceDigitAlpha)
{
    // The no-break space and the ideographic space count as space, while the zero-width space
    // 0x200B below does not.
    for (WCHAR c : {u' ', u'\t', u'\n', u'\r', u'\v', u'\f', WCHAR(0x00A0), WCHAR(0x3000)}) EXPECT_TRUE(iswspace(c));
    for (WCHAR c : {u'a', u'0', u'_', WCHAR(0x200B)}) EXPECT_FALSE(iswspace(c));
    EXPECT_TRUE(iswdigit(u'0'));
    EXPECT_TRUE(iswdigit(u'9'));
    EXPECT_FALSE(iswdigit(u'a'));
    // Superscript two looks like a digit but is none here, so code that subtracts u'0' after this
    // check gets 0 to 9.
    EXPECT_FALSE(iswdigit(WCHAR(0x00B2)));
    for (WCHAR c : {u'a', u'Z', WCHAR(0x00E9), WCHAR(0x0142), WCHAR(0x03A9), WCHAR(0x0436)}) EXPECT_TRUE(iswalpha(c));
    // 0x0482 is a sign in the middle of the Cyrillic letters, as the multiplication and division
    // signs are among the Latin ones.
    for (WCHAR c : {u'1', u' ', u'-', WCHAR(0x00D7), WCHAR(0x00F7), WCHAR(0x0482)}) EXPECT_FALSE(iswalpha(c));
}

// --- C library strings ----------------------------------------------------

TEST(CStrings, CopyAndAppend)
{
    WCHAR buffer[16];
    EXPECT_EQ(wcslen(u""), 0u);
    EXPECT_EQ(wcslen(u"Tarnel2"), 7u);
    EXPECT_EQ(Text(wcscpy(buffer, u"Kel")), u"Kel");
    EXPECT_EQ(Text(wcscat(buffer, u"vo")), u"Kelvo");
    // The count limits what is appended, not the size of the buffer, and a terminator is added
    // after the four characters.
    EXPECT_EQ(Text(wcsncat(buffer, u".exe!!", 4)), u"Kelvo.exe");
}

TEST(CStrings, CountedCopyPadsAndDoesNotTerminateWhenFull)
{
    // Five places are offered to each copy; the sixth is a guard that has to keep its '#'.
    WCHAR buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    wcsncpy(buffer, u"ab", 5);
    // A short source is padded with zeros up to the count, three of them here, and not just ended
    // with one.
    EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"ab\0\0\0#", 6));
    wcsncpy(buffer, u"abcdefgh", 5);
    // A source that fills the count gets no terminator. The result is therefore compared by
    // length, since reading it as a string would run on past the five characters.
    EXPECT_EQ(std::u16string(buffer, 6), u"abcde#");
}

TEST(CStrings, Compare)
{
    EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
    EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
    EXPECT_GT(wcscmp(u"abc", u"ab"), 0);
    // Compared by raw value, so capitals come before small letters. The folded compares above give
    // the opposite order for these two words.
    EXPECT_LT(wcscmp(u"Zeta", u"alpha"), 0);
    // Code units compare unsigned: U+00E9 sorts after 'z'.
    EXPECT_GT(wcscmp(u"é", u"z"), 0);
    EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_NE(wcsncmp(u"abcX", u"abcY", 4), 0);
}

TEST(CStrings, Search)
{
    // The backslashes stand at 0, 14, 20 and 24 and "Kelvo" starts at 15, which gives the offsets
    // below.
    const WCHAR* text = u"\\Program Files\\Kelvo\\gfx\\";
    EXPECT_EQ(wcschr(text, u'\\'), text);
    EXPECT_EQ(wcschr(text, u'K'), text + 15);
    // The terminator counts as part of the string, so searching for 0 finds the end and not null.
    EXPECT_EQ(wcschr(text, 0), text + wcslen(text));
    EXPECT_EQ(wcschr(text, u'?'), nullptr);
    EXPECT_EQ(wcsrchr(text, u'\\'), text + 24);
    EXPECT_EQ(wcsrchr(text, u'?'), nullptr);
    EXPECT_EQ(wcsstr(text, u"Kelvo"), text + 15);
    // An empty search text matches at the very start.
    EXPECT_EQ(wcsstr(text, u""), text);
    EXPECT_EQ(wcsstr(text, u"kelvo"), nullptr);
    EXPECT_EQ(wcsstr(u"aaab", u"aab"), std::u16string_view(u"aaab").data() + 1);

    WCHAR writable[] = u"a=b";
    // A writable text gives back a writable pointer, so the character found can be replaced in
    // place.
    WCHAR* found = wcschr(writable, u'=');
    *found = u':';
    EXPECT_EQ(Text(writable), u"a:b");
}

// --- Numbers --------------------------------------------------------------

struct NumberCase {
    const char* name;
    const WCHAR* text;
    int base;
    LONG expected;
    // How many characters were used up, counting leading spaces, sign and prefix. It is 0 when no
    // number was found, even if there was a space or a sign.
    size_t consumed;
    bool outOfRange;
};

class SignedNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(SignedNumbers, Read)
{
    const NumberCase& row = GetParam();
    WCHAR* end = nullptr;
    // Successful calls do not reset errno, so an ERANGE from an earlier row would otherwise be
    // taken for this one's.
    errno = 0;
    EXPECT_EQ(wcstol(row.text, &end, row.base), row.expected);
    EXPECT_EQ(static_cast<size_t>(end - row.text), row.consumed);
    EXPECT_EQ(errno == ERANGE, row.outOfRange);
}

// In " \t-17xyz" two spaces, the sign and two digits make 5. "0xg" has no digit after its prefix,
// so just the "0" is read and the end points at the 'x'. "zZ" in base 36 is 35 * 36 + 35 = 1295.
// Values out of range give the nearest limit, but the digits are still read to the end, 23 of them
// in the last row.
INSTANTIATE_TEST_SUITE_P(
    Texts, SignedNumbers,
    testing::Values(
        NumberCase{"Plain", u"42", 10, 42, 2, false},
        NumberCase{"LeadingSpaceAndTail", u" \t-17xyz", 10, -17, 5, false},
        NumberCase{"PlusSign", u"+8", 10, 8, 2, false}, NumberCase{"HexWithPrefix", u"0x1F", 16, 31, 4, false},
        NumberCase{"HexDetected", u"0X1f", 0, 31, 4, false}, NumberCase{"OctalDetected", u"017", 0, 15, 3, false},
        NumberCase{"PrefixWithoutDigits", u"0xg", 16, 0, 1, false},
        NumberCase{"Base36", u"zZ", 36, 35 * 36 + 35, 2, false}, NumberCase{"NoDigits", u"abc", 10, 0, 0, false},
        NumberCase{"SignOnly", u"-", 10, 0, 0, false}, NumberCase{"Largest", u"2147483647", 10, INT32_MAX, 10, false},
        NumberCase{"Smallest", u"-2147483648", 10, INT32_MIN, 11, false},
        NumberCase{"TooLarge", u"2147483648", 10, INT32_MAX, 10, true},
        NumberCase{"TooSmall", u"-2147483649", 10, INT32_MIN, 11, true},
        NumberCase{"FarTooLarge", u"99999999999999999999999", 10, INT32_MAX, 23, true}));

TEST(Numbers, UnsignedWrapsNegativesAndClamps)
{
    errno = 0;
    // The largest value and the clamped one are the same number, so errno is the only thing that
    // tells a true 4294967295 from an overflow.
    EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), UINT32_MAX);
    EXPECT_EQ(errno, 0);
    // A minus sign negates in 32 bits: 1 becomes 0xFFFFFFFF. That is not treated as out of range.
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), UINT32_MAX);
    EXPECT_EQ(wcstoul(u"FFFFFFFF", nullptr, 16), UINT32_MAX);
    EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), UINT32_MAX);
    EXPECT_EQ(errno, ERANGE);
}

TEST(Numbers, ShortForms)
{
    EXPECT_EQ(_wtoi(u" 23;b=4"), 23);
    EXPECT_EQ(_wtoi(u"x"), 0);
    // Always base 10, so leading zeros do not make the number octal, and text without a number
    // gives 0.
    EXPECT_EQ(_wtol(u"-0012"), -12);
}

TEST(Numbers, BadBaseReadsNothing)
{
    WCHAR* end = nullptr;
    const WCHAR* text = u"12";
    // Bases 1 and 37 lie just outside the accepted 2 to 36. The end pointer is still set, to the
    // start of the text.
    EXPECT_EQ(wcstol(text, &end, 1), 0);
    EXPECT_EQ(end, text);
    EXPECT_EQ(wcstol(text, &end, 37), 0);
}

// --- Platform string calls ------------------------------------------------

TEST(PlatformStrings, NullTolerance)
{
    WCHAR buffer[4] = u"ab";
    EXPECT_EQ(lstrlen(nullptr), 0);
    // A null source returns null and leaves the target as it was, which the check for "ab" below
    // confirms.
    EXPECT_EQ(lstrcpy(buffer, nullptr), nullptr);
    EXPECT_EQ(lstrcat(nullptr, u"x"), nullptr);
    EXPECT_EQ(lstrcpyn(buffer, nullptr, 4), nullptr);
    EXPECT_EQ(Text(buffer), u"ab");
    // Null equals null and sorts before the empty string, so these compares give a stable order
    // without a check by the caller.
    EXPECT_EQ(lstrcmp(nullptr, nullptr), 0);
    EXPECT_LT(lstrcmp(nullptr, u""), 0);
    EXPECT_GT(lstrcmpi(u"", nullptr), 0);
}

TEST(PlatformStrings, CopyCutsAndTerminates)
{
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The size includes the terminator: 4 leaves room for three characters. buffer[4] shows that
    // nothing beyond was touched and that, unlike wcsncpy, there is no padding.
    EXPECT_EQ(lstrcpyn(buffer, u"abcdef", 4), buffer);
    EXPECT_EQ(Text(buffer), u"abc");
    EXPECT_EQ(buffer[4], u'#');
    // A size of 1 holds the terminator alone, so the result is an empty string.
    EXPECT_EQ(Text(lstrcpyn(buffer, u"abcdef", 1)), u"");
    EXPECT_EQ(Text(lstrcpyn(buffer, u"ab", 8)), u"ab");
    EXPECT_EQ(lstrlen(lstrcat(lstrcpy(buffer, u"ab"), u"cd")), 4);
    EXPECT_EQ(lstrcmp(u"abc", u"abc"), 0);
    EXPECT_LT(lstrcmp(u"ABC", u"abc"), 0);
}

TEST(PlatformStrings, CharLowerAndUpperOnOneCharacter)
{
    // CharUpper and CharLower take either a text or a single character passed in place of the
    // pointer. A value that fits in 16 bits is treated as a character and comes back the same way,
    // without being followed as an address.
    auto asPointer = [](uintptr_t c) { return reinterpret_cast<LPWSTR>(c); };
    EXPECT_EQ(CharUpper(asPointer(u'a')), asPointer(u'A'));
    EXPECT_EQ(CharLower(asPointer(u'Q')), asPointer(u'q'));
    EXPECT_EQ(CharUpper(asPointer(0x0436)), asPointer(0x0416));
    EXPECT_EQ(CharLower(asPointer(u'1')), asPointer(u'1'));
}

TEST(PlatformStrings, CharLowerAndUpperOnTexts)
{
    WCHAR text[] = u"Kelvo Éte";
    EXPECT_EQ(CharUpper(text), text);
    EXPECT_EQ(Text(text), u"KELVO ÉTE");
    EXPECT_EQ(Text(CharLower(text)), u"kelvo éte");

    // The Buff versions go by the count and not by the terminator: they pass over the zero and map
    // the 'B' after it. With a count of 3 the 'C' stays a capital.
    WCHAR buffer[] = {u'A', 0, u'B', u'C'};
    EXPECT_EQ(CharLowerBuff(buffer, 3), 3u);
    EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"a\0bC", 4));
    EXPECT_EQ(CharUpperBuff(buffer, 4), 4u);
    EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"A\0BC", 4));
    EXPECT_EQ(CharUpperBuff(nullptr, 4), 0u);
}

TEST(PlatformStrings, CharNextStepsOverPairsAndStopsAtEnd)
{
    // The emoji takes two units, at 1 and 2, so 'b' is at 3 and the terminator at 4.
    const WCHAR* text = u"a\U0001F600b";
    EXPECT_EQ(CharNext(text), text + 1);
    EXPECT_EQ(CharNext(text + 1), text + 3);
    // At the terminator the pointer stays where it is, so a loop has to test for the end and not
    // for movement.
    EXPECT_EQ(CharNext(text + 4), text + 4);
    const WCHAR lone[] = {0xD83D, u'x', 0};
    // A first half without its second is a step of one, so the 'x' after it is not skipped.
    EXPECT_EQ(CharNext(lone), lone + 1);
}

// --- Safe strings ---------------------------------------------------------

struct SafeCopyCase {
    const char* name;
    // Capacity in characters, terminator included. It has to stay below the 12 of the test's
    // buffer, because the character just behind it is checked as a guard.
    size_t capacity;
    const WCHAR* source;
    size_t count;  // for StringCchCopyN
    HRESULT result;
    const WCHAR* stored;
};

class SafeCopies : public testing::TestWithParam<SafeCopyCase> {};

TEST_P(SafeCopies, CopyN)
{
    const SafeCopyCase& row = GetParam();
    WCHAR buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(StringCchCopyN(buffer, row.capacity, row.source, row.count), row.result);
    EXPECT_EQ(Text(buffer), Text(row.stored));
    EXPECT_EQ(buffer[row.capacity], u'#');
}

// Too long a source is cut, ended and reported: capacity 3 holds "ab" and the terminator. A count
// that ends the copy earlier is no error. Failing on a null source still leaves an empty string
// and not the old content.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeCopies,
    testing::Values(SafeCopyCase{"Fits", 8, u"abc", 99, S_OK, u"abc"},
                    SafeCopyCase{"FillsExactly", 4, u"abc", 99, S_OK, u"abc"},
                    SafeCopyCase{"OneTooLong", 3, u"abc", 99, STRSAFE_E_INSUFFICIENT_BUFFER, u"ab"},
                    SafeCopyCase{"OnlyTerminator", 1, u"abc", 99, STRSAFE_E_INSUFFICIENT_BUFFER, u""},
                    SafeCopyCase{"CountLimits", 8, u"abcdef", 2, S_OK, u"ab"},
                    SafeCopyCase{"CountZero", 8, u"abc", 0, S_OK, u""},
                    SafeCopyCase{"NullSource", 8, nullptr, 5, STRSAFE_E_INVALID_PARAMETER, u""}));

TEST(SafeStrings, CopyRefusesBadCapacity)
{
    WCHAR buffer[4] = u"xy";
    // With a capacity of 0 or above the maximum, the call cannot trust the buffer and writes
    // nothing, so "xy" survives. A text that is merely too long is cut and stored instead.
    EXPECT_EQ(StringCchCopy(buffer, 0, u"a"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchCopy(nullptr, 4, u"a"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchCopy(buffer, size_t{STRSAFE_MAX_CCH} + 1, u"a"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(Text(buffer), u"xy");
    EXPECT_EQ(StringCchCopy(buffer, 4, u"abcdef"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(Text(buffer), u"abc");
}

TEST(SafeStrings, CatAppendsCutsAndRefusesUnterminated)
{
    WCHAR buffer[8] = u"Kel";
    EXPECT_EQ(StringCchCat(buffer, 8, u"vo"), S_OK);
    EXPECT_EQ(Text(buffer), u"Kelvo");
    // "Kelvo" leaves three places, two for characters and one for the terminator, so ".e" is kept
    // and the rest reported as not fitting.
    EXPECT_EQ(StringCchCat(buffer, 8, u".exe"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(Text(buffer), u"Kelvo.e");

    // No terminator within the capacity, so there is no end to append to. The call refuses and
    // changes nothing.
    WCHAR full[4] = {u'a', u'b', u'c', u'd'};
    EXPECT_EQ(StringCchCat(full, 4, u"x"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(std::u16string(full, 4), u"abcd");
}

TEST(SafeStrings, Length)
{
    size_t length = 99;
    // "abc" needs a capacity of 4, because the terminator has to be found inside it. With 3 the
    // call fails and sets the length to 0, so a caller that ignores the result does not go on with
    // the old 99.
    EXPECT_EQ(StringCchLength(u"abc", 4, &length), S_OK);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(StringCchLength(u"abc", 3, &length), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(StringCchLength(nullptr, 3, &length), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchLength(u"", 1, nullptr), S_OK);
}

// --- Code pages -----------------------------------------------------------

struct DecodeCase {
    const char* name;
    UINT codePage;
    // Held as a string with its own size, and that size is passed on, so no terminator is counted
    // in these cases.
    std::string bytes;
    std::u16string expected;
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, MultiByteToWideChar)
{
    const DecodeCase& row = GetParam();
    const int length = static_cast<int>(row.bytes.size());
    // The first call has no output and asks for the size; the second fills a buffer of just that
    // size. The ASSERT between them keeps a wrong size from being used.
    const int needed = MultiByteToWideChar(row.codePage, 0, row.bytes.data(), length, nullptr, 0);
    ASSERT_EQ(needed, static_cast<int>(row.expected.size()));
    std::u16string out(static_cast<size_t>(needed), u'#');
    EXPECT_EQ(MultiByteToWideChar(row.codePage, 0, row.bytes.data(), length, out.data(), needed), needed);
    EXPECT_EQ(out, row.expected);
    if (row.codePage == CP_UTF8) {
        // The helper has to decode as the API does, including broken input.
        EXPECT_EQ(WideFromUtf8(row.bytes), row.expected);
    }
}

// Broken UTF-8 becomes U+FFFD. A sequence that began correctly and was cut gives one mark for the
// whole piece: E2 82 is one. Bytes that can never start or continue a valid sequence there give
// one each, so the overlong C0 AF gives two and the encoded surrogate ED A0 80 three. ANSI bytes
// without a character, such as 0x81, pass through with the same number.
INSTANTIATE_TEST_SUITE_P(
    Texts, Decoding,
    testing::Values(DecodeCase{"Ascii", CP_UTF8, "Kelvo", u"Kelvo"},
                    DecodeCase{"TwoBytes", CP_UTF8, "\xC3\xA9", u"\u00E9"},
                    DecodeCase{"ThreeBytes", CP_UTF8, "\xE2\x82\xAC", u"\u20AC"},
                    DecodeCase{"FourBytesToPair", CP_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600"},
                    DecodeCase{"StrayContinuation", CP_UTF8, "a\x80z", u"a\uFFFDz"},
                    DecodeCase{"BadLead", CP_UTF8, "a\xFF", u"a\uFFFD"},
                    DecodeCase{"CutAtEnd", CP_UTF8, "\xE2\x82", u"\uFFFD"},
                    DecodeCase{"CutBeforeAscii", CP_UTF8, "\xE2\x82z", u"\uFFFDz"},
                    DecodeCase{"Overlong", CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD"},
                    DecodeCase{"EncodedSurrogate", CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"BeyondUnicode", CP_UTF8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"LastCodePoint", CP_UTF8, "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                    DecodeCase{"AnsiAscii", CP_ACP, "abc", u"abc"},
                    DecodeCase{"AnsiHighRange", CP_ACP, "\x80\x8A\x9F", u"\u20AC\u0160\u0178"},
                    DecodeCase{"AnsiUndefinedBytes", CP_ACP, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
                    DecodeCase{"AnsiLatin1", CP_ACP, "\xA0\xE9\xFF", u"\u00A0\u00E9\u00FF"}));

struct EncodeCase {
    const char* name;
    UINT codePage;
    std::u16string text;
    std::string expected;
    bool usedDefault;
};

class Encoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encoding, WideCharToMultiByte)
{
    const EncodeCase& row = GetParam();
    const int length = static_cast<int>(row.text.size());
    // Neither TRUE nor FALSE, so the check below fails if the call leaves the flag unset.
    BOOL usedDefault = -1;
    // The flag goes with the ANSI code page only. Asking for it with UTF-8 is an error, as
    // BadArgumentsFail shows.
    BOOL* usedDefaultOut = row.codePage == CP_ACP ? &usedDefault : nullptr;
    const int needed = WideCharToMultiByte(row.codePage, 0, row.text.data(), length, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(needed, static_cast<int>(row.expected.size()));
    std::string out(static_cast<size_t>(needed), '#');
    const int written =
        WideCharToMultiByte(row.codePage, 0, row.text.data(), length, out.data(), needed, nullptr, usedDefaultOut);
    EXPECT_EQ(written, needed);
    EXPECT_EQ(out, row.expected);
    if (row.codePage == CP_ACP) {
        EXPECT_EQ(usedDefault, row.usedDefault ? TRUE : FALSE);
    }
    if (row.codePage == CP_UTF8) {
        EXPECT_EQ(Utf8FromWide(row.text), row.expected);
    }
}

// UTF-8 can write any character, so only a lone half of a pair is replaced, by the three bytes of
// U+FFFD. The ANSI page puts '?' for what it lacks and sets the flag. A surrogate pair is one
// character and gives one '?', not two.
INSTANTIATE_TEST_SUITE_P(Texts, Encoding,
                         testing::Values(EncodeCase{"Ascii", CP_UTF8, u"Kelvo", "Kelvo", false},
                                         EncodeCase{"Accents", CP_UTF8, u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC", false},
                                         EncodeCase{"Pair", CP_UTF8, u"\U0001F600", "\xF0\x9F\x98\x80", false},
                                         EncodeCase{"LoneHigh", CP_UTF8, std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx",
                                                    false},
                                         EncodeCase{"LoneLow", CP_UTF8, std::u16string{0xDE00}, "\xEF\xBF\xBD", false},
                                         EncodeCase{"AnsiMapped", CP_ACP, u"\u00E9\u20AC\u0178", "\xE9\x80\x9F", false},
                                         EncodeCase{"AnsiMissing", CP_ACP, u"a\u03A9b", "a?b", true},
                                         EncodeCase{"AnsiPairIsOneCharacter", CP_ACP, u"\U0001F600", "?", true}));

TEST(CodePages, TerminatedSourceCountsTheTerminator)
{
    // A length of -1 means "up to and including the terminator", so two letters count as 3 and the
    // output is a finished string. With an explicit length no terminator is added.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
    WCHAR wide[3] = {u'#', u'#', u'#'};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 3), 3);
    EXPECT_EQ(Text(wide), u"ab");
    char narrow[4];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9t\u00E9", -1, narrow, 4, nullptr, nullptr), 4);
    EXPECT_STREQ(narrow, "\xE9t\xE9");
}

TEST(CodePages, SmallBufferFailsWithoutWriting)
{
    WCHAR wide[2] = {u'#', u'#'};
    SetLastError(0);
    // Three characters for two places: the call returns 0 and writes none of them, where the
    // StringCch functions would store what fits.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(wide[0], u'#');
    char narrow[2] = {'#', '#'};
    SetLastError(0);
    // One character but two bytes in UTF-8, so a buffer sized by characters is too small.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", 1, narrow, 1, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(narrow[0], '#');
}

TEST(CodePages, BadArgumentsFail)
{
    WCHAR wide[4];
    char narrow[4];
    BOOL used = FALSE;
    // 0 is the result of failure for both functions, and the last error says why, so both are
    // checked together.
    auto failsWithInvalidParameter = [](int result) {
        return result == 0 && GetLastError() == static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    };
    EXPECT_TRUE(failsWithInvalidParameter(MultiByteToWideChar(1251, 0, "a", 1, wide, 4)));
    EXPECT_TRUE(failsWithInvalidParameter(MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4)));
    // -1 is the one negative length with a meaning. A length of 0 is refused as well, so callers
    // have to handle empty text themselves.
    EXPECT_TRUE(failsWithInvalidParameter(MultiByteToWideChar(CP_UTF8, 0, "a", -2, wide, 4)));
    EXPECT_TRUE(failsWithInvalidParameter(MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 4)));
    // A null output is allowed only together with size 0, which asks for the needed length.
    EXPECT_TRUE(failsWithInvalidParameter(MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 4)));
    EXPECT_TRUE(failsWithInvalidParameter(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, nullptr, &used)));
    EXPECT_TRUE(failsWithInvalidParameter(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, -1, nullptr, nullptr)));
}

TEST(CodePages, AnsiDefaultCharacter)
{
    char narrow[4] = {};
    BOOL used = FALSE;
    const char hash = '#';
    // The caller's character replaces the '?' for the Cyrillic letter that the code page lacks,
    // and the flag reports that this happened.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"x\u0416y", 3, narrow, 4, &hash, &used), 3);
    EXPECT_EQ(std::string(narrow, 3), "x#y");
    EXPECT_EQ(used, TRUE);
}

TEST(Utf8Helpers, RoundTripAndNull)
{
    const std::u16string text = u"Tarnel2 \u00E9\u20AC \U0001F600 \u0416";
    EXPECT_EQ(WideFromUtf8(Utf8FromWide(text)), text);
    // The overload for a terminated pointer and the one for a view have to agree. The pointer one
    // also takes null, as an empty text.
    EXPECT_EQ(Utf8FromWide(text.c_str()), Utf8FromWide(std::u16string_view(text)));
    EXPECT_EQ(Utf8FromWide(static_cast<const WCHAR*>(nullptr)), "");
    EXPECT_EQ(WideFromUtf8(""), u"");
}

TEST(AnsiCharacters, MapBothWays)
{
    EXPECT_EQ(WideFromAnsiChar('\x80'), WCHAR(0x20AC));
    // The result is wider than a byte, so -1 for "no such character" stays apart from the valid
    // 0xFF.
    EXPECT_EQ(AnsiCharFromWide(0x20AC), 0x80);
    EXPECT_EQ(AnsiCharFromWide(0x00FF), 0xFF);
    // Byte 0x80 belongs to the euro sign, so U+0080 has no byte. Byte 0x81 has no character of its
    // own and stands for U+0081, which keeps the mapping reversible.
    EXPECT_EQ(AnsiCharFromWide(0x0080), -1);
    EXPECT_EQ(AnsiCharFromWide(0x0081), 0x81);
    EXPECT_EQ(AnsiCharFromWide(0x0416), -1);
}

}  // namespace
