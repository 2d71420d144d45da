// The display as programs query and steer it: each profile's size, density,
// texts, version and raw frame-buffer block; DirectDraw's description of the
// frame buffer (normalised as the graphics engine does it, the pixels must
// land where the screenshot shows them); surface loss; rotation with its
// setting change to every top-level window; display power; the shell's
// full-screen state and the all-keys switch; repaint of uncovered windows.
#include "device_fixture.h"
#include "platform/ddraw.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "screenshot_reader.h"

#include <cstring>

using fixture::Device;
using fixture::Seen;

namespace {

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
    ASSERT_GT(ExtEscape(screen, GETRAWFRAMEBUFFER, 0, nullptr, sizeof block, reinterpret_cast<LPSTR>(&block)), 0);
    EXPECT_EQ(block.wFormat, c.rawFormat);
    EXPECT_EQ(block.wBPP, 16);
    EXPECT_EQ(block.cxStride, 2);
    EXPECT_EQ(block.cyStride, 2 * c.width);
    EXPECT_EQ(block.cxPixels, c.width);
    EXPECT_EQ(block.cyPixels, c.height);
    EXPECT_EQ(block.pFramePointer, FramebufferPixels(display::Framebuffer()));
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
    Device d(fixture::OnProfile("vga,smartphone,oem=SAMSUNG SCH-i770, a test"));
    d.UseDriver();
    WCHAR text[64] = {};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETOEMINFO, sizeof text, text, 0));
    EXPECT_EQ(std::u16string(text), u"SAMSUNG SCH-i770, a test");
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
    EXPECT_EQ(LoadLibrary(u"ddraw.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    HDC screen = GetDC(nullptr);
    DWORD escape = GETRAWFRAMEBUFFER;
    EXPECT_EQ(ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr), 1);
    ReleaseDC(nullptr, screen);
}

// ---- DirectDraw ---------------------------------------------------------------

using Create = HRESULT (*)(GUID*, IDirectDraw**, IUnknown*);

// The set-up the graphics engine does: load, create, cooperate, check the
// caps, make the primary surface.
IDirectDrawSurface* PrimarySurface(IDirectDraw*& dd)
{
    HMODULE library = LoadLibrary(u"ddraw.dll");
    auto create = reinterpret_cast<Create>(GetProcAddress(library, u"DirectDrawCreate"));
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

struct SurfaceCase {
    const char* name;
    const char* profile;
    int width, height;
    LONG xPitch, yPitch;
    DWORD redMask;
};

class DirectDrawSurface : public testing::TestWithParam<SurfaceCase> {};

TEST_P(DirectDrawSurface, DescribesTheFrameBufferAndNormalisesOntoIt)
{
    const SurfaceCase& c = GetParam();
    Device d(fixture::OnProfile(c.profile));
    d.UseDriver();
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* surface = PrimarySurface(dd);
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAITNOTBUSY, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(c.width));
    EXPECT_EQ(desc.dwHeight, static_cast<DWORD>(c.height));
    EXPECT_EQ(desc.lXPitch, c.xPitch);
    EXPECT_EQ(desc.lPitch, c.yPitch);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, c.redMask);

    // The engine's normalisation for these layouts: both negative turns
    // round to the first pixel, positive stays.
    auto* frame = static_cast<uint8_t*>(desc.lpSurface);
    LONG xStride = desc.lXPitch, yStride = desc.lPitch;
    if (xStride < 0 && yStride < 0) {
        frame = frame + c.height * yStride - xStride;
        xStride = -xStride;
        yStride = -yStride;
    }
    EXPECT_EQ(frame, FramebufferPixels(display::Framebuffer()));
    EXPECT_EQ(xStride, 2);
    EXPECT_EQ(yStride, 2 * c.width);
    // One white pixel near the top-left corner through the normalised
    // strides shows there on the screenshot.
    uint8_t* at = frame + 3 * yStride + 5 * xStride;
    at[0] = at[1] = 0xFF;
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    std::string file = d.root() + "/shot.png";
    d.Control({"screenshot", file});
    shot::Image image = shot::Read(file);
    ASSERT_EQ(image.width, c.width);
    EXPECT_EQ(image.At(5, 3), 0xFFFFFFu);
    EXPECT_EQ(image.At(c.width - 6, c.height - 4), 0u);
    surface->Release();
    dd->Release();
}

INSTANTIATE_TEST_SUITE_P(Screen, DirectDrawSurface,
                         testing::Values(SurfaceCase{"Qvga", "qvga", 240, 320, 2, 480, 0xF800},
                                         SurfaceCase{"VgaReversed", "vga,pitch=reversed", 480, 640, -2, -960, 0xF800},
                                         SurfaceCase{"Wvga555", "wvga,555", 480, 800, 2, 960, 0x7C00},
                                         SurfaceCase{"QvgaReversed555", "qvga,555,pitch=reversed", 240, 320, -2, -480,
                                                     0x7C00}),
                         [](const testing::TestParamInfo<SurfaceCase>& info) { return info.param.name; });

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
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_DISCARD, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);

    // A rotation takes the memory too; restored, the surface is the turned one.
    d.Control({"rotate", "90"});
    d.UseDriver();
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(surface->Restore(), DD_OK);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_DISCARD, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, 640u);
    EXPECT_EQ(desc.lPitch, 1280);
    surface->Unlock(nullptr);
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
    b.NewWindow("w2", 0);   // hidden windows get it too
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
    std::sort(windows.begin(), windows.end());
    EXPECT_EQ(windows, (std::vector<std::string>{"a.main", "a.w1", "b.main", "b.w2"}));
    d.UseDriver();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

struct TurnCase {
    const char* name;
    DWORD code;
    int width, height;
};

class ChangeDisplaySettings : public testing::TestWithParam<TurnCase> {};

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
    EXPECT_FALSE(testing_platform::Control({"rotate", "45"}, out));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
}

// ---- display power, shell state ---------------------------------------------------

TEST(DisplayPower, OffShowsInStatusAndTheScreenshotIsBlack)
{
    Device d(fixture::OnProfile("qvga"));
    d.UseDriver();
    HDC screen = GetDC(nullptr);
    RECT all{0, 0, 240, 320};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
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
        EXPECT_FALSE(AllKeys(TRUE));
    });
    std::string status = d.Control({"status"});
    EXPECT_NE(status.find("shell taskbar hidden, sip button hidden, start icon hidden\n"), std::string::npos) << status;
    EXPECT_NE(status.find("all keys on (a.exe)\n"), std::string::npos) << status;
    std::string json;
    testing_platform::Control({"status"}, json, true);
    EXPECT_NE(json.find("\"taskbar\": false, \"sipButton\": false, \"startIcon\": false, \"allKeys\": \"a.exe\""),
              std::string::npos)
        << json;

    // Another window in front: the shell shows its pieces again.
    b.NewWindow("w2");
    EXPECT_NE(d.Control({"status"}).find("shell taskbar shown, sip button shown, start icon shown\n"), std::string::npos);
    a.Run([&] {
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
    std::function<void(HWND cover)> uncover;
    int paints;   // of the covered window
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
        ValidateRect(hwnd, nullptr);
        return 0;
    });
    d.React(beside, WM_PAINT, [&](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
        ++besidePaints;
        ValidateRect(hwnd, nullptr);
        return 0;
    });
    a.Run([&] { SetWindowPos(beside, nullptr, 300, 300, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE); });
    HWND cover = b.NewWindow("cover");
    d.Take();
    belowPaints = 0;   // moving "beside" away uncovered "below" once already
    besidePaints = 0;
    b.Run([&] { c.uncover(cover); });
    d.Take();
    EXPECT_EQ(belowPaints.load(), c.paints);
    EXPECT_EQ(besidePaints.load(), 0);   // never covered
}

INSTANTIATE_TEST_SUITE_P(
    Screen, Uncover,
    testing::Values(UncoverCase{"Hidden", [](HWND w) { ShowWindow(w, SW_HIDE); }, 1},
                    UncoverCase{"Destroyed", [](HWND w) { DestroyWindow(w); }, 1},
                    UncoverCase{"MovedAway",
                                [](HWND w) { SetWindowPos(w, nullptr, 150, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 1},
                    UncoverCase{"Minimised", [](HWND w) { ShowWindow(w, SW_MINIMIZE); }, 1},
                    UncoverCase{"RaisedOnly",
                                [](HWND w) { SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, 0}),
    [](const testing::TestParamInfo<UncoverCase>& info) { return info.param.name; });

}  // namespace
