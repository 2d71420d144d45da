/*
 * Checks the platform's error, message, local-memory and rounding calls directly, with no device
 * behind them. SystemText turns a code into its message text through a fixed buffer, and most
 * message tests compare that text, while others call FormatMessage themselves to choose flags and
 * sizes. The last error is state that belongs to a thread and outlives a successful call, so the
 * tests that read it after a failing call first set it to zero. Two tables drive the remaining
 * checks, one of error codes and one of MulDiv operands with the expected result.
 */
#include "platform/error.h"

#include <gtest/gtest.h>

#include <climits>
#include <algorithm>
#include <ostream>
#include <string>
#include <thread>

#include "platform/mathutil.h"
#include "platform/text.h"

namespace {

// Rows print as their names, which also name the test cases.
template <class Row>
requires requires(const Row& row) { row.name; }
// The constraint keeps this overload to types with a name member. GoogleTest finds it by
// argument-dependent lookup, so it must stay in the same namespace as the row types.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// --- Last error -----------------------------------------------------------

TEST(LastError, IsKeptPerThread)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    // 99 is not an expected value, so the ERROR_SUCCESS check passes only if the new thread really
    // read its own, still untouched error.
    DWORD seenByNewThread = 99;
    DWORD setByOtherThread = 0;
    std::thread other([&] {
        seenByNewThread = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
        setByOtherThread = GetLastError();
    });
    // The join must come before the checks: it makes the two locals readable here, and it ensures
    // the other thread has already set ERROR_ACCESS_DENIED when this thread's error is checked for
    // being unchanged.
    other.join();
    EXPECT_EQ(seenByNewThread, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(setByOtherThread, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// --- System messages ------------------------------------------------------

std::u16string SystemText(DWORD code)
{
    WCHAR buffer[256];
    DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                 256, nullptr);
    // A failed call returns 0 and becomes a marker that differs from the real texts. The last
    // error is left as FormatMessage set it, so a caller can still check it.
    if (length == 0) return u"<none>";
    // The returned length leaves out the terminator, so it must equal the size of the string read
    // up to that terminator.
    EXPECT_EQ(length, std::u16string(buffer).size());
    return buffer;
}

// Every code that platform/error.h names has its text.
class EveryCode : public testing::TestWithParam<DWORD> {};

// The text must end in a full stop, carriage return and line feed. The size check has to stop the
// test first, because size() - 3 would wrap around on a shorter text and make substr throw.
TEST_P(EveryCode, HasAnEnglishLine)
{
    std::u16string text = SystemText(GetParam());
    ASSERT_NE(text, u"<none>");
    ASSERT_GT(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), u".\r\n");
}

// ERROR_SUCCESS is in the list too, so code 0 needs a text like the failures do.
INSTANTIATE_TEST_SUITE_P(
    ErrorHeader, EveryCode,
    testing::Values(ERROR_SUCCESS, ERROR_INVALID_FUNCTION, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                    ERROR_TOO_MANY_OPEN_FILES, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY,
                    ERROR_OUTOFMEMORY, ERROR_NO_MORE_FILES, ERROR_WRITE_FAULT, ERROR_READ_FAULT,
                    ERROR_SHARING_VIOLATION, ERROR_HANDLE_EOF, ERROR_NOT_SUPPORTED, ERROR_FILE_EXISTS,
                    ERROR_INVALID_PARAMETER, ERROR_BROKEN_PIPE, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_NAME,
                    ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND, ERROR_DIR_NOT_EMPTY, ERROR_BAD_PATHNAME,
                    ERROR_ALREADY_EXISTS, ERROR_FILENAME_EXCED_RANGE, ERROR_MORE_DATA, WAIT_TIMEOUT,
                    ERROR_NO_MORE_ITEMS, ERROR_BADDB, ERROR_BADKEY, ERROR_CANTOPEN, ERROR_CANTREAD, ERROR_CANTWRITE,
                    ERROR_KEY_DELETED, ERROR_INVALID_WINDOW_HANDLE, ERROR_INVALID_INDEX, ERROR_CLASS_ALREADY_EXISTS,
                    ERROR_CLASS_DOES_NOT_EXIST, ERROR_TIMEOUT, ERROR_DEVICE_NOT_AVAILABLE));

// The comparison is exact, line end included, so a change of wording or of the trailing "\r\n"
// fails here.
TEST(SystemMessages, KnownTexts)
{
    EXPECT_EQ(SystemText(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified.\r\n");
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED), u"Access is denied.\r\n");
    EXPECT_EQ(SystemText(ERROR_INVALID_PARAMETER), u"The parameter is incorrect.\r\n");
    EXPECT_EQ(SystemText(ERROR_CLASS_ALREADY_EXISTS), u"Class already exists.\r\n");
}

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
// hence the cast. The call stores a new block there, which the caller owns and must give back with
// LocalFree; a null result from that means success.
TEST(SystemMessages, AllocatedBufferIsFreedWithLocalFree)
{
    LPWSTR text = nullptr;
    DWORD length =
        FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                      nullptr, ERROR_NOT_ENOUGH_MEMORY, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"Not enough storage is available to process this command.\r\n");
    EXPECT_EQ(length, std::u16string(text).size());
    EXPECT_EQ(LocalFree(text), nullptr);
}

TEST(SystemMessages, AllocationHonoursTheMinimumSize)
{
    LPWSTR text = nullptr;
    // When the call allocates, the size argument is a minimum in characters and not a limit, so
    // 400 applies although the message is far shorter.
    ASSERT_GT(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_TIMEOUT, 0,
                            reinterpret_cast<LPWSTR>(&text), 400, nullptr),
              0u);
    // The caller may use all 400 characters it asked for.
    std::fill(text, text + 400, u'x');
    LocalFree(text);
}

TEST(SystemMessages, BufferSizes)
{
    const std::u16string expected = u"Access is denied.\r\n";
    WCHAR buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The text has 19 characters, so 20 is the smallest buffer that also holds the terminator. The
    // successful call still returns 19.
    const DWORD fitting = static_cast<DWORD>(expected.size() + 1);
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, fitting, nullptr),
              expected.size());
    EXPECT_EQ(std::u16string(buffer), expected);

    // Refilling the buffer lets the last check show that a call with room for only 19 characters
    // writes nothing at the start, rather than a cut-off text.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SetLastError(0);
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, fitting - 1, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buffer[0], u'#');
}

TEST(SystemMessages, MaxWidthDropsTheLineEnd)
{
    // With the width mask the trailing "\r\n" is gone and no space takes its place, which leaves
    // 17 characters.
    WCHAR buffer[64];
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, ERROR_ACCESS_DENIED, 0, buffer,
                  64, nullptr);
    EXPECT_EQ(std::u16string(buffer), u"Access is denied.");
}

TEST(SystemMessages, Failures)
{
    WCHAR buffer[64];
    SetLastError(0);
    // No text exists for 9999, so SystemText returns its marker and the error from FormatMessage
    // is still there to read.
    EXPECT_EQ(SystemText(9999), u"<none>");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // The pointer starts out non-null on purpose: the null check below then proves that the failed
    // call cleared it.
    LPWSTR text = reinterpret_cast<LPWSTR>(buffer);
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 9999, 0,
                            reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(text, nullptr);

    SetLastError(0);
    // Text supplied by the caller is refused as unsupported, not as a bad parameter.
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_STRING, u"text", 0, 0, buffer, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    SetLastError(0);
    // A null buffer is refused even though a size of 64 is claimed for it.
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, nullptr, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// --- Local memory ---------------------------------------------------------

TEST(LocalMemory, ZeroedAndPlainAllocations)
{
    auto* zeroed = static_cast<unsigned char*>(LocalAlloc(LPTR, 64));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(zeroed[i], 0) << i;
    EXPECT_EQ(LocalFree(zeroed), nullptr);

    // A request for zero bytes still yields a real pointer, which has to be freed, so null can
    // keep its meaning of failure. Freeing null itself counts as success.
    void* empty = LocalAlloc(LMEM_FIXED, 0);
    EXPECT_NE(empty, nullptr);
    LocalFree(empty);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(LocalMemory, MoveableMemoryIsRefused)
{
    SetLastError(0);
    // The request fails outright instead of quietly handing back fixed memory.
    EXPECT_EQ(LocalAlloc(0x0002, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// --- MulDiv ---------------------------------------------------------------

struct MulDivCase {
    const char* name;
    int number;
    int numerator;
    int denominator;
    // -1 is also what MulDiv returns for a zero denominator or an overflow, so the value alone
    // does not tell a caller which happened.
    int expected;
};

class MulDivs : public testing::TestWithParam<MulDivCase> {};

// The result is number times numerator over denominator, with halves rounded away from zero: 3 * 5
// / 2 is 7.5 and gives 8, and -7.5 gives -8.
TEST_P(MulDivs, RoundHalfAwayFromZero)
{
    const MulDivCase& row = GetParam();
    EXPECT_EQ(MulDiv(row.number, row.numerator, row.denominator), row.expected);
}

// The product may exceed 32 bits as long as the quotient fits, as in INT_MAX * INT_MAX / INT_MAX.
// INT_MIN * -1 would be 2147483648, one above INT_MAX, so it yields -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MulDivs,
    testing::Values(MulDivCase{"Exact", 10, 3, 2, 15}, MulDivCase{"ScaleTo192Dpi", 100, 192, 96, 200},
                    MulDivCase{"HalfUp", 3, 5, 2, 8}, MulDivCase{"HalfDownWhenNegative", -3, 5, 2, -8},
                    MulDivCase{"NegativeNumerator", 3, -5, 2, -8}, MulDivCase{"NegativeDenominator", 3, 5, -2, -8},
                    MulDivCase{"AllNegative", -3, -5, -2, -8}, MulDivCase{"TwoNegatives", -3, -5, 2, 8},
                    MulDivCase{"ThirdRoundsDown", 4, 1, 3, 1}, MulDivCase{"TwoThirdsRoundUp", 5, 1, 3, 2},
                    MulDivCase{"NegativeTwoThirds", -5, 1, 3, -2}, MulDivCase{"ZeroProduct", 0, 5, -3, 0},
                    MulDivCase{"SmallNegativeToZero", -1, 1, 3, 0}, MulDivCase{"ZeroDenominator", 7, 1, 0, -1},
                    MulDivCase{"WideProduct", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                    MulDivCase{"FitAspect", 480, 320, 640, 240}, MulDivCase{"Overflow", INT_MAX, 2, 1, -1},
                    MulDivCase{"NegativeOverflow", INT_MIN, 2, 1, -1},
                    MulDivCase{"SmallestFits", INT_MIN, 1, 1, INT_MIN},
                    MulDivCase{"NegatedSmallestOverflows", INT_MIN, -1, 1, -1},
                    MulDivCase{"SmallestDenominator", INT_MIN, INT_MIN, INT_MIN, INT_MIN}));

}  // namespace
