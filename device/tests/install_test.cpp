// The install at each start: the default theme's files go in while they are
// the device's own copies, and stay out once a theme changed or removed them.
#include "device/server/device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the suite's install on a throwaway root and source tree and checks which pictures end up in
// the gfx folder. Two tests install, alter the source or the installed copies, install again and
// compare contents; the last starts with a picture in place but no list of installed files.
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstallTest : public ::testing::Test {
protected:
    InstallTest()
    {
        // Clears what an earlier run with the same process id may have left, since an old list
        // would change the outcome.
        fs::remove_all(base);
        fs::create_directories(base / "root" / ".device");
        device.options.root = (base / "root").string();
        device.options.sourceDir = (base / "source").string();
        Write(source / "arrows.png", "default arrows");
        Write(source / "stbg.png", "default background");
        Write(source / "clock" / "0.png", "default digit");
    }
    ~InstallTest() override { fs::remove_all(base); }

    void Install()
    {
        std::string error;
        ASSERT_TRUE(dev::InstallSuite(device, error)) << error;
    }

    // The process id keeps test programs running at once apart. source and gfx are built from
    // base, so base must stay declared before them.
    const fs::path base = fs::temp_directory_path() / ("install_test_" + std::to_string(getpid()));
    const fs::path source = base / "source" / "gfx" / "dpi192";
    const fs::path gfx = base / "root" / "Program Files" / "Kelvo" / "gfx";
    dev::Device device;
};

TEST_F(InstallTest, LeavesWhatALoadedThemeChanged)
{
    Install();
    EXPECT_EQ(ReadText(gfx / "arrows.png"), "default arrows");
    // A theme brings another arrows picture of another size, and no clock digit.
    Write(gfx / "arrows.png", "the theme's red arrows");
    fs::remove(gfx / "clock" / "0.png");
    Install();
    EXPECT_EQ(ReadText(gfx / "arrows.png"), "the theme's red arrows");
    EXPECT_FALSE(fs::exists(gfx / "clock" / "0.png"));
}

TEST_F(InstallTest, RenewsItsOwnCopiesAndAddsNewFiles)
{
    Install();
    Write(source / "stbg.png", "a newer background");
    // Files written close together could carry the same time; five seconds past the installed copy
    // makes the source plainly newer.
    fs::last_write_time(source / "stbg.png", fs::last_write_time(gfx / "stbg.png") + std::chrono::seconds(5));
    Write(source / "smenu.png", "a new picture");
    Install();
    EXPECT_EQ(ReadText(gfx / "stbg.png"), "a newer background");
    EXPECT_EQ(ReadText(gfx / "smenu.png"), "a new picture");
}

TEST_F(InstallTest, APhoneWithoutAListTrustsItsFiles)
{
    Write(gfx / "arrows.png", "an older default");
    // With no list to say otherwise, the differing file counts as the device's own copy and is
    // replaced; the same install writes the list.
    Install();
    EXPECT_EQ(ReadText(gfx / "arrows.png"), "default arrows");
    EXPECT_TRUE(fs::exists(base / "root" / ".device" / "installed-gfx"));
}

}  // namespace
