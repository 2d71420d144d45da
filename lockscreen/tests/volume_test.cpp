// The volume overlays over a locked phone: the bar's cells by level, the
// keys and the pen on the bars as the volumes they leave, the vibrate and
// silent buttons, the ringer's preview beep, the phone's hook device the
// in-call overlay takes, each way the overlay closes, and what both
// overlays show at both densities.
#include "lockscreen/panels/volume.h"
#include "lockscreen/tests/laid_out_fixture.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/tests/screenshot_reader.h"
#include "platform/wave.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace lockfixture;

constexpr WCHAR kRingKey[] = u"ControlPanel\\SoundCategories\\Ring";

class VolumeOverlay : public LaidOutLockScreen {
protected:
    explicit VolumeOverlay(const std::string& profile = "qvga") : LaidOutLockScreen(profile) {}
    void Prepare() override
    {
        OnKelvo([] { lockSettings.VolumeControl = 1; });
    }
    void SetProfile(BYTE icon)
    {
        device.UseDriver();
        SNDFILEINFO info{};
        info.soundType = icon == 3 ? SND_SOUNDTYPE_VIBRATE : icon == 1 ? SND_SOUNDTYPE_NONE : SND_SOUNDTYPE_ON;
        SndSetSound(SND_EVENT_ALL, &info, TRUE);
        OnKelvo([icon] { statusIcons[IconSoundProfile] = icon; });
    }
    void SetWaveVolume(DWORD volume)
    {
        device.UseDriver();
        waveOutSetVolume(nullptr, volume << 16 | volume);
    }
    DWORD WaveVolume()
    {
        DWORD volume = 0;
        kelvo.Run([&] { volume = GetSystemVolume(); });
        return volume;
    }
    void SetRingLevel(DWORD level)
    {
        device.UseDriver();
        RegistrySetDWORD(HKEY_CURRENT_USER, kRingKey, u"InitVol", level);
    }
    DWORD RingLevel()
    {
        device.UseDriver();
        DWORD level = 0xFF;
        RegistryGetDWORD(HKEY_CURRENT_USER, kRingKey, u"InitVol", &level);
        return level;
    }
    SND_SOUNDTYPE SoundType()
    {
        device.UseDriver();
        SNDFILEINFO info{};
        SndGetSound(SND_EVENT_ALL, &info);
        return info.soundType;
    }
    void Open()
    {
        FromService(suite::WM_VolumeControl, 1);
        ServiceSaw();
    }
    void Key(UINT vk) { FromService(WM_KEYDOWN, vk, 0); }
    LockScreenLayout Layout() { return Read(lockLayout); }
    // The middle of a bar's cell (0 the top one, negative above the bar).
    int CellY(int cell)
    {
        const LockScreenLayout l = Layout();
        return l.volumeBarTopY + cell * l.volumeCellHeight + l.volumeCellHeight / 2;
    }
    int ScreenMiddleX()
    {
        int width = 0;
        kelvo.Run([&] { width = screenWidth; });
        return width / 2;
    }
    int BarMiddleX(int barX)
    {
        int width = 0;
        kelvo.Run([&] { width = volumePictures.bar.width; });
        return barX + width / 2;
    }
    void Talk()
    {
        device.Control({"call", "incoming", "5551234"});
        device.Control({"call", "answer"});
        Settle();
    }
    shot::Image Shot(const std::string& name)
    {
        const std::string file = device.root() + "/" + name + ".png";
        device.Control({"screenshot", file});
        return shot::Read(file);
    }
};

// ---- the bar -------------------------------------------------------------------

struct BarCase {
    int level;
    const char* cells;  // top to bottom: e empty, u and l the top end's two rows, f filled
};

const BarCase kBars[] = {
    {0, "eeeeeeeeeeeeeee"},  {1, "eeeeeeeeeeeeulf"},  {12, "eulffffffffffff"},
    {13, "ulfffffffffffff"}, {14, "lffffffffffffff"}, {15, "fffffffffffffff"},
};

class VolumeBar : public VolumeOverlay, public testing::WithParamInterface<BarCase> {};

TEST_P(VolumeBar, ShowsFifteenCellsOfTheLevel)
{
    Open();
    const BarCase& c = GetParam();
    int below = 0, top = 0, cell = 0;
    std::string cells;
    OnKelvo([&] {
        const GfxImage& bar = volumePictures.bar;
        top = lockLayout.volumeBarTopY;
        cell = lockLayout.volumeCellHeight;
        const int w = static_cast<int>(bar.width);
        mainDisplay.Clear(0);
        below = DrawVolumeBar(0, c.level);
        // The picture's four rows, drawn the same way beside the bar.
        for (int row = 0; row < 4; ++row)
            bar.DrawPart(mainDisplay, 2 * w + row * w, top, w, cell, 0, row * cell, DrawBlend, 29);
        auto at = [](int px, int py) { return mainDisplay.backBuffer[py * screenWidth + px]; };
        for (int k = 0; k < VolumeBarCells; ++k) {
            char kind = '?';
            for (int row = 0; row < 4; ++row) {
                bool same = true;
                for (int dy = 0; dy < cell && same; ++dy)
                    for (int dx = 0; dx < w && same; ++dx)
                        same = at(dx, top + k * cell + dy) == at(2 * w + row * w + dx, top + dy);
                if (same) kind = "eulf"[row];
            }
            cells += kind;
        }
    });
    EXPECT_EQ(below, top + VolumeBarCells * cell);
    EXPECT_EQ(cells, c.cells);
}

INSTANTIATE_TEST_SUITE_P(Levels, VolumeBar, testing::ValuesIn(kBars),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---- keys ----------------------------------------------------------------------

struct KeyCase {
    const char* name;
    BYTE profile;  // statusIcons[IconSoundProfile]
    DWORD before;
    UINT key;
    DWORD after;
    SND_SOUNDTYPE soundAfter;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

const KeyCase kKeys[] = {
    {"UpToTheTop", 2, 0xF000, VK_F6, 0xFFFF, SND_SOUNDTYPE_ON},
    {"DownToTheBottom", 2, 0x1000, VK_F7, 0, SND_SOUNDTYPE_ON},
    {"ArrowUp", 2, 0, VK_UP, 13107, SND_SOUNDTYPE_ON},
    {"PageUp", 2, 13107, VK_PRIOR, 26214, SND_SOUNDTYPE_ON},
    {"ArrowDown", 2, 26214, VK_DOWN, 13107, SND_SOUNDTYPE_ON},
    {"PageDown", 2, 13107, VK_NEXT, 0, SND_SOUNDTYPE_ON},
    {"OtherKeysChangeNothing", 2, 13107, VK_LEFT, 13107, SND_SOUNDTYPE_ON},
    {"VibrateFirstSwitchesTheSoundOn", 3, 13107, VK_F6, 13107, SND_SOUNDTYPE_ON},
    {"SilentFirstSwitchesTheSoundOn", 1, 13107, VK_F7, 13107, SND_SOUNDTYPE_ON},
};

class VolumeKeys : public VolumeOverlay, public testing::WithParamInterface<KeyCase> {};

TEST_P(VolumeKeys, MoveTheSystemVolume)
{
    const KeyCase& c = GetParam();
    SetProfile(c.profile);
    SetWaveVolume(c.before);
    Open();
    ASSERT_EQ(State().screenMode, ModeRingerVolume);
    Key(c.key);
    EXPECT_EQ(WaveVolume(), c.after);
    EXPECT_EQ(SoundType(), c.soundAfter);
    EXPECT_EQ(State().screenMode, ModeRingerVolume);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeKeys, testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the pen on the bars ----------------------------------------------------------

enum class Bar { System, Ringer, Between };

struct DragCase {
    const char* name;
    Bar bar;
    DWORD before;  // the wave volume, or InitVol
    int cell;      // where the pen is, in cells from the bar's top
    DWORD after;
    bool stillOpen;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

const DragCase kDrags[] = {
    {"SystemAboveItsLevelRaises", Bar::System, 4369 * 5, 2, 4369 * 6, true},
    {"SystemBelowItsLevelLowers", Bar::System, 4369 * 5, 14, 4369 * 4, true},
    {"SystemAtItsLevelStays", Bar::System, 4369 * 5, 10, 4369 * 5, true},
    {"SystemAboveTheBarRaises", Bar::System, 0, -3, 4369, true},
    {"RingerAboveItsLevelRaises", Bar::Ringer, 2, 3, 3, true},
    {"RingerBelowItsLevelLowers", Bar::Ringer, 2, 14, 1, true},
    {"RingerFullStaysFull", Bar::Ringer, 5, -2, 5, true},
    {"RingerEmptyStaysEmpty", Bar::Ringer, 0, 17, 0, true},
    {"BetweenTheBarsCloses", Bar::Between, 0, 7, 0, false},
};

class VolumeDrags : public VolumeOverlay, public testing::WithParamInterface<DragCase> {};

TEST_P(VolumeDrags, MoveALevelOneCellTowardThePen)
{
    const DragCase& c = GetParam();
    SetProfile(2);
    if (c.bar == Bar::System) SetWaveVolume(c.before);
    if (c.bar == Bar::Ringer) SetRingLevel(c.before);
    Open();
    const LockScreenLayout l = Layout();
    const int x = c.bar == Bar::System   ? BarMiddleX(l.systemBarX)
                  : c.bar == Bar::Ringer ? BarMiddleX(l.ringerBarX)
                                         : ScreenMiddleX();
    Pen(WM_MOUSEMOVE, x, CellY(c.cell));
    if (c.bar == Bar::System) {
        EXPECT_EQ(WaveVolume(), c.after);
    } else if (c.bar == Bar::Ringer) {
        EXPECT_EQ(RingLevel(), c.after);
    }
    EXPECT_EQ(State().screenMode, c.stillOpen ? ModeRingerVolume : ModeLock);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeDrags, testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VolumeOverlay, TheRingerDragEndsWithABeepAtItsLevel)
{
    SetProfile(2);
    SetWaveVolume(0x1111);
    SetRingLevel(4);
    Open();
    const LockScreenLayout l = Layout();
    device.Control({"trace", "clear"});
    Pen(WM_LBUTTONDOWN, BarMiddleX(l.ringerBarX), CellY(0));
    Pen(WM_LBUTTONUP, BarMiddleX(l.ringerBarX), CellY(0));
    EXPECT_EQ(RingLevel(), 5u);
    const std::string trace = device.Control({"trace"});
    EXPECT_NE(trace.find("sound beep 1 at volume 0xFFFFFFFF"), std::string::npos) << trace;
    EXPECT_EQ(WaveVolume(), 0x1111u) << "the wave volume is put back";
}

// ---- the profile buttons ------------------------------------------------------------

struct ButtonCase {
    const char* name;
    BYTE profile;
    bool vibrateButton;
    SND_SOUNDTYPE after;
    int vibrations;
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

const ButtonCase kButtons[] = {
    {"VibrateFromRing", 2, true, SND_SOUNDTYPE_VIBRATE, 1},   {"VibrateFromVibrate", 3, true, SND_SOUNDTYPE_ON, 0},
    {"VibrateFromSilent", 1, true, SND_SOUNDTYPE_VIBRATE, 1}, {"SilentFromRing", 2, false, SND_SOUNDTYPE_NONE, 0},
    {"SilentFromSilent", 1, false, SND_SOUNDTYPE_ON, 0},
};

class ProfileButtons : public VolumeOverlay, public testing::WithParamInterface<ButtonCase> {};

TEST_P(ProfileButtons, SwitchTheSoundProfile)
{
    const ButtonCase& c = GetParam();
    SetProfile(c.profile);
    Open();
    const LockScreenLayout l = Layout();
    int height = 0;
    kelvo.Run([&] { height = volumePictures.button.height; });
    Tap(l.volumeButtonX + l.volumeButtonHalfWidth / 2,
        (c.vibrateButton ? l.vibrateButtonY : l.silentButtonY) + height / 2, 100);
    EXPECT_EQ(SoundType(), c.after);
    const std::vector<UINT> seen = ServiceSaw();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(suite::WM_Vibrate)), c.vibrations);
    EXPECT_EQ(State().screenMode, ModeRingerVolume);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileButtons, testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the in-call overlay ------------------------------------------------------------

struct HookCase {
    const char* name;
    const char* audio;
    DWORD hookDevice;
};

void PrintTo(const HookCase& c, std::ostream* out) { *out << c.name; }

const HookCase kHooks[] = {
    {"Handset", "handset", PHONEHOOKSWITCHDEV_HANDSET},
    {"Speaker", "speaker", PHONEHOOKSWITCHDEV_SPEAKER},
    {"Headset", "headset", PHONEHOOKSWITCHDEV_HEADSET},
};

class InCallDevice : public VolumeOverlay, public testing::WithParamInterface<HookCase> {};

TEST_P(InCallDevice, TakesTheHookDeviceThatIsOffHook)
{
    const HookCase& c = GetParam();
    Talk();
    device.Control({"call", "audio", c.audio});
    Open();
    ASSERT_EQ(State().screenMode, ModeInCallVolume);
    EXPECT_EQ(Read(volumeState).inCallHookDevice, c.hookDevice);
    Key(VK_F6);
    const std::string status = device.Control({"call", "status"});
    const std::string gain = std::to_string(0x8000 + 13107);
    EXPECT_NE(status.find(std::string(c.audio) + " " + gain), std::string::npos) << status;
    // Closing lets go of the phone device.
    device.Advance(3000);
    EXPECT_EQ(State().screenMode, ModeLock);
    EXPECT_EQ(Read(volumeState).inCallPhone, 0u);
    EXPECT_EQ(Read(volumeState).phoneApp, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, InCallDevice, testing::ValuesIn(kHooks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- closing --------------------------------------------------------------------------

enum class Closing { TimeOut, TapOutside, WindowsKey, ServiceAsks };

struct ClosingCase {
    const char* name;
    Closing closing;
};

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.name; }

const ClosingCase kClosings[] = {
    {"TimeOut", Closing::TimeOut},
    {"TapOutside", Closing::TapOutside},
    {"WindowsKey", Closing::WindowsKey},
    {"ServiceAsks", Closing::ServiceAsks},
};

class VolumeClosing : public VolumeOverlay, public testing::WithParamInterface<ClosingCase> {};

TEST_P(VolumeClosing, GoesBackToTheLockScreen)
{
    Open();
    ASSERT_EQ(State().screenMode, ModeRingerVolume);
    switch (GetParam().closing) {
    case Closing::TimeOut:
        device.Advance(2900);
        EXPECT_EQ(State().screenMode, ModeRingerVolume) << "open until its time";
        device.Advance(100);
        break;
    case Closing::TapOutside: Tap(2, CellY(7), 100); break;
    case Closing::WindowsKey: Key(VK_LWIN); break;
    case Closing::ServiceAsks: FromService(suite::WM_VolumeControl, 0); break;
    }
    Settle();
    EXPECT_EQ(State().screenMode, ModeLock);
    EXPECT_TRUE(State().lockScreenActive);
    EXPECT_TRUE(KelvoVisible());
    const std::vector<UINT> seen = ServiceSaw();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(suite::WM_VolumeControl)), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeClosing, testing::ValuesIn(kClosings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what they show ----------------------------------------------------------------------

class VolumeLooks : public VolumeOverlay, public testing::WithParamInterface<const char*> {
protected:
    VolumeLooks() : VolumeOverlay(GetParam()) {}
};

int Brightness(uint32_t p) { return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}); }

TEST_P(VolumeLooks, RingerOverlayShowsBothBarsAndTheButtons)
{
    SetProfile(2);
    SetWaveVolume(0xFFFF);
    SetRingLevel(0);
    Open();
    const shot::Image image = Shot(std::string("ringer_") + GetParam());
    const LockScreenLayout l = Layout();
    // The full system bar is bright at its top cell, the empty ringer bar not.
    const int topCell = CellY(0);
    EXPECT_GT(Brightness(image.At(BarMiddleX(l.systemBarX), topCell)),
              Brightness(image.At(BarMiddleX(l.ringerBarX), topCell)) + 30);
    int height = 0;
    kelvo.Run([&] { height = volumePictures.button.height; });
    // Each button with its white label.
    auto brightest = [&](int top) {
        int best = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = l.volumeButtonX; x < l.volumeButtonX + l.volumeButtonHalfWidth; ++x)
                best = std::max(best, Brightness(image.At(x, y)));
        return best;
    };
    EXPECT_GT(brightest(l.vibrateButtonY), 200) << "Vibrate";
    EXPECT_GT(brightest(l.silentButtonY), 200) << "Silent";
}

TEST_P(VolumeLooks, InCallOverlayShowsOneBar)
{
    Talk();
    Open();
    ASSERT_EQ(State().screenMode, ModeInCallVolume);
    const shot::Image image = Shot(std::string("in_call_") + GetParam());
    const LockScreenLayout l = Layout();
    // 0x8000 is seven cells: the bottom one is filled, the top one empty.
    EXPECT_GT(Brightness(image.At(BarMiddleX(l.inCallBarX), CellY(14))),
              Brightness(image.At(BarMiddleX(l.inCallBarX), CellY(0))) + 30);
}

INSTANTIATE_TEST_SUITE_P(Densities, VolumeLooks, testing::Values("qvga", "vga"));

// Without the bar picture there are no bars, and the overlay still goes.
class VolumeWithoutBars : public VolumeOverlay {
protected:
    void Prepare() override
    {
        VolumeOverlay::Prepare();
        std::filesystem::remove(InProgramFolder(device, "gfx/vcbar.png"));
    }
};

TEST_F(VolumeWithoutBars, StillClosesByItsTimeOut)
{
    Open();
    ASSERT_EQ(State().screenMode, ModeRingerVolume);
    EXPECT_EQ(Layout().volumeCellHeight, 0);
    device.Advance(3000);
    EXPECT_EQ(State().screenMode, ModeLock);
}

}  // namespace
