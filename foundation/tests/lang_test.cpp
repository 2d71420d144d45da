// The lang.ini lookup: the first piece with the key wins, nothing trimmed,
// cut to the field, the default without a file or a key; and every entry of
// the lang.ini the suite installs.
#include "foundation/lang.h"
#include "platform/tests/device_fixture.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Writes lang.ini files byte by byte into a test device's folder and looks texts up in them
// through OpenLangFile, ReadLangString and CloseLangFile. LangFile prepares the device and the
// folder for each test, and a test writes its file before opening it. The table checks one lookup
// per file; the tests after it cover a missing file, several lookups through one open file, and
// the installed texts. The last test needs no device and checks how PutNumberInText fills a text.
constexpr WCHAR kFolder[] = u"\\Program Files\\Kelvo";

// The bytes of a UTF-16LE file holding the text.
std::string Utf16File(const std::u16string& text, bool byteOrderMark)
{
    std::string bytes = byteOrderMark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : text) {
        // The low byte goes first, as UTF-16LE wants it.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

class LangFile : public ::testing::Test {
protected:
    LangFile()
    {
        device.UseDriver();
        std::filesystem::create_directories(Host());
    }
    std::string Host() const { return device.root() + "/Program Files/Kelvo"; }
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before a test opens it. Binary mode keeps CR and LF as given.
    void Write(const std::string& bytes) { std::ofstream(Host() + "/lang.ini", std::ios::binary) << bytes; }

    fixture::Device device;
};

// One file, one lookup and its result. The size counts the terminating zero, so a field of 30
// holds 29 characters.
struct LookupCase {
    const char* name;
    std::u16string file;
    bool byteOrderMark;
    const WCHAR* key;
    const WCHAR* defaultText;
    size_t size;
    std::u16string expected;
};

// GoogleTest finds this by its name and prints the row's name for a failed case instead of its raw
// bytes.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// The long rows count on pieces of 259 characters, the mark included. In ValueEndsWithItsPiece the
// mark, 249 fillers and the 5 characters of the key make 255, which leaves room for "abcd". In
// KeySplitByAPiece the mark and 255 fillers make 256, so the piece ends after "s_I" and the next
// line's whole key is the first match. A comment line gets no special treatment: a key inside it
// matches too.
const LookupCase kLookups[] = {
    {"FirstLineWins", u"s_Busy=busy one\r\ns_Busy=busy two\r\n", true, u"s_Busy=", u"busy", 20, u"busy one"},
    {"CommentWithTheKeyWins", u"; old s_Busy=occupied\r\ns_Busy=busy\r\n", true, u"s_Busy=", u"x", 20, u"occupied"},
    {"KeyAnywhereInTheLine", u"s_Day=day\r\nxx s_In=dans\r\n", true, u"s_In=", u"in", 10, u"dans"},
    {"LeadingSpacesKept", u"s_Send=  Send \r\n", true, u"s_Send=", u"Send", 10, u"  Send "},
    {"CutToTheField", u"s_EnterPw=" + Repeat(u'p', 40) + u"\r\n", true, u"s_EnterPw=", u"Enter Password", 30,
     Repeat(u'p', 29)},
    {"LfLineEndsStayInTheValue", u"s_In=in\ns_Day=day\n", true, u"s_Day=", u"x", 10, u"day\n"},
    {"EndsAtTheFirstCr", u"s_In=a\rb\r\n", true, u"s_In=", u"x", 10, u"a"},
    {"LastLineWithoutLineEnd", u"s_In=in\r\ns_Day=jour", true, u"s_Day=", u"x", 10, u"jour"},
    {"WithoutByteOrderMark", u"s_In=in\r\n", false, u"s_In=", u"x", 10, u"in"},
    {"OnTheFirstLineAfterTheMark", u"s_In=dans\r\n", true, u"s_In=", u"x", 10, u"dans"},
    {"EmptyValueIsNotTheDefault", u"s_In=\r\ns_In=in\r\n", true, u"s_In=", u"x", 10, u""},
    {"KeysAreCaseSensitive", u"S_IN=dans\r\n", true, u"s_In=", u"in", 10, u"in"},
    {"MissingKeyGivesTheDefault", u"s_Day=day\r\n", true, u"s_Hour=", u"hour", 10, u"hour"},
    {"DefaultCutToTheField", u"", true, u"s_Emergency=", u"Emergency Call", 5, u"Emer"},
    {"NullDefaultIsEmpty", u"s_Day=day\r\n", true, u"s_Hour=", nullptr, 10, u""},
    {"SizeOneGivesEmpty", u"s_In=in\r\n", true, u"s_In=", u"x", 1, u""},
    // A line of more than 259 characters arrives in pieces: a key after the
    // first piece is found in the next one, a value ends with its piece, and
    // a key split by the end of a piece is not found. The byte-order mark is
    // the first character of the first piece.
    {"KeyInALaterPiece", Repeat(u'x', 270) + u"s_In=late\r\n", true, u"s_In=", u"x", 10, u"late"},
    {"ValueEndsWithItsPiece", Repeat(u'x', 249) + u"s_In=abcdefghij\r\n", true, u"s_In=", u"x", 20, u"abcd"},
    {"KeySplitByAPiece", Repeat(u'x', 255) + u"s_In=split\r\ns_In=whole\r\n", true, u"s_In=", u"x", 10, u"whole"},
};

class LangLookup : public LangFile, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LangLookup, FollowsTheLookupRule)
{
    const LookupCase& c = GetParam();
    Write(Utf16File(c.file, c.byteOrderMark));
    FILE* file = OpenLangFile(kFolder);
    ASSERT_NE(file, nullptr);
    // Four cells beyond the field hold a marker, so a write just past the end shows up without
    // leaving the vector.
    std::vector<WCHAR> out(c.size + 4, u'#');
    ReadLangString(file, c.key, out.data(), c.defaultText, c.size);
    EXPECT_EQ(std::u16string(out.data()), c.expected) << Utf8FromWide(out.data());
    EXPECT_EQ(out[c.size], u'#') << "written past the field";
    CloseLangFile(file);
}

INSTANTIATE_TEST_SUITE_P(Lang, LangLookup, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LangFile, WithoutAFileEveryLookupGivesItsDefault)
{
    // The fixture has made the folder but no file yet, so this open fails for want of lang.ini
    // alone.
    EXPECT_EQ(OpenLangFile(kFolder), nullptr);
    EXPECT_EQ(OpenLangFile(u"\\Program Files\\Nothing"), nullptr);
    // The folder has 256 characters, and "\lang.ini" brings the path to 265.
    std::u16string longFolder = u"\\" + Repeat(u'f', 255);
    Write(Utf16File(u"s_In=dans\r\n", true));
    EXPECT_EQ(OpenLangFile(longFolder.c_str()), nullptr) << "a path that does not fit";
    WCHAR out[10] = u"untouched";
    // A null file is a valid argument that yields the default, and closing null is accepted below,
    // so a caller can open, read and close without checking for a missing file.
    ReadLangString(nullptr, u"s_Cancel=", out, u"Cancel", 10);
    EXPECT_EQ(std::u16string(out), u"Cancel");
    ReadLangString(nullptr, u"s_Cancel=", out, u"Cancel", 0);
    EXPECT_EQ(std::u16string(out), u"Cancel") << "a size of 0 writes nothing";
    CloseLangFile(nullptr);
}

TEST_F(LangFile, LookupsInAnyOrderRewindTheFile)
{
    Write(Utf16File(u"s_In=dans\r\ns_Day=jour\r\ns_Hour=heure\r\n", true));
    FILE* file = OpenLangFile(kFolder);
    ASSERT_NE(file, nullptr);
    WCHAR out[10];
    // The keys stand in the order In, Day, Hour. Asking for the last one first leaves the file
    // read to its end, so the next lookup succeeds only if it starts again from the top.
    for (auto [key, text] : {std::pair{u"s_Hour=", u"heure"}, std::pair{u"s_In=", u"dans"},
                             std::pair{u"s_Day=", u"jour"}, std::pair{u"s_Hour=", u"heure"}}) {
        ReadLangString(file, key, out, u"?", 10);
        EXPECT_EQ(std::u16string(out), text);
    }
    CloseLangFile(file);
}

// The suite's own file: every entry comes back as its line holds it.
TEST_F(LangFile, EveryEntryOfTheInstalledFile)
{
    auto source = std::filesystem::path(KELVO_SOURCE_DIR) / "lang" / "lang.ini";
    std::ifstream in(source, std::ios::binary);
    ASSERT_TRUE(in) << source;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Write(bytes);
    ASSERT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    std::u16string text;
    // Starts at 2 to pass over the byte-order mark. The bytes are made unsigned before they are
    // joined, since a signed char of 0x80 or more would fill the high bits with ones.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);

    FILE* file = OpenLangFile(kFolder);
    ASSERT_NE(file, nullptr);
    int entries = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(u"\r\n", start);
        ASSERT_NE(end, std::u16string::npos) << "every line ends with CR LF";
        std::u16string line = text.substr(start, end - start);
        // Moves on before the line is judged, so that a skipped line cannot be read again forever.
        start = end + 2;
        size_t equals = line.find(u'=');
        if (line.empty() || line[0] == u';' || equals == std::u16string::npos) continue;
        // The key keeps its "=", as ReadLangString expects, and the value runs from the first "=",
        // so it may hold others.
        std::u16string key = line.substr(0, equals + 1), value = line.substr(equals + 1);
        WCHAR out[LangLineLength];
        ReadLangString(file, key.c_str(), out, u"(default)", LangLineLength);
        // As the first match in the file wins, this also fails when an earlier line, even a
        // comment, contains the same key with a different text after it.
        EXPECT_EQ(std::u16string(out), value) << Utf8FromWide(key.c_str());
        ++entries;
    }
    // Must change with the number of entries in lang.ini; it also catches a loop that skipped
    // lines it should have read.
    EXPECT_EQ(entries, 217);

    struct Field {
        const WCHAR* key;
        size_t size;
        const WCHAR* text;
    };
    // The busy message is 29 characters long and fills its field of 30 to the last place.
    for (Field f : {Field{u"s_ZqUText=", 30, u"slide to unlock"}, Field{u"m_About=", 50, u"About"},
                    Field{u"s_BusySMSBody=", 30, u"I'm busy right now. I'll call"}, Field{u"s_In=", 10, u"in"}}) {
        WCHAR out[LangLineLength];
        ReadLangString(file, f.key, out, u"(default)", f.size);
        EXPECT_EQ(std::u16string(out), f.text) << Utf8FromWide(f.key);
    }
    CloseLangFile(file);
}

}  // namespace

// A number goes into a text of lang.ini at its "%d"; every other "%" stays
// as it is, so a text from a file never works as a format.
TEST(LangNumber, GoesInAtItsPlaceOnly)
{
    struct Row {
        const WCHAR* text;
        size_t size;
        const char16_t* expected;
    };
    // Only the first "%d" is replaced. A text without one gets the number after a space, "Wait
    // 30", but an empty text gets just "30". The cut comes after the number is in: with size 3,
    // "%d%d" gives "30" and the zero, and nothing of the second "%d" fits.
    for (Row row : {Row{u"Try again in %d s", 40, u"Try again in 30 s"}, Row{u"%d s left", 40, u"30 s left"},
                    Row{u"Wait", 40, u"Wait 30"}, Row{u"", 40, u"30"}, Row{u"%s %n %x %d %d", 40, u"%s %n %x 30 %d"},
                    Row{u"Try again in %d s", 8, u"Try aga"}, Row{u"%d%d", 3, u"30"}}) {
        // Larger than the largest size of 40, so the marker at out[row.size] lies inside the
        // array.
        WCHAR out[48];
        std::fill(std::begin(out), std::end(out), u'#');
        PutNumberInText(row.text, 30, out, row.size);
        EXPECT_EQ(std::u16string(out), row.expected) << Utf8FromWide(row.text);
        EXPECT_EQ(out[row.size], u'#') << "written past the field";
    }
}
