// The display as programs query and steer it: each profile's size, density,
// texts and version; at every rotation the raw frame-buffer block and
// DirectDraw's description of the turned screen over the panel's memory
// (normalised as the graphics engine does it onto the panel, the pixels
// landing where the screenshot shows them); surface loss; rotation with its
// setting change to every top-level window and the default window size; display power; the shell's
// full-screen state and the all-keys switch; repaint of uncovered windows.
#include "device_fixture.h"
#include "platform/ddraw.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "screenshot_reader.h"

#include <algorithm>
#include <cstring>

using fixture::Device;
using fixture::Seen;

namespace {

// Checks the display a program sees against the device's screenshots, status text and messages.
// Describe works out from panel size and turn where the pixels must lie, and that is compared with
// the raw frame-buffer block, the locked DirectDraw surface and the picture. Calls such as
// GetSystemMetrics act for the program bound to the calling thread, so a test binds the driver
// with UseDriver or runs work on a program's thread through Run. Commands such as rotate go
// through Control, which binds the driver too.
struct ProfileCase {
    const char* name;
    const char* profile;
    int width, height, dpi;
    WORD rawFormat;
};

class DisplayProfile : public testing::TestWithParam<ProfileCase> {};

TEST_P(DisplayProfile, AnswersAsTheProfileSays)
{
    const ProfileCase& c = GetParam();
    Device d(fixture::OnProfile(c.profile));
    d.UseDriver();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), c.dpi);

    WCHAR text[256] = {};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETOEMINFO, sizeof text, text, 0));
    EXPECT_EQ(std::u16string(text), u"Kelvo Phone");
    ASSERT_TRUE(SystemParametersInfo(SPI_GETPLATFORMTYPE, sizeof text, text, 0));
    EXPECT_EQ(std::u16string(text), u"PocketPC");
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionEx(&version));
    EXPECT_EQ(version.dwMajorVersion, 5u);
    EXPECT_EQ(version.dwMinorVersion, 2u);

    DWORD escape = GETRAWFRAMEBUFFER;
    EXPECT_EQ(ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr), 1);
    RawFrameBufferInfo block{};
    // Across these tests the result is above 0 when the block is filled, 0 when the profile has no
    // such escape and below 0 when the buffer is too small.
    ASSERT_GT(ExtEscape(screen, GETRAWFRAMEBUFFER, 0, nullptr, sizeof block, reinterpret_cast<LPSTR>(&block)), 0);
    EXPECT_EQ(block.wFormat, c.rawFormat);
    EXPECT_EQ(block.wBPP, 16);
    ReleaseDC(nullptr, screen);
}

INSTANTIATE_TEST_SUITE_P(Screen, DisplayProfile,
                         testing::Values(ProfileCase{"Qvga", "qvga", 240, 320, 96, FORMAT_565},
                                         ProfileCase{"Vga", "vga", 480, 640, 192, FORMAT_565},
                                         ProfileCase{"Wvga", "wvga", 480, 800, 192, FORMAT_565},
                                         ProfileCase{"Qvga555", "qvga,555", 240, 320, 96, FORMAT_555}),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

TEST(DisplayOptions, TextsAndTheBlockTooSmall)
{
    // The oem text is expected back with its own comma, so a comma inside it does not end the
    // option.
    Device d(fixture::OnProfile("vga,smartphone,oem=SAMSUNG SCH-i770, a test"));
    d.UseDriver();
    WCHAR text[64] = {};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETOEMINFO, sizeof text, text, 0));
    EXPECT_EQ(std::u16string(text), u"SAMSUNG SCH-i770, a test");
    // Eight bytes hold four characters, while the text needs 25 with its terminator; the call
    // fails instead of succeeding with part of it.
    EXPECT_FALSE(SystemParametersInfo(SPI_GETOEMINFO, 8, text, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(SystemParametersInfo(SPI_GETPLATFORMTYPE, sizeof text, text, 0));
    EXPECT_EQ(std::u16string(text), u"Smartphone");
    HDC screen = GetDC(nullptr);
    char small[8];
    EXPECT_LT(ExtEscape(screen, GETRAWFRAMEBUFFER, 0, nullptr, sizeof small, small), 0);
    ReleaseDC(nullptr, screen);
}

TEST(DisplayOptions, NoRawFrameBufferEscape)
{
    Device d(fixture::OnProfile("qvga,no-rawfb"));
    d.UseDriver();
    HDC screen = GetDC(nullptr);
    DWORD escape = GETRAWFRAMEBUFFER;
    EXPECT_EQ(ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr), 0);
    RawFrameBufferInfo block{};
    EXPECT_EQ(ExtEscape(screen, GETRAWFRAMEBUFFER, 0, nullptr, sizeof block, reinterpret_cast<LPSTR>(&block)), 0);
    // DirectDraw is still there.
    EXPECT_NE(LoadLibrary(u"ddraw.dll"), nullptr);
    ReleaseDC(nullptr, screen);
}

TEST(DisplayOptions, NoDirectDrawLibrary)
{
    Device d(fixture::OnProfile("vga,no-ddraw"));
    d.UseDriver();
    // The two ways to the panel are switched off separately: here the library is gone and the
    // escape stays, in the test above it is the reverse.
    EXPECT_EQ(LoadLibrary(u"ddraw.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    HDC screen = GetDC(nullptr);
    DWORD escape = GETRAWFRAMEBUFFER;
    EXPECT_EQ(ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr), 1);
    ReleaseDC(nullptr, screen);
}

// ---- the turned screen over the panel's memory, DirectDraw -----------------------

struct PanelCase {
    const char* name;
    const char* profile;
    int width, height;  // the portrait panel
    bool reversed;      // DirectDraw describes it from the far corner
    DWORD redMask;
};

// Where the turned screen's (0, 0) is on the panel, and the panel pixels
// that turned x + 1 and y + 1 move by.
struct Turn {
    const char* name;
    int degrees;
    bool right, bottom;
    int xDx, xDy, yDx, yDy;
};

// The rows must stay in order of degrees, since TurnOf uses degrees / 90 as the index. In the
// Quarter row the turned origin is the panel's bottom left corner, a step in x goes one panel row
// up and a step in y one pixel right.
const Turn kTurns[] = {
    {"Upright", 0, false, false, 1, 0, 0, 1},
    {"Quarter", 90, false, true, 0, -1, 1, 0},
    {"Half", 180, true, true, -1, 0, 0, -1},
    {"ThreeQuarters", 270, true, false, 0, 1, -1, 0},
};

// GoogleTest finds PrintTo through the namespace of the type and prints this text in failures in
// place of the raw bytes.
void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.profile; }
void PrintTo(const Turn& t, std::ostream* out) { *out << t.degrees << " degrees"; }

// The remainder wraps sums past a full turn: 270 + 180 = 450 gives 5, then 1, the Quarter row.
// Degrees must not be negative, or the index could be too.
const Turn& TurnOf(int degrees) { return kTurns[(degrees / 90) % 4]; }

struct Expected {
    uint8_t* first;
    int width, height;  // turned
    ptrdiff_t xStep, yStep;
};

// Gives the address, size and byte steps of a turned screen. For the 480x640 panel at 90 degrees
// the pitch is 960: the origin lies 639 * 960 = 613440 bytes in, x steps by -960, y by 2, and the
// size becomes 640x480.
Expected Describe(const PanelCase& panel, const Turn& turn, uint8_t* pixels)
{
    ptrdiff_t pitch = 2 * panel.width;
    auto at = [&](int x, int y) { return 2 * x + pitch * y; };
    bool across = turn.degrees == 90 || turn.degrees == 270;
    return Expected{pixels + at(turn.right ? panel.width - 1 : 0, turn.bottom ? panel.height - 1 : 0),
                    across ? panel.height : panel.width, across ? panel.width : panel.height, at(turn.xDx, turn.xDy),
                    at(turn.yDx, turn.yDy)};
}

// The graphics engine's natural memory order of a DirectDraw frame buffer,
// x and y the surface's byte steps, the sizes those of the system metrics.
struct Natural {
    uint8_t* frame;
    ptrdiff_t xStride, yStride;
    int width, height;
};

// Leads from the turned origin back to the first byte of the panel, choosing the case by the signs
// of the two steps. The quarter turns also swap width and height, because the sizes passed in are
// those of the turned screen.
Natural NaturalOrder(uint8_t* frame, ptrdiff_t x, ptrdiff_t y, int width, int height)
{
    // A half turn. On a 240x320 panel the origin is at byte 153598, height * y is -153600 and -x
    // adds 2, which gives 0. This works only because rows have no padding.
    if (x < 0 && y < 0) return Natural{frame + height * y - x, -x, -y, width, height};
    // x runs up the rows. At 90 degrees on 240x320 the origin is at 319 * 480 and width is 320, so
    // x * (width - 1) takes off exactly that, and -x is the row pitch.
    if (x < 0) return Natural{frame + x * (width - 1), 2, -x, height, width};
    // y runs back along a row. At 270 degrees on 240x320 the origin is at byte 478 and height is
    // 240, so 2 - 480 leads to 0; x is already the row pitch.
    if (y < 0) return Natural{frame + 2 - 2 * height, 2, x, height, width};
    return Natural{frame, x, y, width, height};
}

using Create = HRESULT (*)(GUID*, IDirectDraw**, IUnknown*);

// The set-up the graphics engine does: load, create, cooperate, check the
// caps, make the primary surface.
IDirectDrawSurface* PrimarySurface(IDirectDraw*& dd)
{
    HMODULE library = LoadLibrary(u"ddraw.dll");
    auto create = reinterpret_cast<Create>(GetProcAddress(library, u"DirectDrawCreate"));
    // The object goes out through dd, so the caller has two references to release, the surface's
    // and this one.
    if (create == nullptr || create(nullptr, &dd, nullptr) != DD_OK) return nullptr;
    if (dd->SetCooperativeLevel(nullptr, 0) != DD_OK) return nullptr;
    DDCAPS driver{}, emulation{};
    driver.dwSize = emulation.dwSize = sizeof(DDCAPS);
    if (dd->GetCaps(&driver, &emulation) != DD_OK || !(driver.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE)) return nullptr;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE |
                          ((driver.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    IDirectDrawSurface* surface = nullptr;
    return dd->CreateSurface(&desc, &surface, nullptr) == DD_OK ? surface : nullptr;
}

// Stores the low byte first, as a little-endian pixel lies in memory, whatever the host's own
// order.
void Put(uint8_t* at, uint16_t pixel)
{
    at[0] = static_cast<uint8_t>(pixel);
    at[1] = static_cast<uint8_t>(pixel >> 8);
}

class TurnedScreen : public testing::TestWithParam<std::tuple<PanelCase, Turn>> {};

// Compares the block and the locked surface with Describe, turns the surface back with
// NaturalOrder, then draws one pixel through each and looks for both in the screenshot. The
// comparisons check the numbers; the pixels check that the device reads the same memory in the
// same way.
TEST_P(TurnedScreen, BlockAndSurfaceDescribeItOverThePanelsMemory)
{
    const auto& [panel, turn] = GetParam();
    Device d(fixture::OnProfile(panel.profile));
    d.Control({"rotate", std::to_string(turn.degrees)});
    d.UseDriver();
    uint8_t* pixels = FramebufferPixels(display::Framebuffer());
    Expected screen = Describe(panel, turn, pixels);
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(width, screen.width);
    EXPECT_EQ(height, screen.height);

    HDC dc = GetDC(nullptr);
    RawFrameBufferInfo block{};
    ASSERT_GT(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof block, reinterpret_cast<LPSTR>(&block)), 0);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(block.cxPixels, screen.width);
    EXPECT_EQ(block.cyPixels, screen.height);
    EXPECT_EQ(block.pFramePointer, screen.first);
    EXPECT_EQ(block.cxStride, screen.xStep);
    EXPECT_EQ(block.cyStride, screen.yStep);
    // Whatever the turn, the block reaches exactly the panel's memory.
    auto* frame = static_cast<uint8_t*>(block.pFramePointer);
    // At 90 degrees on 240x320 across is 319 * -480 = -153120 and down is 239 * 2 = 478. The
    // origin is 153120 bytes in, so the lowest pixel is at 0 and the highest at 153598, which is 2
    // * 240 * 320 - 2.
    ptrdiff_t across = static_cast<ptrdiff_t>(block.cxPixels - 1) * block.cxStride;
    ptrdiff_t down = static_cast<ptrdiff_t>(block.cyPixels - 1) * block.cyStride;
    EXPECT_EQ(frame + std::min<ptrdiff_t>(across, 0) + std::min<ptrdiff_t>(down, 0), pixels);
    EXPECT_EQ(frame + std::max<ptrdiff_t>(across, 0) + std::max<ptrdiff_t>(down, 0),
              pixels + 2 * panel.width * panel.height - 2);

    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* surface = PrimarySurface(dd);
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAITNOTBUSY, nullptr), DD_OK);
    // A reversed panel describes the same screen from the opposite corner, which equals the
    // description half a turn on. Upright on 480x640 it starts at the last pixel with steps of -2
    // and -960; the sizes do not change.
    Expected described = panel.reversed ? Describe(panel, TurnOf(turn.degrees + 180), pixels) : screen;
    EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(described.width));
    EXPECT_EQ(desc.dwHeight, static_cast<DWORD>(described.height));
    EXPECT_EQ(desc.lpSurface, described.first);
    EXPECT_EQ(desc.lXPitch, described.xStep);
    EXPECT_EQ(desc.lPitch, described.yStep);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, panel.redMask);

    // The sizes passed are the system metrics, not those in desc. Whatever the turn and the
    // described corner, the result must be the upright panel.
    Natural natural = NaturalOrder(static_cast<uint8_t*>(desc.lpSurface), desc.lXPitch, desc.lPitch, width, height);
    EXPECT_EQ(natural.frame, pixels);
    EXPECT_EQ(natural.xStride, 2);
    EXPECT_EQ(natural.yStride, 2 * panel.width);
    EXPECT_EQ(natural.width, panel.width);
    EXPECT_EQ(natural.height, panel.height);

    // A white pixel through the block at (5, 3) and a grey one through the
    // surface at (7, 4) of what they describe show there on the screenshot.
    Put(static_cast<uint8_t*>(block.pFramePointer) + 5 * block.cxStride + 3 * block.cyStride, 0xFFFF);
    // 0x8410 is mid grey in 565 but red 1, green 0, blue 16 in 555, so the checks below ask only
    // that it is neither black nor white. 0xFFFF is white in both.
    Put(static_cast<uint8_t*>(desc.lpSurface) + 7 * desc.lXPitch + 4 * desc.lPitch, 0x8410);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    surface->Release();
    dd->Release();
    std::string file = d.root() + "/turned.png";
    d.Control({"screenshot", file});
    shot::Image image = shot::Read(file);
    ASSERT_EQ(image.width, screen.width);
    ASSERT_EQ(image.height, screen.height);
    EXPECT_EQ(image.At(5, 3), 0xFFFFFFu);
    // Counted from the far corner, x 7 is width - 1 - 7 and y 4 is height - 1 - 4; upright on
    // 480x640 that is (472, 635).
    int greyX = panel.reversed ? screen.width - 8 : 7, greyY = panel.reversed ? screen.height - 5 : 4;
    EXPECT_NE(image.At(greyX, greyY), 0u);
    EXPECT_NE(image.At(greyX, greyY), 0xFFFFFFu);
    // The neighbour must still be black, which catches a write or a readout wider than one pixel.
    EXPECT_EQ(image.At(6, 3), 0u);
}

const PanelCase kPanels[] = {
    {"Qvga", "qvga", 240, 320, false, 0xF800},
    {"VgaReversed", "vga,pitch=reversed", 480, 640, true, 0xF800},
    {"Wvga555", "wvga,555", 480, 800, false, 0x7C00},
    {"QvgaReversed555", "qvga,555,pitch=reversed", 240, 320, true, 0x7C00},
};

// Each panel meets each turn, 16 tests with names such as QvgaUpright, which GoogleTest needs to
// be unique.
INSTANTIATE_TEST_SUITE_P(Screen, TurnedScreen, testing::Combine(testing::ValuesIn(kPanels), testing::ValuesIn(kTurns)),
                         [](const testing::TestParamInfo<std::tuple<PanelCase, Turn>>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// Takes one surface through loss, restore and a turn. While it is lost, Lock fails with the error
// IsLost gives, until RestoreAllSurfaces or the surface's own Restore brings it back.
TEST(DirectDrawSurface, LostUntilRestored)
{
    Device d;
    d.UseDriver();
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* surface = PrimarySurface(dd);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->IsLost(), DD_OK);
    d.Control({"display", "lose-surface"});
    d.UseDriver();
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_DISCARD, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
    EXPECT_EQ(surface->IsLost(), DD_OK);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_DISCARD, nullptr), DD_OK);
    // A second Lock is refused but leaves the first in force, as the Unlock after it shows by
    // succeeding; a further Unlock has nothing left to release.
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_DISCARD, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);

    // A rotation takes the memory too; restored, the surface is the turned
    // one, and a part of it is locked in turned coordinates.
    d.Control({"rotate", "90"});
    d.UseDriver();
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(surface->Restore(), DD_OK);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_DISCARD, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, 640u);
    EXPECT_EQ(desc.lPitch, 2);
    EXPECT_EQ(desc.lXPitch, -960);
    surface->Unlock(nullptr);
    RECT part{600, 400, 640, 480};
    ASSERT_EQ(surface->Lock(&part, &desc, DDLOCK_DISCARD, nullptr), DD_OK);
    // The turned origin is on panel row 639. 600 steps in x go up to row 39, and 400 steps in y go
    // 400 pixels along it.
    EXPECT_EQ(desc.lpSurface, FramebufferPixels(display::Framebuffer()) + 39 * 960 + 400 * 2);
    surface->Unlock(nullptr);
    // One past the turned width of 640; the rectangle is refused, not clipped.
    part.right = 641;
    EXPECT_EQ(surface->Lock(&part, &desc, DDLOCK_DISCARD, nullptr), DDERR_INVALIDPARAMS);
    // The object lives on with its surface and goes with it.
    EXPECT_EQ(dd->Release(), 1u);
    EXPECT_EQ(surface->Release(), 0u);
}

TEST(DirectDrawSurface, RefusedWithoutCooperationOrTwice)
{
    Device d;
    d.UseDriver();
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* surface = nullptr;
    // The same desc succeeds below once a cooperative level is set, so the missing level alone
    // causes this error.
    EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    dd->SetCooperativeLevel(nullptr, 0);
    ASSERT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
    IDirectDrawSurface* second = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    desc.dwSize = 100;
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DDERR_INVALIDPARAMS);
    surface->Release();
    dd->Release();
}

// ---- rotation -------------------------------------------------------------------

TEST(Rotation, SendsTheSettingChangeToEveryTopLevelWindow)
{
    Device d;
    fixture::Program& a = d.Start("a");
    fixture::Program& b = d.Start("b");
    a.NewWindow("w1");
    b.NewWindow("w2", 0);  // hidden windows get it too
    // Empties the journal of what creating and showing the windows recorded, so that only the
    // turn's messages are left to check.
    d.Take();
    d.Control({"rotate", "270"});
    std::vector<Seen> seen = d.Take();
    std::vector<std::string> windows;
    for (const Seen& s : seen) {
        EXPECT_EQ(s.message, static_cast<UINT>(WM_SETTINGCHANGE));
        EXPECT_EQ(s.wParam, 0x3002u);
        EXPECT_EQ(s.lParam, "0");
        windows.push_back(s.window);
    }
    // The order in which the windows hear of the turn is not checked. After sorting, a missing
    // window or one told twice still shows.
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(windows, (std::vector<std::string>{"a.main", "a.w1", "b.main", "b.w2"}));
    d.UseDriver();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

TEST(Rotation, DefaultWindowSizeIsTheTurnedScreen)
{
    Device d;
    fixture::Program& a = d.Start("a");
    d.Control({"rotate", "90"});
    a.Run([&] {
        // The class was registered when the program started. With CW_USEDEFAULT as its size the
        // window takes the whole screen, 640x480 for the 480x640 panel at 90 degrees.
        HWND w = CreateWindowEx(0, u"Recorder", u"", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                nullptr, nullptr, nullptr, nullptr);
        RECT r{};
        ASSERT_TRUE(GetWindowRect(w, &r));
        EXPECT_EQ(r.right - r.left, 640);
        EXPECT_EQ(r.bottom - r.top, 480);
        DestroyWindow(w);
    });
}

struct TurnCase {
    const char* name;
    DWORD code;
    int width, height;
};

class ChangeDisplaySettings : public testing::TestWithParam<TurnCase> {};

// The turn comes from a program's own call instead of the control command, and CDS_TEST then reads
// the orientation back into query.
TEST_P(ChangeDisplaySettings, TurnsTheScreenAndAnswersTheQuery)
{
    const TurnCase& c = GetParam();
    Device d(fixture::OnProfile("qvga"));
    fixture::Program& a = d.Start("a");
    d.Take();
    a.Run([&] {
        DEVMODE mode{};
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_DISPLAYORIENTATION;
        mode.dmDisplayOrientation = c.code;
        EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr), DISP_CHANGE_SUCCESSFUL);
    });
    std::vector<Seen> seen = d.TakeOf("a");
    // Exactly one message is expected even for Upright, which asks for the orientation the device
    // starts in.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Seen{"a", "a.main", WM_SETTINGCHANGE, 0x3002, "0"}));
    d.UseDriver();
    DEVMODE query{};
    query.dmSize = sizeof query;
    query.dmFields = DM_DISPLAYORIENTATION;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &query, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(query.dmDisplayOrientation, c.code);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
    std::string file = d.root() + "/turned.png";
    d.Control({"screenshot", file});
    EXPECT_EQ(shot::Read(file).width, c.width);
}

INSTANTIATE_TEST_SUITE_P(Screen, ChangeDisplaySettings,
                         testing::Values(TurnCase{"Upright", DMDO_0, 240, 320}, TurnCase{"Quarter", DMDO_90, 320, 240},
                                         TurnCase{"Half", DMDO_180, 240, 320},
                                         TurnCase{"ThreeQuarters", DMDO_270, 320, 240}),
                         [](const testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

TEST(Rotation, RefusesWhatIsNoOrientation)
{
    Device d;
    d.UseDriver();
    DEVMODE mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = 3;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
    mode.dmSize = 100;
    EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_BADPARAM);
    std::string out;
    // Called past the fixture, whose Control expects success. The screen is still 480 wide
    // afterwards, so none of the refused requests turned it.
    EXPECT_FALSE(testing_platform::Control({"rotate", "45"}, out));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
}

// ---- display power, shell state ---------------------------------------------------

TEST(DisplayHeader, OverwrittenByAProgramItIsNotTrusted)
{
    Device d(fixture::OnProfile("qvga"));
    d.UseDriver();
    // Program and device share this header, so the device meets the values written here. It
    // refuses the screenshot with a message, while status still answers 240x320 and so does not
    // take its size from here.
    display::Framebuffer()->width = 100000;
    display::Framebuffer()->pitch = 200000;
    std::string out;
    EXPECT_FALSE(testing_platform::Control({"screenshot", d.root() + "/bad.png"}, out));
    EXPECT_NE(out.find("overwritten"), std::string::npos) << out;
    EXPECT_NE(d.Control({"status"}).find("screen 240x320, rotation 0"), std::string::npos);
}

TEST(DisplayPower, OffShowsInStatusAndTheScreenshotIsBlack)
{
    Device d(fixture::OnProfile("qvga"));
    d.UseDriver();
    HDC screen = GetDC(nullptr);
    RECT all{0, 0, 240, 320};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // White is drawn first, so that a black pixel in the screenshot can come only from the power
    // state.
    FillRect(screen, &all, white);
    DWORD escape = SETPOWERMANAGEMENT;
    EXPECT_EQ(ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr), 1);
    VIDEO_POWER_MANAGEMENT power{sizeof power, 1, VideoPowerOff};
    EXPECT_GT(ExtEscape(screen, SETPOWERMANAGEMENT, sizeof power, reinterpret_cast<LPCSTR>(&power), 0, nullptr), 0);
    EXPECT_NE(d.Control({"status"}).find("display off\n"), std::string::npos);
    d.UseDriver();
    VIDEO_POWER_MANAGEMENT state{};
    EXPECT_GT(ExtEscape(screen, GETPOWERMANAGEMENT, 0, nullptr, sizeof state, reinterpret_cast<LPSTR>(&state)), 0);
    EXPECT_EQ(state.PowerState, static_cast<ULONG>(VideoPowerOff));
    std::string file = d.root() + "/dark.png";
    d.Control({"screenshot", file});
    EXPECT_EQ(shot::Read(file).At(120, 160), 0u);

    d.UseDriver();
    power.PowerState = VideoPowerOn;
    EXPECT_GT(ExtEscape(screen, SETPOWERMANAGEMENT, sizeof power, reinterpret_cast<LPCSTR>(&power), 0, nullptr), 0);
    d.Control({"screenshot", file});
    // Nothing was drawn in between, so the white shows that the pixels were kept while the display
    // was off.
    EXPECT_EQ(shot::Read(file).At(120, 160), 0xFFFFFFu);
    d.UseDriver();
    power.PowerState = 9;
    EXPECT_LT(ExtEscape(screen, SETPOWERMANAGEMENT, sizeof power, reinterpret_cast<LPCSTR>(&power), 0, nullptr), 0);
    ReleaseDC(nullptr, screen);
}

TEST(ShellState, FullScreenFollowsTheForegroundWindowAndAllKeysTheProgram)
{
    Device d;
    fixture::Program& a = d.Start("a");
    fixture::Program& b = d.Start("b");
    HWND w1 = a.NewWindow("w1");
    a.Run([&] {
        EXPECT_TRUE(SHFullScreen(w1, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
        // The result is the state before the call: false here, true when the switch is turned off
        // below.
        EXPECT_FALSE(AllKeys(TRUE));
    });
    std::string status = d.Control({"status"});
    EXPECT_NE(status.find("shell taskbar hidden, sip button hidden, start icon hidden\n"), std::string::npos) << status;
    EXPECT_NE(status.find("all keys on (a.exe)\n"), std::string::npos) << status;
    std::string json;
    // The fixture's Control takes no json argument, so this goes to the device directly. A hidden
    // piece reads false in JSON.
    testing_platform::Control({"status"}, json, true);
    EXPECT_NE(json.find("\"taskbar\": false, \"sipButton\": false, \"startIcon\": false, \"allKeys\": \"a.exe\""),
              std::string::npos)
        << json;

    // Another window in front: the shell shows its pieces again.
    b.NewWindow("w2");
    EXPECT_NE(d.Control({"status"}).find("shell taskbar shown, sip button shown, start icon shown\n"),
              std::string::npos);
    a.Run([&] {
        // w1 must be in front again for status to show its state. The call names only two pieces,
        // so the sip button stays hidden from the first call: the window kept its state while b
        // was in front.
        SetForegroundWindow(w1);
        EXPECT_TRUE(SHFullScreen(w1, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON));
        EXPECT_TRUE(AllKeys(FALSE));
    });
    status = d.Control({"status"});
    EXPECT_NE(status.find("shell taskbar shown, sip button hidden, start icon shown\n"), std::string::npos) << status;
    EXPECT_NE(status.find("all keys off\n"), std::string::npos);
    a.Run([&] { EXPECT_FALSE(SHFullScreen(nullptr, SHFS_HIDETASKBAR)); });
}

// ---- repaint of uncovered windows ----------------------------------------------------

struct UncoverCase {
    const char* name;
    // Runs on the thread of the program that created the cover, because DestroyWindow works only
    // there.
    std::function<void(HWND cover)> uncover;
    int paints;  // of the covered window
};

class Uncover : public testing::TestWithParam<UncoverCase> {};

TEST_P(Uncover, TheCoveredWindowRepaints)
{
    const UncoverCase& c = GetParam();
    Device d;
    fixture::Program& a = d.Start("a");
    fixture::Program& b = d.Start("b");
    HWND below = a.NewWindow("below");
    HWND beside = a.NewWindow("beside");
    std::atomic<int> belowPaints{0}, besidePaints{0};
    d.React(below, WM_PAINT, [&](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
        ++belowPaints;
        // Marks the window as painted. Without it the update region stays, WM_PAINT keeps coming
        // and the count runs on.
        ValidateRect(hwnd, nullptr);
        return 0;
    });
    d.React(beside, WM_PAINT, [&](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
        ++besidePaints;
        ValidateRect(hwnd, nullptr);
        return 0;
    });
    // Windows start as 100x100 at (0, 0). At (300, 300) this one is clear of the cover and serves
    // as the one that must not repaint.
    a.Run([&] { SetWindowPos(beside, nullptr, 300, 300, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE); });
    HWND cover = b.NewWindow("cover");
    // Take waits until the device is idle, so paints caused by the set-up are over before the
    // counters go back to 0.
    d.Take();
    belowPaints = 0;  // moving "beside" away uncovered "below" once already
    besidePaints = 0;
    b.Run([&] { c.uncover(cover); });
    d.Take();
    EXPECT_EQ(belowPaints.load(), c.paints);
    EXPECT_EQ(besidePaints.load(), 0);  // never covered
}

// MovedAway shifts the cover to x 150, past the 100 pixels of the window below, which is uncovered
// in one go. RaisedOnly touches the order alone and uncovers nothing, hence 0 paints.
INSTANTIATE_TEST_SUITE_P(
    Screen, Uncover,
    testing::Values(
        UncoverCase{"Hidden", [](HWND w) { ShowWindow(w, SW_HIDE); }, 1},
        UncoverCase{"Destroyed", [](HWND w) { DestroyWindow(w); }, 1},
        UncoverCase{"MovedAway", [](HWND w) { SetWindowPos(w, nullptr, 150, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 1},
        UncoverCase{"Minimised", [](HWND w) { ShowWindow(w, SW_MINIMIZE); }, 1},
        UncoverCase{"RaisedOnly", [](HWND w) { SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, 0}),
    [](const testing::TestParamInfo<UncoverCase>& info) { return info.param.name; });

}  // namespace
