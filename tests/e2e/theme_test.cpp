// Themes on a booted vga phone: the settings program saves the current look
// as theme.kelvo (the gfx files, the clock folder's and theme.reg last), and
// loads red.kelvo, a default theme with a red knob and another curtain,
// picked in KelvoC: the values and files go in, the service restarts, the
// settings program ends and the lock screen shows the red knob.
#include "tests/e2e/e2e.h"

#include "platform/tests/picture_files.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using e2e::kSuiteKey;
using e2e::Phone;

namespace {

namespace fs = std::filesystem;

constexpr const char* kSettings = "\\Program Files\\Kelvo\\KelvoSettings.exe";
// The knob's middle at rest on the 480x640 screen.
constexpr int kKnobX = 88, kKnobY = 580;

std::string Utf16(const std::string& text)
{
    std::string bytes;
    for (const char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

void AddItem(zipFile zip, const std::string& name, const std::string& data)
{
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                          0);
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of a package's items, in their order.
std::vector<std::string> ItemNames(const fs::path& package)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen64(package.string().c_str());
    if (zip == nullptr) return names;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[256] = {};
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        names.emplace_back(name);
    }
    unzClose(zip);
    return names;
}

class Themes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(phone.Boot().size(), 2u); }
    void Step(const std::vector<std::string>& command, int ms = 1000) const
    {
        phone.Must(command);
        phone.Advance(ms);
    }
    fs::path Folder() const { return fs::path(phone.root()) / "Program Files" / "Kelvo"; }

    // The default theme as a package, with an arrows picture all red and
    // CurtainAlpha 20.
    void PlaceRedTheme() const
    {
        const std::vector<uint32_t> red(192 * 60, 0xFFFF0000u);
        redArrows = pictures::Png(192, 60, red, true);
        zipFile zip = zipOpen64((Folder() / "red.kelvo").string().c_str(), APPEND_STATUS_CREATE);
        for (const auto& entry : fs::directory_iterator(Folder() / "gfx")) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            AddItem(zip, "gfx/" + name,
                    name == "arrows.png" ? std::string(redArrows.begin(), redArrows.end()) : ReadFile(entry.path()));
        }
        for (const auto& entry : fs::directory_iterator(Folder() / "gfx" / "clock"))
            AddItem(zip, "gfx/clock/" + entry.path().filename().string(), ReadFile(entry.path()));
        AddItem(zip, "theme.reg",
                Utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo]\r\n"
                      "\"ClockPath\"=\"clock\\\"\r\n\"CurtainAlpha\"=hex:14\r\n"));
        zipClose(zip, nullptr);
    }

    Phone phone{{.standInKelvo = false}};
    mutable pictures::Bytes redArrows;
};

TEST_F(Themes, SavesTheLookAndLoadsAPickedPackage)
{
    PlaceRedTheme();
    Step({"run", kSettings}, 1500);
    ASSERT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos);
    // The menu flung to its end, where its tenth entry, "Theme", shows.
    Step({"drag", "240", "500", "240", "150", "--ms", "150"}, 3000);
    Step({"drag", "240", "500", "240", "150", "--ms", "150"}, 3000);
    Step({"tap", "200", "228", "--ms", "150"}, 1000);

    Step({"tap", "240", "150", "--ms", "100"}, 200);
    phone.Advance(3000);
    const std::vector<std::string> items = ItemNames(Folder() / "theme.kelvo");
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), "theme.reg");
    for (const char* item : {"gfx/arrows.png", "gfx/stbg.png", "gfx/clock/0.png"})
        EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << item;

    Step({"tap", "240", "265", "--ms", "100"}, 3000);
    ASSERT_NE(phone.Window("KelvoC").find("foreground"), std::string::npos) << phone.Must({"windows"});
    // red.kelvo, the first package of the list, then OK to "Load this Theme ?".
    Step({"tap", "240", "125", "--ms", "100"}, 500);
    Step({"tap", "130", "582"}, 300);
    phone.Advance(20000);
    EXPECT_EQ(phone.RegGet(kSuiteKey, "CurtainAlpha"), "REG_BINARY 14");
    EXPECT_TRUE(ReadFile(Folder() / "gfx" / "arrows.png") == std::string(redArrows.begin(), redArrows.end()))
        << "the package's arrows";
    EXPECT_TRUE(phone.Lines("ps", {"KelvoSettings.exe"}).empty()) << phone.Must({"ps"});
    EXPECT_FALSE(phone.Lines("ps", {"Tarnel2.exe"}).empty()) << phone.Must({"ps"});

    phone.Must({"power"});
    phone.Idle();
    Step({"power"}, 2000);
    const shot::Image locked = phone.Screenshot("theme_red_knob");
    const uint32_t knob = locked.At(kKnobX, kKnobY);
    EXPECT_GT(knob >> 16 & 0xFF, 200u) << std::hex << knob;
    EXPECT_LT(knob >> 8 & 0xFF, 60u) << std::hex << knob;
}

}  // namespace
