// The shell's change notifications: a window registered on a folder hears of
// the files copied in from the host and written by programs (once their
// writer closed them), renamed and deleted there, each as a
// WM_FILECHANGEINFO with its record, within its mask and its folder, and
// nothing after it deregistered.
#include "device_fixture.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/shell_notify.h"
#include "platform/sync.h"
#include "platform/text.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using fixture::Device;
using fixture::Program;

namespace {

// Checks which file changes reach a window that watches a folder. Register runs
// SHChangeNotifyRegister inside the program; the tests then change files through the host's file
// system or the platform's CreateFile. The handler set up in the constructor turns each message
// into an Event and stores it under the lock. Heard waits until the device is idle, then hands
// over the stored events and empties the list, so each check sees only what came since the one
// before.
constexpr DWORD kRenameCreateDelete = SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE;

// Holds its own copies of the paths, because the record they come from is freed in the handler.
struct Event {
    LONG id;
    std::string item1, item2;
    bool operator==(const Event&) const = default;
};

// Lets googletest print the events when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.id << " " << e.item1 << " " << e.item2; }

class ShellNotify : public ::testing::Test {
protected:
    ShellNotify() : program(device.Start("browser"))
    {
        window = program.NewWindow("watcher");
        device.React(window, kFileChangeInfoMessage, [this](HWND, UINT, WPARAM, LPARAM lParam) {
            auto* notify = reinterpret_cast<FILECHANGENOTIFY*>(lParam);
            const FILECHANGEINFO& info = notify->fci;
            // The item fields are integers that carry pointers to wide strings. For a rename the
            // second holds the new path; a zero there becomes an empty string.
            Event event{info.wEventId, Utf8FromWide(reinterpret_cast<LPCWSTR>(info.dwItem1)),
                        info.dwItem2 != 0 ? Utf8FromWide(reinterpret_cast<LPCWSTR>(info.dwItem2)) : ""};
            {
                std::lock_guard<std::mutex> guard(lock);
                events.push_back(event);
            }
            // Must come after both paths are copied into event, since info refers into this
            // record.
            SHChangeNotifyFree(notify);
            return 0;
        });
    }
    bool Register(const char16_t* folder, DWORD mask, bool recursive = false)
    {
        BOOL registered = FALSE;
        program.Run([&] {
            std::u16string path = folder;
            SHCHANGENOTIFYENTRY entry{mask, path.data(), recursive ? TRUE : FALSE};
            registered = SHChangeNotifyRegister(window, &entry);
        });
        return registered != FALSE;
    }
    // What the window heard, once every change was taken in and handled.
    std::vector<Event> Heard()
    {
        // Waits before taking the lock, because the handler needs the same lock to store its
        // event.
        device.Idle();
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(events, {});
    }
    std::string Pictures() const { return device.root() + "/My Documents/My Pictures"; }

    // Must stay declared before program: members are set up in declaration order, and program
    // comes from device.Start.
    Device device;
    Program& program;
    HWND window = nullptr;
    std::mutex lock;
    std::vector<Event> events;
};

TEST_F(ShellNotify, HostCopiesRenamesAndDeletionsArriveInOrder)
{
    ASSERT_TRUE(Register(u"\\My Documents\\My Pictures", kRenameCreateDelete));
    // The temporary stream is closed at the end of the statement, so the file is finished by the
    // time Heard waits.
    std::ofstream(Pictures() + "/a.jpg") << "x";
    EXPECT_EQ(Heard(), (std::vector<Event>{{SHCNE_CREATE, "\\My Documents\\My Pictures\\a.jpg", ""}}));
    // There is no wait between the two changes, so the test also covers their order.
    std::filesystem::rename(Pictures() + "/a.jpg", Pictures() + "/b.jpg");
    std::filesystem::remove(Pictures() + "/b.jpg");
    EXPECT_EQ(Heard(), (std::vector<Event>{{SHCNE_RENAMEITEM, "\\My Documents\\My Pictures\\a.jpg",
                                            "\\My Documents\\My Pictures\\b.jpg"},
                                           {SHCNE_DELETE, "\\My Documents\\My Pictures\\b.jpg", ""}}));
    const std::string trace = device.Control({"trace"});
    EXPECT_NE(trace.find("0x8101"), std::string::npos) << trace;
}

TEST_F(ShellNotify, ANewFileCountsOnceItsWriterClosedIt)
{
    ASSERT_TRUE(Register(u"\\My Documents\\My Pictures", kRenameCreateDelete));
    const int fd = ::open((Pictures() + "/slow.jpg").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "part", 4), 4);
    EXPECT_TRUE(Heard().empty()) << "still being written";
    ::close(fd);
    EXPECT_EQ(Heard(), (std::vector<Event>{{SHCNE_CREATE, "\\My Documents\\My Pictures\\slow.jpg", ""}}));
    // A file a program writes counts the same way.
    device.UseDriver();
    HANDLE file =
        CreateFile(u"\\My Documents\\My Pictures\\own.jpg", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "data", 4, &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(Heard(), (std::vector<Event>{{SHCNE_CREATE, "\\My Documents\\My Pictures\\own.jpg", ""}}));
}

TEST_F(ShellNotify, OnlyTheMaskAndTheFolder)
{
    // Made before the registration, so the folder itself gives no event.
    std::filesystem::create_directories(Pictures() + "/Sub");
    // The trailing backslash is accepted and does not show up doubled in the reported path.
    ASSERT_TRUE(Register(u"\\My Documents\\My Pictures\\", SHCNE_CREATE));
    std::ofstream(Pictures() + "/Sub/deep.jpg") << "x";
    std::ofstream(Pictures() + "/top.jpg") << "x";
    std::filesystem::remove(Pictures() + "/top.jpg");
    EXPECT_EQ(Heard(), (std::vector<Event>{{SHCNE_CREATE, "\\My Documents\\My Pictures\\top.jpg", ""}}));
    ASSERT_TRUE(Register(u"\\My Documents\\My Pictures", SHCNE_CREATE, true));
    std::ofstream(Pictures() + "/Sub/deeper.jpg") << "x";
    EXPECT_EQ(Heard(), (std::vector<Event>{{SHCNE_CREATE, "\\My Documents\\My Pictures\\Sub\\deeper.jpg", ""}}));
}

TEST_F(ShellNotify, NothingAfterTheDeregistration)
{
    ASSERT_TRUE(Register(u"\\My Documents\\My Pictures", kRenameCreateDelete));
    // Each starts with the opposite of the expected result, so only the call can make the check
    // pass.
    BOOL first = FALSE, second = TRUE;
    program.Run([&] {
        first = SHChangeNotifyDeregister(window);
        second = SHChangeNotifyDeregister(window);
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    std::ofstream(Pictures() + "/late.jpg") << "x";
    EXPECT_TRUE(Heard().empty());
}

TEST_F(ShellNotify, AFolderThatIsNotThereCannotBeWatched)
{
    BOOL registered = TRUE;
    DWORD error = 0;
    program.Run([&] {
        std::u16string path = u"\\No Such Folder";
        SHCHANGENOTIFYENTRY entry{SHCNE_CREATE, path.data(), FALSE};
        registered = SHChangeNotifyRegister(window, &entry);
        // Read inside Run, right after the call: the last error belongs to the calling thread, and
        // a later call may overwrite it.
        error = GetLastError();
    });
    EXPECT_FALSE(registered);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
