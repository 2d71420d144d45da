/*
 * Checks a printf-style formatter for 16-bit text: the characters it stores, the count it returns
 * and whether it reports a cut. Most checks are table rows of a format, captured arguments and
 * expected text, which FormatWide passes through FormatStringArguments. A second table repeats
 * formats at each capacity around the end of the output, comparing every result with a prefix of
 * the uncut text. The later tests reach the formatter through the variadic calls and through
 * va_list, where argument types come from the format alone. Where writes past the end matter,
 * buffers are filled with '#' first, so that a stray write shows.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Rows print as their names, which also name the test cases.
template <class Row>
requires requires(const Row& row) { row.name; }
// The constraint limits this to row types that have a name member, so one template serves both
// tables. GoogleTest finds it by argument-dependent lookup, which needs it in the same namespace
// as the rows.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Taking the arguments by value turns string literals into plain pointers, so MakeFormatArgument
// sees a pointer and not an array type.
template <class... Args> std::vector<FormatArgument> Arguments(Args... args) { return {MakeFormatArgument(args)...}; }

struct FormatCase {
    const char* name;
    const WCHAR* format;
    // May hold fewer or more entries than the format takes; the rows on missing and extra
    // arguments depend on that.
    std::vector<FormatArgument> arguments;
    std::u16string expected;
};

// Formats a row into 512 units, which has to be enough for any row of the table, and returns the
// text up to its terminator. A null truncated means the caller doesn't ask about a cut.
std::u16string FormatWide(const FormatCase& row, bool* truncated = nullptr)
{
    WCHAR buffer[512];
    int count = FormatStringArguments(buffer, std::size(buffer), truncated, row.format, row.arguments.data(),
                                      row.arguments.size());
    // The count leaves out the terminator. Building a string stops at the first zero, so a zero
    // stored in the middle of the text would also show up here as a difference.
    EXPECT_EQ(count, static_cast<int>(std::u16string(buffer).size()));
    return buffer;
}

class Conversions : public testing::TestWithParam<FormatCase> {};

TEST_P(Conversions, FormatAsThePlatformDoes)
{
    // Starts as true so that the formatter has to write false itself; a flag left untouched fails
    // the test.
    bool truncated = true;
    EXPECT_EQ(FormatWide(GetParam(), &truncated), GetParam().expected);
    EXPECT_FALSE(truncated);
}

// A scoped enum doesn't turn into an int by itself, so the EnumAndBool row passes only if
// MakeFormatArgument accepts such a type as a number.
enum class Colour { Red = 2 };
// Gives the PointerForText row an address that is neither narrow nor wide text, which %s must
// refuse to read.
int probe = 0;

// Length letters cut the value to their size before printing: 65535 under %hd is -1, 65536 under
// %hu is 0, and (1 << 32) + 3 under %lx is 3, as long has 32 bits here. A negative star width
// means left alignment, so -5 with 42 gives "42   ", and a negative star precision counts as none.
// Zero with precision 0 prints nothing, except under %#o, which still owes its leading 0.
INSTANTIATE_TEST_SUITE_P(
    Integers, Conversions,
    testing::Values(FormatCase{"PlainText", u"hello", {}, u"hello"},
                    FormatCase{"Decimal", u"%d|%i", Arguments(42, -42), u"42|-42"},
                    FormatCase{"Width", u"[%5d][%-5d]", Arguments(42, 42), u"[   42][42   ]"},
                    FormatCase{"ZeroPadAfterSign", u"%05d", Arguments(-42), u"-0042"},
                    FormatCase{"ZeroPadIgnoredWithPrecision", u"%05.3d", Arguments(7), u"  007"},
                    FormatCase{"ZeroPadIgnoredLeftAligned", u"[%-05d]", Arguments(7), u"[7    ]"},
                    FormatCase{"Signs", u"%+d % d %+d", Arguments(5, 5, -5), u"+5  5 -5"},
                    FormatCase{"Precision", u"%.3d", Arguments(7), u"007"},
                    FormatCase{"PrecisionZeroOfZero", u"[%.0d]", Arguments(0), u"[]"},
                    FormatCase{"Hex", u"%x %X %#x %#X", Arguments(255, 255, 255, 0), u"ff FF 0xff 0"},
                    FormatCase{"LogHandle", u"FG is 0%X", Arguments(0x1A2Bu), u"FG is 01A2B"},
                    FormatCase{"ClockStamp", u"%02d:%02d:%02d \t%s\r\n", Arguments(9, 5, 7, u"quit"),
                               u"09:05:07 \tquit\r\n"},
                    FormatCase{"Octal", u"%o %#o %#o %#.0o", Arguments(8, 8, 0, 0), u"10 010 0 0"},
                    FormatCase{"UnsignedOfNegative", u"%u", Arguments(-1), u"4294967295"},
                    FormatCase{"ShortLengths", u"%hd %hu %hhd %hhu", Arguments(65535, 65536, 255, 256), u"-1 0 -1 0"},
                    FormatCase{"LongIs32Bits", u"%ld %lu %lx", Arguments(-5, 4294967295u, (int64_t{1} << 32) + 3),
                               u"-5 4294967295 3"},
                    FormatCase{"PlainIs32Bits", u"%d", Arguments((int64_t{1} << 32) + 5), u"5"},
                    FormatCase{"LongLong", u"%lld %llu", Arguments(std::numeric_limits<int64_t>::min(), ~uint64_t{0}),
                               u"-9223372036854775808 18446744073709551615"},
                    FormatCase{"I64AndI32", u"%I64d %I64X %I32d", Arguments(int64_t{1} << 40, int64_t{-1}, -3),
                               u"1099511627776 FFFFFFFFFFFFFFFF -3"},
                    FormatCase{"SizeWide", u"%zu %Iu", Arguments(size_t{1} << 40, size_t{7}), u"1099511627776 7"},
                    FormatCase{"StarWidthAndPrecision", u"[%*d][%*d][%.*d][%.*d]",
                               Arguments(5, 42, -5, 42, 3, 7, -1, 7), u"[   42][42   ][007][7]"},
                    FormatCase{"PointerAsNumber", u"%X", Arguments(reinterpret_cast<void*>(0xBEEF)), u"BEEF"},
                    FormatCase{"EnumAndBool", u"%d %d", Arguments(Colour::Red, true), u"2 1"},
                    FormatCase{"Percent", u"100%% %d%%", Arguments(5), u"100% 5%"}));

// Lower-case %c takes a wide character and %C or %hc a narrow one. Narrow characters go through
// the Windows ANSI code page and not straight to the same number: byte 0x80 becomes U+20AC, while
// 0xE9 happens to stay U+00E9.
INSTANTIATE_TEST_SUITE_P(
    Characters, Conversions,
    testing::Values(FormatCase{"Wide", u"%c%c", Arguments(u'K', WCHAR(0x263A)), u"K\u263A"},
                    FormatCase{"Narrow", u"%C %hc %hc", Arguments('x', '\xE9', '\x80'), u"x \u00E9 \u20AC"},
                    FormatCase{"WideLengths", u"%lc%wc%lC", Arguments(0x3A9, 0x3A9, 0x3A9), u"\u03A9\u03A9\u03A9"},
                    FormatCase{"Width", u"[%3c][%-3c]", Arguments(u'a', u'b'), u"[  a][b  ]"}));

INSTANTIATE_TEST_SUITE_P(
    Texts, Conversions,
    testing::Values(
        FormatCase{"Wide", u"%s|%ls|%ws", Arguments(u"one", u"two", u"three"), u"one|two|three"},
        FormatCase{"Narrow", u"%S|%hs", Arguments("one", "two"), u"one|two"},
        FormatCase{"NarrowIsAnsi", u"%S", Arguments("\x80 caf\xE9"), u"\u20AC caf\u00E9"},
        FormatCase{"NarrowUnderLowerS", u"%s", Arguments("narrow"), u"narrow"},
        FormatCase{"WideUnderUpperS", u"%S", Arguments(u"wide"), u"wide"},
        FormatCase{"Width", u"[%6s][%-6s]", Arguments(u"ab", u"ab"), u"[    ab][ab    ]"},
        FormatCase{"Precision", u"[%.2s][%.*s][%.0s]", Arguments(u"abcdef", 3, u"abcdef", u"x"), u"[ab][abc][]"},
        FormatCase{"Null", u"%s %S %.3s",
                   Arguments(static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr), nullptr),
                   u"(null) (null) (nu"},
        FormatCase{"NullAsZero", u"%s", Arguments(0L), u"(null)"},
        FormatCase{"PathJoin", u"%s\\%s", Arguments(u"Software\\Holvane", u"0"), u"Software\\Holvane\\0"}));

// A tie rounds to the even digit, so 2.5 under %.0f gives 2, and exponents have at least two
// digits. An integer argument is converted, 2 becoming 2.0. Infinity ignores the zero flag and is
// padded with spaces: -inf in a width of 6 gets two in front.
INSTANTIATE_TEST_SUITE_P(
    Floating, Conversions,
    testing::Values(
        FormatCase{"Fixed", u"%f %.2f %.0f", Arguments(3.14159, 3.14159, 2.5), u"3.141590 3.14 2"},
        FormatCase{"WidthAndFlags", u"[%8.3f][%-8.1f][%+.1f]", Arguments(3.14159, 2.0, 2.0),
                   u"[   3.142][2.0     ][+2.0]"},
        FormatCase{"ZeroPadAfterSign", u"%08.2f", Arguments(-3.5), u"-0003.50"},
        FormatCase{"Exponent", u"%e %E %.2e", Arguments(12345.678, 12345.678, 0.0),
                   u"1.234568e+04 1.234568E+04 0.00e+00"},
        FormatCase{"General", u"%g %g %G %#g", Arguments(0.0001, 1e-5, 1e-10, 1.0), u"0.0001 1e-05 1E-10 1.00000"},
        FormatCase{"OleDateLikeTheService", u"[End] > <%g ", Arguments(45291.0), u"[End] > <45291 "},
        FormatCase{"LongDoubleAndLong", u"%Lf %lf", Arguments(1.5L, 1.5), u"1.500000 1.500000"},
        FormatCase{"IntegerArgument", u"%.1f", Arguments(2), u"2.0"},
        FormatCase{"Infinity", u"%f %F [%06f]", Arguments(HUGE_VAL, HUGE_VAL, -HUGE_VAL), u"inf INF [  -inf]"}));

// Pointers print at full width, two hex digits per byte. With 8-byte pointers that is 16 digits,
// so 0x1234 has 16 - 4 = 12 zeros in front, and null is 16 zeros.
INSTANTIATE_TEST_SUITE_P(Pointers, Conversions,
                         testing::Values(FormatCase{"Pointer", u"%p", Arguments(reinterpret_cast<void*>(0x1234)),
                                                    std::u16string(sizeof(void*) * 2 - 4, u'0') + u"1234"},
                                         FormatCase{"NullPointer", u"[%p]", Arguments(nullptr),
                                                    u"[" + std::u16string(sizeof(void*) * 2, u'0') + u"]"}));

// A malformed or refused conversion prints as it stands and takes no argument.
INSTANTIATE_TEST_SUITE_P(Malformed, Conversions,
                         testing::Values(FormatCase{"UnknownLetter", u"%y %d", Arguments(3), u"%y 3"},
                                         FormatCase{"AtEnd", u"50%", {}, u"50%"},
                                         FormatCase{"WidthAtEnd", u"%-5", {}, u"%-5"},
                                         FormatCase{"LengthWithoutLetter", u"%l%d", Arguments(7), u"%l7"},
                                         FormatCase{"LengthNotForFloats", u"%hf %d", Arguments(3), u"%hf 3"},
                                         FormatCase{"LengthNotForPointers", u"%lp %d", Arguments(3), u"%lp 3"},
                                         FormatCase{"WriteBackRefused", u"%n%d", Arguments(4), u"%n4"},
                                         FormatCase{"PercentWithFlags", u"%5%", {}, u"%5%"}));

// The typed calls know how many arguments there are and what they are.
INSTANTIATE_TEST_SUITE_P(Arguments, Conversions,
                         testing::Values(FormatCase{"Missing", u"%d %d", Arguments(1), u"1 %d"},
                                         FormatCase{"MissingAfterStar", u"%*d", Arguments(5), u"%*d"},
                                         FormatCase{"NoneAtAll", u"%s", {}, u"%s"},
                                         FormatCase{"NumberForText", u"%s %d", Arguments(42, 7), u"%s 7"},
                                         FormatCase{"PointerForText", u"%s", Arguments(&probe), u"%s"},
                                         FormatCase{"TextForNumber", u"%d", Arguments(u"text"), u"%d"},
                                         FormatCase{"FloatForNumber", u"%d|%x", Arguments(1.5, 1.5), u"%d|%x"},
                                         FormatCase{"TextForCharacter", u"%c", Arguments(u"t"), u"%c"},
                                         FormatCase{"TextForFloat", u"%f", Arguments(u"t"), u"%f"},
                                         FormatCase{"FloatForStar", u"%*d", Arguments(1.0, 5), u"%*d"},
                                         FormatCase{"ExtraIgnored", u"%d", Arguments(1, 2, 3), u"1"}));

void SomeFunction() {}

// The address differs between builds and runs, so no text can be written down for it. The function
// pointer is compared with the same address passed as an object pointer.
TEST(Conversions, FunctionPointerPrintsItsAddress)
{
    WCHAR buffer[64];
    FormatString(buffer, std::size(buffer), u"%p", &SomeFunction);
    WCHAR expected[64];
    FormatString(expected, std::size(expected), u"%p", reinterpret_cast<const void*>(&SomeFunction));
    EXPECT_EQ(std::u16string(buffer), std::u16string(expected));
}

TEST(Conversions, HugePrecisionPadsWithZeros)
{
    static WCHAR buffer[3000];
    // "0." and 1500 decimals make 1502 units; the first decimal is the 5, which leaves 1499 zeros.
    EXPECT_EQ(FormatString(buffer, std::size(buffer), u"%.1500f", 0.5), 1502);
    EXPECT_EQ(std::u16string(buffer), u"0.5" + std::u16string(1499, u'0'));
    // The count is 2 for "2.", 1200 decimals and 4 for "e+00", 1206 in all.
    EXPECT_EQ(FormatString(buffer, std::size(buffer), u"%.1200e", 2.0), 1206);
    EXPECT_EQ(std::u16string(buffer), u"2." + std::u16string(1200, u'0') + u"e+00");
    bool truncated = false;
    // The precision asks for two thousand million digits while the buffer holds ten units. The
    // leading zeros come first, so the nine units that fit are all zeros and the 1 is never
    // reached.
    EXPECT_EQ(FormatStringChecked(buffer, 10, &truncated, u"%.2000000000d", 1), 9);
    EXPECT_EQ(std::u16string(buffer), u"000000000");
    EXPECT_TRUE(truncated);
    // This width doesn't fit in 32 bits. It must still act as a very large one: nine spaces are
    // stored, with no wrapping to a small or negative width.
    EXPECT_EQ(FormatStringChecked(buffer, 10, &truncated, u"%99999999999d", 1), 9);
    EXPECT_EQ(std::u16string(buffer), u"         ");
    EXPECT_TRUE(truncated);
}

// --- Bounds ---------------------------------------------------------------

struct CutCase {
    // A row has no expected text, because the test formats it once into a large buffer and uses
    // that output as the reference.
    const char* name;
    const WCHAR* format;
    std::vector<FormatArgument> arguments;
};

class Cuts : public testing::TestWithParam<CutCase> {};

// Every capacity from 0 to past the end stores the longest prefix that fits,
// terminates it and writes nothing beyond.
TEST_P(Cuts, EveryCapacityAroundTheEnd)
{
    const CutCase& row = GetParam();
    WCHAR full[256];
    bool truncated = true;
    const int fullLength = FormatStringArguments(full, std::size(full), &truncated, row.format, row.arguments.data(),
                                                 row.arguments.size());
    // Stops the test here, since a reference that was itself cut would make every comparison below
    // meaningless.
    ASSERT_FALSE(truncated);
    const std::u16string expected(full);
    // For a text of N units, capacity N is the last that cuts, N + 1 the first that fits and N + 2
    // leaves a slot spare.
    for (size_t capacity = 0; capacity <= expected.size() + 2; ++capacity) {
        WCHAR buffer[256];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        const int count =
            FormatStringArguments(buffer, capacity, &truncated, row.format, row.arguments.data(), row.arguments.size());
        // One slot goes to the terminator. "Hello, world!" has 13 units: capacity 5 keeps 4,
        // capacity 13 keeps 12, and from 14 on all 13 are kept. Capacity 0 has no slot even for
        // the terminator and is handled apart, as capacity - 1 would wrap round.
        const size_t kept = capacity == 0 ? 0 : std::min(capacity - 1, expected.size());
        EXPECT_EQ(count, static_cast<int>(kept)) << capacity;
        EXPECT_EQ(truncated, capacity <= expected.size()) << capacity;
        // With capacity 0 the buffer holds only '#' and no terminator, so reading it as a string
        // would run off its end.
        if (capacity > 0) {
            EXPECT_EQ(std::u16string(buffer), expected.substr(0, kept)) << capacity;
        }
        // The first slot past the capacity must still hold its filler; for capacity 0 that is the
        // very first slot.
        EXPECT_EQ(buffer[capacity], u'#') << capacity;
    }
    EXPECT_EQ(fullLength, static_cast<int>(expected.size()));
}

// The rows let the cut fall inside different pieces of output: plain text, a sign with its zero
// padding, a 0x prefix, trailing spaces, an exponent, converted narrow text and a malformed
// conversion copied as it stands.
INSTANTIATE_TEST_SUITE_P(Texts, Cuts,
                         testing::Values(CutCase{"Texts", u"%s, %s!", Arguments(u"Hello", u"world")},
                                         CutCase{"PaddedNumber", u"[%08d]", Arguments(-1234)},
                                         CutCase{"HexWithPrefix", u"%#10x", Arguments(0xABCD)},
                                         CutCase{"LeftAlignedText", u"%-12s|", Arguments(u"abc")},
                                         CutCase{"Floating", u"%+.4e", Arguments(-1234.5)},
                                         CutCase{"NarrowText", u"<%S>", Arguments("narrow")},
                                         CutCase{"Malformed", u"%y%q%", {}}));

// The text is longer than any capacity used, and the buffer has one slot more than the 260 passed
// to the calls. A write one past the capacity therefore lands inside the array, where it can be
// seen.
class LongText : public testing::Test {
protected:
    std::u16string text = std::u16string(300, u'x');
    WCHAR buffer[261];

    void SetUp() override { std::fill(std::begin(buffer), std::end(buffer), u'#'); }
    // A capacity of 260 stores 259 units and puts the terminator at index 259; index 260 lies
    // outside and must keep its filler.
    void ExpectCutAt259()
    {
        EXPECT_EQ(std::u16string(buffer), std::u16string(259, u'x'));
        EXPECT_EQ(buffer[260], u'#');
    }
};

TEST_F(LongText, ThroughA260CharacterBuffer)
{
    bool truncated = false;
    EXPECT_EQ(FormatStringChecked(buffer, 260, &truncated, u"%s", text.c_str()), 259);
    EXPECT_TRUE(truncated);
    ExpectCutAt259();
}

// The same cut is reported in different ways, -1 from the two printf forms and an error code from
// StringCchPrintf, yet each leaves the terminated prefix in the buffer.
TEST_F(LongText, PlatformCallsReportTheCut)
{
    EXPECT_EQ(swprintf(buffer, 260, u"%s", text.c_str()), -1);
    ExpectCutAt259();
    EXPECT_EQ(_snwprintf(buffer, 260, u"%s", text.c_str()), -1);
    ExpectCutAt259();
    EXPECT_EQ(StringCchPrintf(buffer, 260, u"%s", text.c_str()), STRSAFE_E_INSUFFICIENT_BUFFER);
    ExpectCutAt259();
}

TEST_F(LongText, WsprintfIsBoundByItsArray)
{
    // The call passes no capacity: wsprintf takes it from the array type, so the size declared
    // here is the bound. Unlike swprintf it returns the stored count when the text is cut.
    WCHAR line[260];
    EXPECT_EQ(wsprintf(line, u"%s", text.c_str()), 259);
    EXPECT_EQ(std::u16string(line), std::u16string(259, u'x'));
}

TEST(PlatformCalls, ReturnValuesWhenTheTextFits)
{
    WCHAR buffer[6];
    EXPECT_EQ(swprintf(buffer, 6, u"%d", 12345), 5);
    EXPECT_EQ(std::u16string(buffer), u"12345");
    // Filling every slot would leave no room for the terminator: a cut.
    EXPECT_EQ(swprintf(buffer, 5, u"%d", 12345), -1);
    EXPECT_EQ(std::u16string(buffer), u"1234");
    EXPECT_EQ(swprintf(buffer, 0, u"%d", 1), -1);
    EXPECT_EQ(StringCchPrintf(buffer, 6, u"%s", u"abc"), S_OK);
    // A capacity of zero or a null buffer is a wrong parameter to StringCchPrintf and gets its own
    // code, separate from the one for a cut.
    EXPECT_EQ(StringCchPrintf(buffer, 0, u"%s", u"abc"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchPrintf(nullptr, 6, u"%s", u"abc"), STRSAFE_E_INVALID_PARAMETER);
}

TEST(PlatformCalls, ZeroCapacityWritesNothing)
{
    WCHAR buffer[2] = {u'#', u'#'};
    bool truncated = false;
    // With no slot at all, text that has any length counts as cut, and not even a terminator is
    // stored.
    EXPECT_EQ(FormatStringChecked(buffer, 0, &truncated, u"abc"), 0);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(buffer[0], u'#');
}

TEST(PlatformCalls, NullBufferWritesNothing)
{
    bool truncated = false;
    // A null buffer is treated like capacity 0, whatever capacity is passed with it.
    EXPECT_EQ(FormatStringChecked(nullptr, 8, &truncated, u"abc"), 0);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(swprintf(nullptr, 8, u"abc"), -1);
}

TEST(PlatformCalls, NullFormatGivesEmptyText)
{
    // Starts with text in it, so an empty result proves that a terminator was written to the first
    // slot.
    WCHAR buffer[4] = u"abc";
    EXPECT_EQ(FormatString(buffer, 4, nullptr), 0);
    EXPECT_EQ(buffer[0], 0);
}

// Inside a requires expression a call that finds no overload makes the concept false and isn't a
// compile error, so the assertions below can check that a call is refused.
template <class Buffer>
concept AcceptedByWsprintf = requires(Buffer buffer)
{
    wsprintf(buffer, u"%d", 1);
};
static_assert(AcceptedByWsprintf<WCHAR (&)[16]>);
// A bare pointer carries no length to bound the output by, so such a call must not compile.
static_assert(!AcceptedByWsprintf<WCHAR*>);

// --- va_list --------------------------------------------------------------

int FormatThroughVaList(WCHAR* buffer, size_t capacity, const WCHAR* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The list is used once only: after a callee has read from it, its state is indeterminate and
    // nothing but va_end may follow.
    int count = FormatStringV(buffer, capacity, format, arguments);
    va_end(arguments);
    return count;
}

bool CutThroughVaList(WCHAR* buffer, size_t capacity, const WCHAR* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    bool truncated = false;
    FormatStringCheckedV(buffer, capacity, &truncated, format, arguments);
    va_end(arguments);
    return truncated;
}

TEST(VaList, ReadsArgumentsAsTheFormatSays)
{
    WCHAR buffer[256];
    const LONG memory = -7;
    const DWORD ticks = 0xFFFFFFFFu;
    const WCHAR* format = u"%d %ld %lu %lld %I64u %zu %hd|%s|%S|%hs|%c|%C|%.2f|%*d|%y|%%|%s";
    // Here only the format tells the types, so one wrong read can spoil the arguments behind it.
    // 65535 under %hd comes back as -1, and %*d takes two values, 4 and 9. Neither %y nor %% takes
    // one, which is why the last %s still meets the null pointer.
    int count = FormatThroughVaList(buffer, std::size(buffer), format, 1, memory, ticks, -2LL, 3ULL, size_t{4}, 65535,
                                    u"wide", "narrow", "hs", u'w', 'n', 2.5, 4, 9, static_cast<const WCHAR*>(nullptr));
    const std::u16string expected = u"1 -7 4294967295 -2 3 4 -1|wide|narrow|hs|w|n|2.50|   9|%y|%|(null)";
    EXPECT_EQ(std::u16string(buffer), expected);
    EXPECT_EQ(count, static_cast<int>(expected.size()));
}

TEST(VaList, BoundedLikeTheTypedForm)
{
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // "abc-42" has 6 units. Capacity 5 keeps 4 of them and the terminator, so index 5 is the first
    // slot that must stay untouched; capacity 8 holds everything.
    EXPECT_TRUE(CutThroughVaList(buffer, 5, u"%s-%d", u"abc", 42));
    EXPECT_EQ(std::u16string(buffer), u"abc-");
    EXPECT_EQ(buffer[5], u'#');
    EXPECT_FALSE(CutThroughVaList(buffer, 8, u"%s-%d", u"abc", 42));
}

}  // namespace
