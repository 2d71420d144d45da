// The package reader on packages made at test time: which entries refuse a
// package whole, and the limits counted while inflating.
#include "settings/theme_package.h"
#include "settings/tests/package_maker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using packagemaker::Item;

// The process number keeps test programs that run side by side out of each other's files. Creating
// a folder that already exists is no error, so every test can call this.
std::string Folder()
{
    const std::string folder =
        std::filesystem::temp_directory_path() / ("theme_package_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Not read until proved otherwise. After a failure the entries may still be filled, so look at
// read or problem first.
struct ReadResult {
    bool read = false;
    PackageProblem problem;
    std::vector<PackageEntry> entries;
};

// Takes a package through all three steps, opening, listing and inflating, and stops at the first
// that fails. A refusal by name, by count or by content thus ends up in the same problem field.
ReadResult ReadAll(const std::vector<uint8_t>& bytes)
{
    ReadResult result;
    PackageReader reader;
    if (!reader.OpenMemory(bytes.data(), bytes.size())) {
        // OpenMemory reports no problem of its own, only false, so the error is filled in here.
        result.problem.error = PackageError::CannotOpen;
        return result;
    }
    result.read = reader.ReadEntries(result.entries, result.problem);
    if (!result.read) return result;
    // One budget for all entries: it is what makes a package of many allowed entries too large as
    // a whole.
    InflateBudget budget;
    std::vector<BYTE> data;
    for (const PackageEntry& entry : result.entries) {
        if (!reader.Inflate(entry, budget, data, result.problem)) {
            // The listing had already set this to true; a package with a single bad entry must not
            // count as read.
            result.read = false;
            return result;
        }
    }
    return result;
}

struct NameCase {
    const char* label;
    std::string name;
    PackageError expected;
};

class EntryName : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryName, DecidesThePackage)
{
    // The theme.reg in front is there for the repeated name: THEME.REG clashes with it only when
    // case is ignored. For the other cases it is an ordinary good entry.
    std::vector<Item> items = {{"theme.reg", "x"}, {GetParam().name, "data"}};
    const ReadResult result = ReadAll(packagemaker::Make(Folder(), items));
    EXPECT_EQ(result.problem.error, GetParam().expected);
    EXPECT_EQ(result.read, GetParam().expected == PackageError::None);
}

// The length limit counts the whole path: "gfx/" and 196 letters make 200 and pass, one letter
// more makes 201 and is refused. Program endings are refused in either case, and a backslash or a
// colon is refused wherever it stands.
INSTANTIATE_TEST_SUITE_P(Names, EntryName,
                         ::testing::Values(NameCase{"PlainPicture", "gfx/arrows.png", PackageError::None},
                                           NameCase{"ClockFolder", "gfx/clock/0.png", PackageError::None},
                                           NameCase{"OutsiderSafe", "readme.txt", PackageError::None},
                                           NameCase{"Folder", "gfx/", PackageError::None},
                                           NameCase{"Utf8", "gfx/\xc3\xa9t\xc3\xa9.png", PackageError::None},
                                           NameCase{"DotDot", "gfx/../../Windows/x.png", PackageError::BadName},
                                           NameCase{"DotAlone", "gfx/./x.png", PackageError::BadName},
                                           NameCase{"DotDotAtEnd", "gfx/..", PackageError::BadName},
                                           NameCase{"LeadingSlash", "/gfx/x.png", PackageError::BadName},
                                           NameCase{"LeadingBackslash", "\\gfx\\x.png", PackageError::BadName},
                                           NameCase{"Backslash", "a\\..\\..\\x", PackageError::BadName},
                                           NameCase{"DriveLetter", "C:x.png", PackageError::BadName},
                                           NameCase{"Control", "gfx/a\x01.png", PackageError::BadName},
                                           NameCase{"Delete", "gfx/a\x7f.png", PackageError::BadName},
                                           NameCase{"Program", "gfx/run.EXE", PackageError::BadName},
                                           NameCase{"Library", "gfx/a.dll", PackageError::BadName},
                                           NameCase{"Shortcut", "gfx/a.lnk", PackageError::BadName},
                                           NameCase{"LongestAllowed", "gfx/" + std::string(196, 'a'),
                                                    PackageError::None},
                                           NameCase{"TooLong", "gfx/" + std::string(197, 'a'), PackageError::BadName},
                                           NameCase{"RepeatedWithoutCase", "THEME.REG", PackageError::RepeatedName}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST(PackageReader, RefusesANameWithANul)
{
    std::vector<uint8_t> bytes = packagemaker::Make(Folder(), {{"gfx/aXb.png", "data"}});
    // The X at index 5 is overwritten in every place the 11-byte name occurs, since a zip archive
    // holds it in the local header and again in the central directory. The bound keeps the
    // comparison inside the buffer.
    for (size_t at = 0; at + 11 <= bytes.size(); ++at)
        if (std::memcmp(&bytes[at], "gfx/aXb.png", 11) == 0) bytes[at + 5] = 0;
    EXPECT_EQ(ReadAll(bytes).problem.error, PackageError::BadName);
}

TEST(PackageReader, RefusesASymbolicLink)
{
    // The name is an allowed one and only the Unix mode 0120777 marks the link, so the refusal has
    // to come from the mode.
    const ReadResult result = ReadAll(packagemaker::Make(Folder(), {{"gfx/arrows.png", "/etc/passwd", 0120777}}));
    EXPECT_EQ(result.problem.error, PackageError::SymbolicLink);
    EXPECT_EQ(result.problem.entry, u"gfx/arrows.png");
}

TEST(PackageReader, RefusesMoreThan512Entries)
{
    std::vector<Item> items;
    for (int i = 0; i < 513; ++i) items.push_back({"gfx/" + std::to_string(i) + ".png", "x"});
    EXPECT_EQ(ReadAll(packagemaker::Make(Folder(), items)).problem.error, PackageError::TooManyEntries);
    // Dropping one of the 513 entries leaves 512, the most that is accepted, so both sides of the
    // limit are tested.
    items.pop_back();
    EXPECT_TRUE(ReadAll(packagemaker::Make(Folder(), items)).read);
}

// The claimed size is what the headers say and can differ from what really comes out. Both have to
// be checked, as a claim alone can be false in either direction.
struct SizeCase {
    const char* label;
    size_t bytes;    // zeros in the entry
    uint32_t claim;  // 0: the true size
    int copies;      // entries of that size
    PackageError expected;
};

class EntrySize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(EntrySize, IsCountedWhileInflating)
{
    const SizeCase& c = GetParam();
    std::vector<Item> items;
    for (int i = 0; i < c.copies; ++i)
        items.push_back({"gfx/" + std::to_string(i) + ".png", std::string(c.bytes, '\0')});
    std::vector<uint8_t> bytes = packagemaker::Make(Folder(), items);
    // Only the first entry gets the false size; any further copies keep the true one.
    if (c.claim != 0) packagemaker::PatchClaim(bytes, "gfx/0.png", c.claim);
    EXPECT_EQ(ReadAll(bytes).problem.error, c.expected);
}

// The entry limit is 8 MiB, 8,388,608 bytes, and is still allowed. Nine such entries are each
// within it but make 72 MiB together, past the package limit. The 16 MiB entry that claims 4096 is
// corrupt and not too large, because it yields more than it claimed.
INSTANTIATE_TEST_SUITE_P(Sizes, EntrySize,
                         ::testing::Values(SizeCase{"AtTheEntryLimit", 8u << 20, 0, 1, PackageError::None},
                                           SizeCase{"PastTheEntryLimit", (8u << 20) + 1, 0, 1, PackageError::TooLarge},
                                           SizeCase{"ClaimOf4GiB", 100, 0xFFFFFFF0u, 1, PackageError::TooLarge},
                                           SizeCase{"BombClaimingLittle", 16u << 20, 4096, 1, PackageError::Corrupt},
                                           SizeCase{"PastThePackageLimit", 8u << 20, 0, 9, PackageError::TooLarge}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.label; });

TEST(PackageReader, FailsACrcError)
{
    std::vector<uint8_t> bytes = packagemaker::Make(Folder(), {{"gfx/a.png", std::string(4000, 'a') + "b"}});
    // The CRC of the local and the central header, both changed.
    for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
        // The checksum is at offset 14 of a local header and at 16 of a central one. Changing both
        // alike keeps the headers in agreement, so the error appears only against the inflated
        // data.
        if (std::memcmp(&bytes[at], "PK\x03\x04", 4) == 0) bytes[at + 14] ^= 0xFF;
        if (std::memcmp(&bytes[at], "PK\x01\x02", 4) == 0) bytes[at + 16] ^= 0xFF;
    }
    EXPECT_EQ(ReadAll(bytes).problem.error, PackageError::Corrupt);
}

TEST(PackageReader, RefusesWhatIsNoArchive)
{
    const std::vector<uint8_t> bytes(100, 'x');
    // This error comes from the failed opening in ReadAll, before any entry is looked at.
    EXPECT_EQ(ReadAll(bytes).problem.error, PackageError::CannotOpen);
}

TEST(PackageReader, FindsEntriesWithoutCase)
{
    const ReadResult result = ReadAll(packagemaker::Make(Folder(), {{"GFX/Arrows.PNG", "x"}}));
    ASSERT_TRUE(result.read);
    // The result is kept in a variable so that the entries are alive while they are searched. The
    // second name lacks one letter and must give null, so a near match is not enough.
    EXPECT_NE(FindEntry(result.entries, u"gfx/arrows.png"), nullptr);
    EXPECT_EQ(FindEntry(result.entries, u"gfx/arrow.png"), nullptr);
}

}  // namespace
