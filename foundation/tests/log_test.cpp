// The debug log: where the file lands, the bytes of its lines (UTF-16LE, no
// byte-order mark, CR LF, the time and memory columns, "quit" last), long
// messages cut without overrun, a second start truncating the first log.
#include "foundation/log.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The test program's own log; the tests open and close it as they need.
LogFile mainLog;

namespace {
// The profile's available memory, as the memory column shows it.
constexpr char16_t FreeMemoryText[] = u"50331648";

// Binary mode keeps CR LF and zero bytes as stored, so comparisons see the log's exact bytes. A
// file that cannot be opened gives an empty string, which then fails the caller's comparison.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins the bytes in pairs, low byte first: 30 00 becomes the character 0. The casts to unsigned
// char keep a byte of 80 or more from spreading its sign into the high half, and the loop's bound
// drops an odd last byte.
std::u16string ReadText(const std::string& path)
{
    std::string bytes = ReadBytes(path);
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

class Log : public ::testing::Test {
protected:
    // The clock is set before a test opens a log, which is why every expected line can start with
    // the fixed 07:08:09.
    Log()
    {
        device.Control({"clock", "set", "2024-05-06T07:08:09"});
        device.UseDriver();
    }
    // Turns a path on the device into the host's path below the device's root, so the tests can
    // read the file with ordinary streams.
    std::string Host(const std::string& devicePath) const { return device.root() + devicePath; }

    fixture::Device device;
};

TEST_F(Log, LinesAreUtf16WithTheTimeAndQuitLast)
{
    {
        // The inner block matters: the destructor writes the quit line and closes the file, so the
        // log may be read only after the closing brace.
        LogFile log(u"kelvo Settings.log", LogColumns::TimeOnly);
        log.WriteLine(u"WM_Starting");
        log.Printf(u"%s (%d)", u"\\gfx\\x.png", 1);
    }
    const std::string bytes = ReadBytes(Host("/Windows/kelvo Settings.log"));
    ASSERT_GE(bytes.size(), 2u);
    // The length 4 is given because the text holds zero bytes, where a plain C string would end.
    // The literal is split because a 7 straight after \0 would be read as part of one octal
    // escape.
    EXPECT_EQ(bytes.substr(0, 4), std::string("0\0"
                                              "7\0",
                                              4))
        << "no byte-order mark, UTF-16LE";
    EXPECT_EQ(ReadText(Host("/Windows/kelvo Settings.log")),
              u"07:08:09 \tWM_Starting\r\n07:08:09 \t\\gfx\\x.png (1)\r\n07:08:09 \tquit\r\n");
}

TEST_F(Log, TheMemoryColumnShowsTheAvailablePhysicalMemory)
{
    {
        LogFile log(u"kelvo.log", LogColumns::FreeMemory);
        log.WriteLine(u"start");
    }
    const std::u16string memory = FreeMemoryText;
    EXPECT_EQ(ReadText(Host("/Windows/kelvo.log")),
              u"07:08:09 \t" + memory + u" \tstart\r\n07:08:09 \t" + memory + u" \tquit\r\n");
}

struct LengthCase {
    const char* name;
    LogColumns columns;
    size_t messageLength;
    // Printf cuts the formatted message itself to LogMessageLength - 1 characters before the line
    // is put together; WriteLine has only the cut of the whole line.
    bool viaPrintf;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

// Log is a plain fixture, so the parameter interface is added beside it; the cases keep the fixed
// clock and Host.
class LogCut : public Log, public ::testing::WithParamInterface<LengthCase> {};

// A line is cut at 259 characters, its CR LF going first; nothing of it
// spills into the next line.
TEST_P(LogCut, LongLinesAreCutNotOverrun)
{
    const LengthCase& c = GetParam();
    std::u16string message;
    // Runs through the alphabet over and over, so that a lost, doubled or shifted character shows
    // in the comparison.
    for (size_t i = 0; i < c.messageLength; ++i) message += static_cast<char16_t>(u'a' + i % 26);
    {
        LogFile log(u"long.log", c.columns);
        if (c.viaPrintf) log.Printf(u"%s", message.c_str());
        else log.WriteLine(message.c_str());
    }
    const std::u16string stamp =
        c.columns == LogColumns::FreeMemory ? u"07:08:09 \t" + std::u16string(FreeMemoryText) + u" \t" : u"07:08:09 \t";
    const std::u16string kept = c.viaPrintf ? message.substr(0, LogMessageLength - 1) : message;
    // Builds the whole line first and cuts it afterwards, so that the stamp and the CR LF count
    // towards the limit as well as the message.
    const std::u16string line = (stamp + kept + u"\r\n").substr(0, LogLineLength - 1);
    // The quit line's stamp follows directly. After a line that lost its CR LF, quit therefore
    // stands on the same line of text.
    EXPECT_EQ(ReadText(Host("/Windows/long.log")), line + stamp + u"quit\r\n");
}

// The time stamp with its blank and tab is 10 characters, so 247 more and CR LF make exactly 259.
// With 248 the line feed goes and the CR stays; with 300 only 249 message characters are left. The
// memory column adds 10, which moves the longest whole line to 237, and 240 loses its last
// character with the CR LF. The formatted 300 are cut to 255 first and then, by the line's limit,
// to 249.
INSTANTIATE_TEST_SUITE_P(Log, LogCut,
                         ::testing::Values(LengthCase{"LongestWholeLine", LogColumns::TimeOnly, 247, false},
                                           LengthCase{"OneMoreLosesTheLineFeed", LogColumns::TimeOnly, 248, false},
                                           LengthCase{"LongerLosesTheTail", LogColumns::TimeOnly, 300, false},
                                           LengthCase{"LongestWholeLineWithMemory", LogColumns::FreeMemory, 237, false},
                                           LengthCase{"LongerWithMemory", LogColumns::FreeMemory, 240, false},
                                           LengthCase{"FormattedMessageCutAt255", LogColumns::TimeOnly, 300, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Log, ASecondStartTruncatesTheFirstLog)
{
    {
        // The first text is the longer one on purpose: a second start that wrote over the file
        // without truncating it would leave a tail of it behind.
        LogFile first(u"Tarnel2.log", LogColumns::TimeOnly);
        first.WriteLine(u"a much longer first run than the second");
    }
    {
        LogFile second(u"Tarnel2.log", LogColumns::TimeOnly);
        second.WriteLine(u"b");
    }
    EXPECT_EQ(ReadText(Host("/Windows/Tarnel2.log")), u"07:08:09 \tb\r\n07:08:09 \tquit\r\n");
}

TEST_F(Log, ShortNamesAndDrivePathsAreUsedAsTheyStand)
{
    {
        // A name this short is not put beside the executable: the file lands in the device's root,
        // and the check below makes sure that no second one appears in \Windows.
        LogFile shortName(u"a.l", LogColumns::TimeOnly);
        shortName.WriteLine(u"short");
    }
    EXPECT_EQ(ReadText(Host("/a.l")), u"07:08:09 \tshort\r\n07:08:09 \tquit\r\n");
    EXPECT_FALSE(std::filesystem::exists(Host("/Windows/a.l")));

    // A drive path names no file here: the log is not created and every
    // write fails quietly.
    LogFile drive(u"C:\\kelvo.log", LogColumns::TimeOnly);
    // A failed open leaves INVALID_HANDLE_VALUE, while a default or moved-from log holds nullptr.
    // Writing has to cope with both.
    EXPECT_EQ(drive.file, INVALID_HANDLE_VALUE);
    drive.WriteLine(u"lost");
}

TEST_F(Log, ANameThatDoesNotFitBesideTheExecutableMakesNoLog)
{
    // "\Windows\" and 251 characters are just over the 259 a path may hold.
    const std::u16string name = std::u16string(247, u'n') + u".log";
    LogFile log(name.c_str(), LogColumns::TimeOnly);
    EXPECT_EQ(log.file, INVALID_HANDLE_VALUE);
    log.WriteLine(u"lost");
    EXPECT_FALSE(std::filesystem::exists(Host("/Windows/" + Utf8FromWide(name))));
}

TEST_F(Log, MainLogTakesLogPrintfAndOutsideTextStaysText)
{
    // LogPrintf writes to this global, so the test moves an open log into it and must put an empty
    // one back for the tests after it.
    mainLog = LogFile(u"kelvoc.log", LogColumns::TimeOnly);
    LogPrintf(u"Angle=%d", 4);
    LogPrintf(u"%s", u"100%d %s");  // an outside text is never a format
    mainLog = LogFile();            // closes it: "quit" last
    EXPECT_EQ(mainLog.file, nullptr);
    LogPrintf(u"after");  // no log: nothing happens
    EXPECT_EQ(ReadText(Host("/Windows/kelvoc.log")),
              u"07:08:09 \tAngle=4\r\n07:08:09 \t100%d %s\r\n07:08:09 \tquit\r\n");
}

TEST_F(Log, AMovedLogIsClosedOnce)
{
    {
        LogFile first(u"moved.log", LogColumns::TimeOnly);
        // The move must empty the source, because both objects are destroyed at the end of the
        // block, second before first. A handle left in first would bring a second quit and a
        // second close.
        LogFile second(std::move(first));
        EXPECT_EQ(first.file, nullptr);
        second.WriteLine(u"kept");
    }
    EXPECT_EQ(ReadText(Host("/Windows/moved.log")), u"07:08:09 \tkept\r\n07:08:09 \tquit\r\n");
}

TEST_F(Log, ANotBuiltFunctionSaysSoOnceAndOnlyWithTheLogOn)
{
    mainLog = LogFile(u"stubs.log", LogColumns::TimeOnly);
    logEnabled = 0;
    // With the log off this call writes nothing and must not use up the name's one report: the
    // first call after logEnabled is set still writes its line. The report is kept per name, so
    // GetAP gets a line of its own.
    NotBuiltYet(u"DrawWeather");
    logEnabled = 1;
    NotBuiltYet(u"DrawWeather");
    NotBuiltYet(u"DrawWeather");
    NotBuiltYet(u"GetAP");
    logEnabled = 0;
    // The quit line is written although logEnabled is already 0; the switch does not hold back the
    // line that closes a log.
    mainLog = LogFile();
    EXPECT_EQ(ReadText(Host("/Windows/stubs.log")),
              u"07:08:09 \tDrawWeather is not built yet\r\n07:08:09 \tGetAP is not built yet\r\n07:08:09 \tquit\r\n");
}
}  // namespace
