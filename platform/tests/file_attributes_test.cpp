// The phone's file attributes and rights over host files: the hidden bit
// kept by the device (set by a program or by `attrib`, reported by both
// attribute calls, gone with the file it was set on, kept across a restart),
// the host's permission bits as the phone's rights also for root, and the
// host names that are no phone's files.
#include "device_fixture.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/text.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using fixture::Device;

namespace {

// Writes straight to the host, past the phone's file calls. The temporary stream closes at the end
// of the statement, so the file is complete on return; an existing file is overwritten.
void Touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

// The names a folder search lists, with the hidden ones marked "*".
std::vector<std::string> Listed(const char16_t* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile(pattern, &data);
    // An empty list stands for a search that could not start, whether nothing matched or the
    // search was refused.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(Utf8FromWide(data.cFileName) + ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? "*" : ""));
    } while (FindNextFile(find, &data));
    FindClose(find);
    return names;
}

TEST(FileAttributes, HiddenIsKeptAndReported)
{
    Device device;
    const std::string folder = device.root() + "/My Documents";
    Touch(folder + "/a.txt");
    std::filesystem::create_directories(folder + "/Secret");
    device.UseDriver();
    ASSERT_TRUE(SetFileAttributes(u"\\My Documents\\Secret", FILE_ATTRIBUTE_HIDDEN));
    // Asked for in another case, the folder still reports the bit. FILE_ATTRIBUTE_DIRECTORY comes
    // along although only the hidden bit was set.
    EXPECT_EQ(GetFileAttributes(u"\\my documents\\secret"),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    // The order ignores case, which puts "My Pictures" between "a.txt" and "Secret". That folder
    // is not made by this test but is already on the device.
    EXPECT_EQ(Listed(u"\\My Documents\\*"), (std::vector<std::string>{"a.txt", "My Pictures", "Secret*"}));
    // Setting FILE_ATTRIBUTE_NORMAL clears the hidden bit but cannot take away the directory bit.
    ASSERT_TRUE(SetFileAttributes(u"\\My Documents\\Secret", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes(u"\\My Documents\\Secret"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(SetFileAttributes(u"\\My Documents\\None", FILE_ATTRIBUTE_HIDDEN));
}

TEST(FileAttributes, AttribSetsAndShowsThem)
{
    Device device;
    Touch(device.root() + "/My Documents/b.txt");
    // The command answers with the state after the change, so one call both sets the bits and
    // shows them.
    EXPECT_EQ(device.Control({"attrib", "\\My Documents\\b.txt", "+h", "+r"}),
              "\\My Documents\\b.txt archive hidden readonly\n");
    device.UseDriver();
    // What the command set is visible through the file call, so both work on the same stored
    // attributes.
    EXPECT_EQ(GetFileAttributes(u"\\My Documents\\b.txt"),
              static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(device.Control({"attrib", "\\My Documents\\b.txt", "-h", "-r"}), "\\My Documents\\b.txt archive\n");
    std::string out;
    device.Control({"attrib", "\\My Documents\\b.txt", "+h"});
    device.UseDriver();
    // The last argument selects JSON output, where each backslash of the path is doubled. The C++
    // literal doubles them once more.
    ASSERT_TRUE(testing_platform::Control({"attrib", "\\My Documents\\b.txt"}, out, true));
    EXPECT_EQ(out, "{\"path\": \"\\\\My Documents\\\\b.txt\", \"attributes\": [\"archive\", \"hidden\"]}");
    // A missing file and an unknown attribute letter both make the command fail.
    EXPECT_FALSE(testing_platform::Control({"attrib", "\\My Documents\\none"}, out));
    EXPECT_FALSE(testing_platform::Control({"attrib", "\\My Documents\\b.txt", "+x"}, out));
}

TEST(FileAttributes, TheBitGoesWithItsFile)
{
    Device device;
    const std::string folder = device.root() + "/My Documents";
    Touch(folder + "/d.txt");
    device.Control({"attrib", "\\My Documents\\d.txt", "+h"});
    // Replaced by another file of the same name: that one is not hidden.
    Touch(folder + "/e.txt");
    // The rename puts a different host file under the old name. A hidden bit remembered by path
    // alone would wrongly pass to it.
    std::filesystem::rename(folder + "/e.txt", folder + "/d.txt");
    device.UseDriver();
    EXPECT_EQ(GetFileAttributes(u"\\My Documents\\d.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

TEST(FileAttributes, HiddenOutlivesARestart)
{
    // mkdtemp writes the final name into its argument, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kd-attr.XXXXXX";
    const std::string root = mkdtemp(pattern);
    fixture::DeviceSetup setup;
    // Each device's fresh root is replaced by a link to one folder that the test owns, so both
    // devices work on the same files.
    setup.prepare = [root](const std::string& fresh) {
        std::filesystem::remove_all(fresh);
        std::filesystem::create_symlink(root, fresh);
    };
    {
        // The inner scope ends the first device before the second is built on the same folder,
        // which makes this a restart.
        Device device(setup);
        Touch(root + "/My Documents/kept.txt");
        device.Control({"attrib", "\\My Documents\\kept.txt", "+h"});
    }
    Device again(setup);
    again.UseDriver();
    EXPECT_EQ(GetFileAttributes(u"\\My Documents\\kept.txt"),
              static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    std::filesystem::remove_all(root);
}

// The host lets root pass permission bits, so these refusals hold for root only if the platform
// looks at the bits itself. Mode 0200 leaves a file writable but not readable. Mode 0300 on the
// folder takes away listing, and 0500 takes away adding and removing entries. The closing 0755
// gives the folder its normal rights back.
TEST(FileRights, PermissionBitsHoldAlsoForRoot)
{
    Device device;
    const std::string folder = device.root() + "/My Documents/Locked";
    std::filesystem::create_directories(folder);
    Touch(folder + "/inside.txt");
    Touch(device.root() + "/My Documents/unreadable.txt");
    ::chmod((device.root() + "/My Documents/unreadable.txt").c_str(), 0200);
    device.UseDriver();
    ::chmod(folder.c_str(), 0300);
    WIN32_FIND_DATA data{};
    EXPECT_EQ(FindFirstFile(u"\\My Documents\\Locked\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ::chmod(folder.c_str(), 0500);
    EXPECT_EQ(CreateFile(u"\\My Documents\\Locked\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Deleting changes the folder, so the folder's missing write right decides, although the file
    // itself is writable.
    EXPECT_FALSE(DeleteFile(u"\\My Documents\\Locked\\inside.txt"));
    EXPECT_EQ(CreateFile(u"\\My Documents\\unreadable.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ::chmod(folder.c_str(), 0755);
}

TEST(FileNames, BackslashesAndLinksAreNotListed)
{
    Device device;
    const std::string folder = device.root() + "/My Documents";
    Touch(folder + "/plain.txt");
    // One host file whose name contains a backslash. The phone reads that character as a
    // separator, so no phone path could name this file.
    Touch(folder + "/a\\b.txt");
    // Both links point outside the device's root; listing them would show host files as the
    // phone's own.
    std::filesystem::create_symlink("/etc/hostname", folder + "/link.txt");
    std::filesystem::create_directory_symlink("/etc", folder + "/linked folder");
    device.UseDriver();
    // All three names ending in ".txt" fit the pattern, so the other two are missing because of
    // what they are and not because of the search.
    EXPECT_EQ(Listed(u"\\My Documents\\*.txt"), std::vector<std::string>{"plain.txt"});
    EXPECT_EQ(Listed(u"\\My Documents\\linked*"), std::vector<std::string>{});
}

}  // namespace
