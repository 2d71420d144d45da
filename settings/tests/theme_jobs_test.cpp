// The theme jobs on a phone with the default theme: a save and a load of
// the same package give the theme back byte for byte, and a refused
// package leaves gfx, the program folder and the registry as they were.
#include "settings/tests/package_maker.h"
#include "settings/tests/settings_fixture.h"
#include "settings/theme_jobs.h"
#include "settings/theme_package.h"
#include "settings/theme_workers.h"
#include "settings/timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using packagemaker::Item;
using settingsfixture::SettingsTest;

// Every file below a host folder with its bytes, by relative path.
std::map<std::string, std::vector<uint8_t>> FilesBelow(const fs::path& folder)
{
    // A map keeps its keys sorted, so two snapshots compare with == whatever order the folder is
    // listed in, and a missing, added or altered file makes them differ. Folders that hold no file
    // leave no trace in it.
    std::map<std::string, std::vector<uint8_t>> files;
    // A missing folder gives an empty map instead of an exception from the iterator.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = packagemaker::ReadBytes(entry.path().string());
    return files;
}

// Widens byte by byte, which is right only for ASCII names.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class ThemeJobsTest : public SettingsTest {
protected:
    ThemeJobsTest() { Load(); }

    // The program folder as the host sees it, below the device's root. LoadPackage builds the same
    // place as a device path with backslashes, which is what the program's own code takes.
    fs::path Folder() const { return fs::path(device.root()) / "Program Files" / "Kelvo"; }
    fs::path Package() const { return Folder() / "theme.kelvo"; }

    // The job and its closing step run one after the other in a single call, so when Save returns
    // the package is in place or the save has failed.
    void Save()
    {
        On([] {
            SaveThemeJob();
            OnThemeSaved();
        });
    }
    // The load of a package in the program folder; true when it went in.
    bool LoadPackage(const std::string& name)
    {
        const std::u16string path = std::u16string(settingsfixture::ProgramFolder) + u"\\" + Wide(name);
        On([path] {
            // The job takes its path from themeJobs, so it must be set before LoadThemeJob. The
            // copy is cut at MAX_PATH with its NUL included.
            lstrcpyn(themeJobs.loadPath, path.c_str(), MAX_PATH);
            LoadThemeJob();
            // Stops the timer for what follows a load, so the test can look at the result of the
            // job alone.
            KillTimer(settingsProgram.mainWindow, THEME_LOADED_TIMER);
        });
        return Read<bool>([] { return themeJobs.loadFailed == 0; });
    }
    // Reads the saved package back with the program's own reader. The order of the entries is
    // kept, which the check for theme.reg as the last one needs. The EXPECTs do not stop the
    // reading, so a broken package can also give fewer or empty items.
    std::vector<Item> SavedItems()
    {
        const std::vector<uint8_t> bytes = packagemaker::ReadBytes(Package().string());
        PackageReader reader;
        std::vector<PackageEntry> entries;
        PackageProblem problem;
        EXPECT_TRUE(reader.OpenMemory(bytes.data(), bytes.size()));
        EXPECT_TRUE(reader.ReadEntries(entries, problem));
        std::vector<Item> items;
        // One budget for the whole package, so the inflated sizes add up across its entries as
        // they do in ReadAll of the package tests.
        InflateBudget budget;
        for (const PackageEntry& entry : entries) {
            std::vector<BYTE> data;
            EXPECT_TRUE(reader.Inflate(entry, budget, data, problem));
            items.push_back({std::string(entry.name.begin(), entry.name.end()), std::string(data.begin(), data.end())});
        }
        return items;
    }
};

TEST_F(ThemeJobsTest, SavesTheGfxFilesTheClockFolderAndThemeRegLast)
{
    Save();
    ASSERT_TRUE(fs::exists(Package()));
    // Neither the half-written package nor the registry text made on the way may be left behind.
    EXPECT_FALSE(fs::exists(Folder() / "theme.kelvo.part"));
    EXPECT_FALSE(fs::exists(Folder() / "theme.reg"));
    EXPECT_EQ(Read<double>([] { return themeJobs.progress; }), 100);
    const std::vector<Item> items = SavedItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().name, "theme.reg");
    std::map<std::string, std::string> saved;
    // A repeated name would vanish in the map; the comparison of items.size() with the expected
    // count still catches it.
    for (const Item& item : items) saved[item.name] = item.data;
    // Every plain file of gfx and gfx\clock, and no other folder's.
    size_t expected = 1;
    // The count starts at 1 for theme.reg, which is in the package but not in the gfx folder.
    for (const auto& [relative, bytes] : FilesBelow(Folder() / "gfx")) {
        // The search for a deeper slash starts at 6, just past "clock/". So "clock/0.png" belongs
        // to the theme, while "clock/a/0.png" does not.
        const bool plain = relative.find('/') == std::string::npos,
                   clock = relative.rfind("clock/", 0) == 0 && relative.find('/', 6) == std::string::npos;
        if (!plain && !clock) {
            EXPECT_EQ(saved.count("gfx/" + relative), 0u) << relative;
            continue;
        }
        ++expected;
        // Indexing a name that was not saved creates an empty string, which fails against any file
        // with content; an empty file left out shows in the count instead.
        EXPECT_EQ(saved["gfx/" + relative], std::string(bytes.begin(), bytes.end())) << relative;
    }
    EXPECT_EQ(items.size(), expected);
    const std::u16string reg =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo]\r\n"
        u"\"TimeFormat\"=\"H':'mm\"\r\n\"ClockPath\"=\"clock\\\"\r\n\"Time2Format\"=\"\"\r\n"
        u"\"Clock2Path\"=\"\"\r\n\"Wallpaper\"=\"\"\r\n\"WallpaperL\"=\"\"\r\n"
        u"\"TopmostCurtain\"=hex:01\r\n\"TopCurtain\"=hex:01\r\n\"BottomCurtain\"=hex:01\r\n"
        u"\"CurtainAlpha\"=hex:0f\r\n\"TextShadow\"=hex:00\r\n\"AppointmentLine\"=hex:00\r\n"
        u"\"AlignAppointment\"=hex:01\r\n\"LockSound\"=\"\"\r\n\"UnlockSound\"=\"\"\r\n";
    // Compared as raw bytes, two for each UTF-16 unit, so the order of the values, the line ends
    // and the lack of a byte order mark are all fixed by this text.
    EXPECT_EQ(saved["theme.reg"], std::string(reinterpret_cast<const char*>(reg.data()), reg.size() * 2));
}

// The device is changed in three ways a load has to undo: a file altered, one removed and one
// added. Comparing the whole folder covers all three, so the load must replace the files and not
// merely copy over them.
TEST_F(ThemeJobsTest, ALoadedSaveGivesTheThemeBack)
{
    Save();
    const auto before = FilesBelow(Folder() / "gfx");
    // A changed device: another arrows picture, a clock digit gone, a file
    // no theme brings, other values.
    packagemaker::WriteBytes((Folder() / "gfx" / "arrows.png").string(), {1, 2, 3});
    fs::remove(Folder() / "gfx" / "clock" / "0.png");
    packagemaker::WriteBytes((Folder() / "gfx" / "extra.png").string(), {4});
    SetByte(u"CurtainAlpha", 3);
    SetText(u"ClockPath", u"clockA\\");
    ASSERT_TRUE(LoadPackage("theme.kelvo"));
    EXPECT_EQ(FilesBelow(Folder() / "gfx"), before);
    // The save wrote hex:0f, so 15 has to replace the 3 set above.
    EXPECT_EQ(Stored(u"CurtainAlpha"), std::vector<BYTE>{15});
    EXPECT_EQ(Stored(u"ClockPath"), settingsfixture::TextBytes(u"clock\\"));
    EXPECT_FALSE(fs::exists(Folder() / "theme.staging"));
}

TEST_F(ThemeJobsTest, AFailedSaveKeepsTheOldPackage)
{
    packagemaker::WriteBytes(Package().string(), {7, 7});
    // A folder under the temporary name stands in the way of the file the save wants to create
    // there, which makes the save fail.
    fs::create_directories(Folder() / "theme.kelvo.part");
    Save();
    EXPECT_EQ(packagemaker::ReadBytes(Package().string()), (std::vector<uint8_t>{7, 7}));
    // A save that went through leaves 100 here, so 0 tells the failure apart.
    EXPECT_EQ(Read<double>([] { return themeJobs.progress; }), 0);
}

TEST_F(ThemeJobsTest, APackageWithoutThemeRegEndsWithoutAMessage)
{
    packagemaker::WriteFile((Folder() / "bare.kelvo").string(), packagemaker::RequiredItems());
    EXPECT_FALSE(LoadPackage("bare.kelvo"));
    // A load that ends in silence leaves 2, while a refusal with a message leaves 3, as the
    // RefusedPackage cases check.
    EXPECT_EQ(Read<BYTE>([] { return themeJobs.busy; }), 2);
}

// One way to spoil a package that is otherwise complete: further entries, or a theme.reg with a
// bad value. The message must name the entry at fault.
struct RefusedCase {
    const char* label;
    std::vector<Item> extra;
    std::string themeReg;
    const char16_t* message;
};

// The characters as they lie in memory, without a terminating NUL; this is the form in which the
// packages hold theme.reg.
std::string Utf16Bytes(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

class RefusedPackage : public ThemeJobsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPackage, LeavesTheDeviceAsItWas)
{
    const RefusedCase& c = GetParam();
    // Starts from the full set of required files, so a refusal can come only from what the case
    // adds.
    std::vector<Item> items = packagemaker::RequiredItems();
    items.push_back({"theme.reg", c.themeReg});
    for (const Item& item : c.extra) items.push_back(item);
    // Written before the folder is listed, so the package itself is in both lists of names and
    // does not count as a change.
    packagemaker::WriteFile((Folder() / "bad.kelvo").string(), items);
    const auto gfx = FilesBelow(Folder() / "gfx");
    std::vector<std::string> namesBefore;
    for (const auto& entry : fs::directory_iterator(Folder())) namesBefore.push_back(entry.path().filename().string());
    // A value that GoodReg would not set: if the registry part were applied in spite of the
    // refusal, 20 would stand here instead of 3.
    SetByte(u"CurtainAlpha", 3);

    EXPECT_FALSE(LoadPackage("bad.kelvo"));
    EXPECT_EQ(FilesBelow(Folder() / "gfx"), gfx);
    std::vector<std::string> namesAfter;
    for (const auto& entry : fs::directory_iterator(Folder())) namesAfter.push_back(entry.path().filename().string());
    // The order of a directory listing is unspecified, so both lists are sorted before they are
    // compared.
    std::sort(namesBefore.begin(), namesBefore.end());
    std::sort(namesAfter.begin(), namesAfter.end());
    EXPECT_EQ(namesAfter, namesBefore);
    EXPECT_EQ(Stored(u"CurtainAlpha"), std::vector<BYTE>{3});
    EXPECT_EQ(Read<BYTE>([] { return themeJobs.busy; }), 3);
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(themeJobs.error); }), c.message);
}

// Hex 14 is 20, a value the tests can tell from the 3 they store first.
const std::string GoodReg = Utf16Bytes(u"\"CurtainAlpha\"=hex:14\r\n");

// The big picture is one byte over 8 MiB, 8,388,609 bytes. The mode 0120777 marks a Unix symbolic
// link. In the last case the entries are all in order and the climbing path is inside theme.reg,
// so that file is the one named.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedPackage,
    ::testing::Values(
        RefusedCase{
            "ClimbingName", {{"gfx/../../evil.png", "x"}}, GoodReg, u"Invalid theme, refused file gfx/../../evil.png"},
        RefusedCase{"SymbolicLink",
                    {{"gfx/link.png", "/etc/passwd", 0120777}},
                    GoodReg,
                    u"Invalid theme, refused file gfx/link.png"},
        RefusedCase{"Program", {{"gfx/run.exe", "MZ"}}, GoodReg, u"Invalid theme, refused file gfx/run.exe"},
        RefusedCase{"TooLarge",
                    {{"gfx/big.png", std::string((8u << 20) + 1, '\0')}},
                    GoodReg,
                    u"Invalid theme, refused file gfx/big.png"},
        RefusedCase{"ClockFolderClimbs",
                    {},
                    Utf16Bytes(u"\"ClockPath\"=\"..\\\"\r\n"),
                    u"Invalid theme, refused file theme.reg"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.label; });

TEST_F(ThemeJobsTest, AMissingRequiredFileIsNamed)
{
    std::vector<Item> items = packagemaker::RequiredItems();
    // The index relies on the order of RequiredItems. If that list changes, another file is left
    // out and the message below names a different one.
    items.erase(items.begin() + 5);  // gfx/buttonB.png
    items.push_back({"theme.reg", GoodReg});
    packagemaker::WriteFile((Folder() / "short.kelvo").string(), items);
    const auto gfx = FilesBelow(Folder() / "gfx");
    EXPECT_FALSE(LoadPackage("short.kelvo"));
    EXPECT_EQ(FilesBelow(Folder() / "gfx"), gfx);
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(themeJobs.error); }),
              u"Invalid theme, missed file gfx/buttonB.png");
}

TEST_F(ThemeJobsTest, SafeOutsidersAreSkippedAndNamesWithoutCaseLoad)
{
    std::vector<Item> items = packagemaker::RequiredItems();
    for (Item& item : items)
        if (item.name == "gfx/arrows.png") item.name = "GFX/ARROWS.PNG";
    // Naming clockD as the clock folder is what lets gfx/clockD in; gfx/weather is no part of this
    // theme and is passed over without refusing the package.
    items.push_back({"theme.reg", Utf16Bytes(u"\"ClockPath\"=\"clockD\\\"\r\n\"CurtainAlpha\"=hex:14\r\n")});
    items.push_back({"readme.txt", "hello"});
    items.push_back({"gfx/weather/sun.png", "other folder"});
    items.push_back({"gfx/clockD/0.png", "digit"});
    packagemaker::WriteFile((Folder() / "mixed.kelvo").string(), items);
    ASSERT_TRUE(LoadPackage("mixed.kelvo"));
    int arrows = 0;
    for (const auto& [relative, bytes] : FilesBelow(Folder() / "gfx")) {
        // The host may tell upper from lower case, so ARROWS.PNG could end up beside the old
        // arrows.png. Counting without case makes sure that exactly one file remains, with the
        // package's content.
        std::string lower = relative;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower != "arrows.png") continue;
        ++arrows;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "pkg:arrows.png");
    }
    EXPECT_EQ(arrows, 1);
    EXPECT_FALSE(fs::exists(Folder() / "readme.txt"));
    // Five bytes are the word "digit" from the package, and the folder may hold nothing else.
    EXPECT_EQ(packagemaker::ReadBytes((Folder() / "gfx" / "clockD" / "0.png").string()).size(), 5u);
    EXPECT_EQ(FilesBelow(Folder() / "gfx" / "clockD").size(), 1u);
    // The weather folder is no clock folder: kept as it was.
    EXPECT_FALSE(fs::exists(Folder() / "gfx" / "weather" / "sun.png"));
    EXPECT_EQ(Stored(u"CurtainAlpha"), std::vector<BYTE>{20});
}

// A stop at each stage: the first check between files, one half way and
// the last before the package is put in place or the theme swapped in.
int checksSeen = 0, stopAtCheck = -1;
// Returns true to stop the job. The count goes up after the comparison, so 0 stops at the very
// first check and -1 never stops. Only one check ever answers true, so the job has to give up at
// that answer and cannot expect to be told again.
bool CountChecks() { return checksSeen++ == stopAtCheck; }

enum class Stage { First, HalfWay, Last };

// With 100 checks the stages fall on 0, 50 and 99. Counting starts at 0, so the last one is total
// - 1.
int CheckOf(Stage stage, int total)
{
    switch (stage) {
    case Stage::First: return 0;
    case Stage::HalfWay: return total / 2;
    case Stage::Last: return total - 1;
    }
    return 0;
}

class StoppedJob : public ThemeJobsTest, public ::testing::WithParamInterface<Stage> {
protected:
    // The checks a whole save (or load) makes.
    int CountSaveChecks()
    {
        checksSeen = 0;
        stopAtCheck = -1;
        On([] {
            jobStops.save = CountChecks;
            SaveThemeJob();
            OnThemeSaved();
        });
        return checksSeen;
    }
};

TEST_P(StoppedJob, ASaveKeepsTheOldPackage)
{
    const int total = CountSaveChecks();
    // Enough checks that the half-way one falls among the files, well away from both ends.
    ASSERT_GT(total, 80);
    // Replaces the good package with two known bytes, so any write by the stopped save would show.
    packagemaker::WriteBytes(Package().string(), {7, 7});
    // The counters are globals and still hold the numbers of the full run; without the reset the
    // chosen check would be missed.
    checksSeen = 0;
    stopAtCheck = CheckOf(GetParam(), total);
    On([] {
        SaveThemeJob();
        OnThemeSaved();
    });
    EXPECT_EQ(packagemaker::ReadBytes(Package().string()), (std::vector<uint8_t>{7, 7}));
    EXPECT_FALSE(fs::exists(Folder() / "theme.kelvo.part"));
    EXPECT_FALSE(fs::exists(Folder() / "theme.reg"));
    EXPECT_EQ(Read<double>([] { return themeJobs.progress; }), 0);
}

TEST_P(StoppedJob, ALoadChangesNothing)
{
    // Called for the package it leaves; its count is of no use here, since a load makes its own
    // number of checks.
    CountSaveChecks();
    checksSeen = 0;
    stopAtCheck = -1;
    On([] {
        // Clears the hook for saves first, so that only the checks of loads are counted from here
        // on.
        jobStops = JobStops();
        jobStops.load = CountChecks;
    });
    // A full load, to learn how many checks one makes. The stopped load reads the same package, so
    // its checks can be picked from this total.
    ASSERT_TRUE(LoadPackage("theme.kelvo"));
    const int total = checksSeen;
    ASSERT_GT(total, 80);
    // Back to the changed device, then loads stopped at each stage.
    packagemaker::WriteBytes((Folder() / "gfx" / "arrows.png").string(), {1, 2, 3});
    SetByte(u"CurtainAlpha", 3);
    // Taken after the picture was altered, so it also shows whether the stopped load put the
    // package's picture back.
    const auto changed = FilesBelow(Folder() / "gfx");
    checksSeen = 0;
    stopAtCheck = CheckOf(GetParam(), total);
    EXPECT_FALSE(LoadPackage("theme.kelvo"));
    EXPECT_EQ(FilesBelow(Folder() / "gfx"), changed);
    EXPECT_EQ(Stored(u"CurtainAlpha"), std::vector<BYTE>{3});
    EXPECT_FALSE(fs::exists(Folder() / "theme.staging"));
}

INSTANTIATE_TEST_SUITE_P(Stages, StoppedJob, ::testing::Values(Stage::First, Stage::HalfWay, Stage::Last),
                         [](const ::testing::TestParamInfo<Stage>& info) {
                             // Without names of its own googletest would number the cases, and a
                             // failure would not say which stage it was.
                             return info.param == Stage::First     ? "First"
                                    : info.param == Stage::HalfWay ? "HalfWay"
                                                                   : "Last";
                         });

}  // namespace
