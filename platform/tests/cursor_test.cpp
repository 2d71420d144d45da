// The cursor each program shows: LoadCursor of the system's two cursors,
// SetCursor returning the one before, and the front program's cursor in
// `status`.
#include "device_fixture.h"
#include "platform/cursor.h"
#include "platform/error.h"
#include "platform/window.h"

#include <string>

using fixture::Device;
using fixture::Program;

namespace {

// Checks which cursors load and which one the device reports while two programs set theirs
// independently. SetCursor runs on the program's own thread through Run, while the test's thread
// asks for `status` and CursorLine cuts the one line out of it.
std::string CursorLine(Device& device)
{
    const std::string status = device.Control({"status"});
    const size_t at = status.find("cursor ");
    // Without a closing newline npos - at is still a huge count, and substr stops at the end of
    // the text.
    return at == std::string::npos ? "" : status.substr(at, status.find('\n', at) - at);
}

TEST(Cursor, OnlyTheSystemsArrowAndWaitCursorsLoad)
{
    Device device;
    device.UseDriver();
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(32513)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Cursor, StatusShowsTheFrontProgramsCursor)
{
    Device device;
    Program& busy = device.Start("busy");
    Program& idle = device.Start("idle");
    HWND busyWindow = busy.NewWindow("main");
    HWND idleWindow = idle.NewWindow("main");
    HCURSOR before = reinterpret_cast<HCURSOR>(1);
    busy.Run([&] {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    });
    EXPECT_EQ(before, LoadCursor(nullptr, IDC_ARROW));
    idle.Run([&] { SetCursor(LoadCursor(nullptr, IDC_ARROW)); });
    idle.Run([&] { SetForegroundWindow(idleWindow); });
    EXPECT_EQ(CursorLine(device), "cursor arrow");
    // busy sets no cursor here; its wait cursor from before returns just by coming to the front.
    busy.Run([&] { SetForegroundWindow(busyWindow); });
    EXPECT_EQ(CursorLine(device), "cursor wait");
    busy.Run([&] { SetCursor(nullptr); });
    EXPECT_EQ(CursorLine(device), "cursor none");
}

}  // namespace
