// The power-off slider screen: which "ShutDownEXE" values open it, what it
// shows at both densities, its slide in six steps of at least 60 ms, and
// each way it ends (Cancel, the time-out, the service's close, the knob's
// end) as the service and the screen see them.
#include "lockscreen/panels/power_off.h"
#include "lockscreen/tests/laid_out_fixture.h"
#include "platform/tests/screenshot_reader.h"

#include <atomic>
#include <filesystem>

namespace {

using namespace lockfixture;

// A file that exists on every themed phone.
constexpr char16_t kExistingFile[] = u"\\Program Files\\Kelvo\\gfx\\arrowR.png";

// Compares neighbouring channels only, each pair less than 12 apart, so red and blue may differ by
// up to 22: (100, 110, 100) passes and (100, 112, 100) does not.
bool Greyish(uint32_t p)
{
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return std::abs(r - g) < 12 && std::abs(g - b) < 12;
}

// The strongest channel counts, so a pure blue is as bright as white.
int Brightness(uint32_t p) { return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}); }

// The brightest pixel of a rectangle.
int BrightestIn(const shot::Image& image, int left, int top, int right, int bottom)
{
    // The rectangle is clipped to the picture. If nothing of it is left the result stays 0, which
    // fails a check for something bright instead of letting it pass.
    int best = 0;
    for (int y = std::max(0, top); y < bottom && y < image.height; ++y)
        for (int x = std::max(0, left); x < right && x < image.width; ++x)
            best = std::max(best, Brightness(image.At(x, y)));
    return best;
}

// The counterpart to BrightestIn: an empty rectangle gives 255, so that a check for something dark
// fails as well.
int DarkestIn(const shot::Image& image, int left, int top, int right, int bottom)
{
    int best = 255;
    for (int y = std::max(0, top); y < bottom && y < image.height; ++y)
        for (int x = std::max(0, left); x < right && x < image.width; ++x)
            best = std::min(best, Brightness(image.At(x, y)));
    return best;
}

class PowerOffScreen : public LaidOutLockScreen {
protected:
    explicit PowerOffScreen(const std::string& profile = "qvga") : LaidOutLockScreen(profile) {}
    void SetShutDownProgram(const std::u16string& path) { SetText(u"ShutDownEXE", path); }
    // Brings the screen up the way the service does. The setting has to name an existing file
    // first, or the message is ignored; the message's argument is 0 to open and 1 to close.
    void Open()
    {
        SetShutDownProgram(kExistingFile);
        ServiceSaw();
        FromService(suite::WM_PowerOffSlider, 0);
    }
    shot::Image Shot(const std::string& name)
    {
        const std::string file = device.root() + "/" + name + ".png";
        device.Control({"screenshot", file});
        return shot::Read(file);
    }
    int Count(const std::vector<UINT>& seen, UINT message)
    {
        return static_cast<int>(std::count(seen.begin(), seen.end(), message));
    }
};

// The type decides how the value is written; the text is used for "sz" alone, and the "dword" case
// writes a number under the same name.
struct ProgramCase {
    const char* name;
    const char* type;  // nullptr: no value
    std::u16string text;
    bool opens;
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

const ProgramCase kPrograms[] = {
    {"Missing", nullptr, u"", false},
    {"Empty", "sz", u"", false},
    {"NamingNoFile", "sz", u"\\Windows\\none.exe", false},
    {"OfAnotherType", "dword", u"", false},
    {"NamingAFile", "sz", kExistingFile, true},
};

class ShutDownProgram : public PowerOffScreen, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ShutDownProgram, OpensTheScreenOnlyForAnExistingFile)
{
    const ProgramCase& c = GetParam();
    // The pointer is checked first because building a std::string from a null pointer is
    // undefined.
    if (c.type != nullptr && std::string(c.type) == "sz") SetShutDownProgram(c.text);
    if (c.type != nullptr && std::string(c.type) == "dword") {
        device.UseDriver();
        // SetShutDownProgram can only write text, so the value of the wrong type goes into the
        // registry directly.
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        const DWORD value = 1;
        RegSetValueEx(key, u"ShutDownEXE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    // ServiceSaw hands over the messages so far and forgets them, so the count below starts from
    // here.
    ServiceSaw();
    FromService(suite::WM_PowerOffSlider, 0);
    EXPECT_EQ(State().screenMode, c.opens ? ModeShutDown : ModeLock);
    // The screen answers the service with the same message that the service opens it with. A
    // refused request must stay unanswered, or the service would take the slider to be up.
    EXPECT_EQ(Count(ServiceSaw(), suite::WM_PowerOffSlider), c.opens ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ShutDownProgram, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

class PowerOffLooks : public PowerOffScreen, public ::testing::WithParamInterface<const char*> {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so the density can already be
    // chosen in the constructor.
    PowerOffLooks() : PowerOffScreen(GetParam()) {}
};

TEST_P(PowerOffLooks, GreyBackgroundSliderAtTheTopCancelAtTheBottom)
{
    Open();
    ASSERT_EQ(State().screenMode, ModeShutDown);
    const shot::Image image = Shot(std::string("power_off_") + GetParam());
    const LockScreenLayout l = Read(lockLayout);
    int sliderBarHeight = 0, textWidth = 0, buttonWidth = 0, buttonHeight = 0;
    OnKelvo([&] {
        sliderBarHeight = SliderBarHeight();
        textWidth = sliderPictures.text[0].width;
        // The button's picture is twice as wide as the button on the screen, hence the half.
        buttonWidth = powerOffPictures.button.width / 2;
        buttonHeight = powerOffPictures.button.height;
    });
    // The old screen underneath: grey and dark.
    const int W = image.width, H = image.height;
    // Three heights in the middle column, clear of the slider above and of Cancel below. Both
    // checks are needed: a white screen would pass as grey, and a dark coloured one as dark.
    for (int y : {H / 3, H / 2, 2 * H / 3}) {
        EXPECT_TRUE(Greyish(image.At(W / 2, y))) << std::hex << image.At(W / 2, y);
        EXPECT_LT(Brightness(image.At(W / 2, y)), 120);
    }
    // The slider at the top with its text and knob.
    EXPECT_EQ(l.sliderY, Scaled(16) + Scaled(13));
    EXPECT_EQ(l.knobX, l.knobStartX);
    EXPECT_GT(BrightestIn(image, l.sliderTextX, l.sliderTextY, l.sliderTextX + textWidth, l.sliderY + sliderBarHeight),
              90)
        << "slide to power off";
    EXPECT_GT(BrightestIn(image, l.knobX, l.knobY, l.knobX + l.knobWidth, l.sliderY + sliderBarHeight), 150) << "knob";
    // Cancel at the bottom: a light button with a dark label in its middle.
    const int cancelY = H - Scaled(47);
    // The label sits in the middle of the button, so the darkest pixel is looked for in a small
    // box of 60 by 10 scaled pixels around that point. The light button without a label would stay
    // well above 60.
    const int middleY = cancelY + buttonHeight / 2;
    EXPECT_GT(BrightestIn(image, l.sliderBarX, cancelY, l.sliderBarX + buttonWidth, middleY), 150) << "Cancel";
    EXPECT_LT(DarkestIn(image, W / 2 - Scaled(30), middleY - Scaled(5), W / 2 + Scaled(30), middleY + Scaled(5)), 60)
        << "its label";
}

// The screen is turned while it is up. It must stay open and lay itself out anew, with Cancel
// measured from the new height and the slider as far from the top as before.
TEST_P(PowerOffLooks, FollowsATurnOfTheScreen)
{
    Open();
    device.Control({"rotate", "90"});
    device.Advance(1000);
    ASSERT_EQ(State().screenMode, ModeShutDown);
    const shot::Image image = Shot(std::string("power_off_turned_") + GetParam());
    int width = 0, height = 0, cancelY = 0;
    OnKelvo([&] {
        width = screenWidth;
        height = screenHeight;
        cancelY = CancelButtonY();
    });
    // Proves that the turn has taken effect; without it the checks below could pass on the upright
    // layout.
    ASSERT_GT(width, height) << "landscape";
    EXPECT_EQ(cancelY, height - Scaled(47));
    const LockScreenLayout l = Read(lockLayout);
    EXPECT_EQ(l.sliderY, Scaled(16) + Scaled(13));
    // Cancel at the bottom of the turned screen, its label dark on the light button.
    ASSERT_EQ(image.width, width);
    EXPECT_GT(BrightestIn(image, l.sliderBarX, cancelY, width - l.sliderBarX, cancelY + Scaled(10)), 200) << "Cancel";
    EXPECT_LT(
        DarkestIn(image, width / 2 - Scaled(30), cancelY + Scaled(14), width / 2 + Scaled(30), cancelY + Scaled(20)),
        60)
        << "its label";
}

INSTANTIATE_TEST_SUITE_P(Densities, PowerOffLooks, ::testing::Values("qvga", "vga"));

TEST_F(PowerOffScreen, SlidesInInSixStepsOfAtLeastSixtyMilliseconds)
{
    SetShutDownProgram(kExistingFile);
    // Set by the program and polled by the test while the slide is still running, hence atomic.
    std::atomic<bool> done = false;
    const std::function<void()> task = [&] {
        StartShutDown();
        done = true;
    };
    device.UseDriver();
    // StartShutDown returns only when the slide is over, and the slide needs the clock that the
    // test moves. The task is therefore posted and not waited for. The window gets just a pointer
    // to it, so the task has to outlive the call.
    PostMessage(kelvo.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(&task));
    // The slide has to be under way before the clock moves, or the first step would be measured
    // from the wrong moment.
    device.Idle();
    int steps = 0;
    // The bound of 20 makes a slide that never ends a failure instead of a hang.
    while (!done && steps < 20) {
        // Stops 1 ms short of each step and then adds the last one. With steps of 60 ms the sixth
        // is not done at 359 ms and is done at 360, so a slide that runs too fast or too slow
        // shows in one of the checks.
        device.Advance(ShutDownStepMs - 1);
        ASSERT_FALSE(done) << "step " << steps << " ended early";
        device.Advance(1);
        ++steps;
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(steps, ShutDownSteps);
    // At rest the knob moves again and the curtain is back in its place.
    EXPECT_EQ(Read(slider).knobFrozen, 0);
    EXPECT_EQ(Read(lockFrame).topCurtainY, Scaled(16));
}

enum class Ending { Cancel, TimeOut, ServiceCloses, KnobEnd };

// The knob's end is the odd one out: the shut-down is asked for and the screen stays up, while the
// other three endings go back to the lock screen and send no shut-down.
struct EndingCase {
    const char* name;
    Ending ending;
    ScreenMode after;
    bool shutDownSent;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

const EndingCase kEndings[] = {
    {"Cancel", Ending::Cancel, ModeLock, false},
    {"TimeOut", Ending::TimeOut, ModeLock, false},
    {"ServiceCloses", Ending::ServiceCloses, ModeLock, false},
    {"KnobEnd", Ending::KnobEnd, ModeShutDown, true},
};

class PowerOffEnding : public PowerOffScreen, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(PowerOffEnding, EndsAsAsked)
{
    const EndingCase& c = GetParam();
    Open();
    ASSERT_EQ(State().screenMode, ModeShutDown);
    // Opening has itself sent WM_PowerOffSlider to the service. That message is taken away here,
    // or the count after closing would be 2.
    ServiceSaw();
    const LockScreenLayout l = Read(lockLayout);
    int knobHeight = 0, buttonWidth = 0, cancelY = 0;
    OnKelvo([&] {
        knobHeight = KnobHeight();
        buttonWidth = powerOffPictures.button.width / 2;
        cancelY = CancelButtonY();
    });
    switch (c.ending) {
    case Ending::Cancel: Tap(l.sliderBarX + buttonWidth / 2, cancelY + Scaled(10), 100); break;
    // Checked on both sides: still up after 19 seconds, closed once 20 have passed.
    case Ending::TimeOut:
        device.Advance(19000);
        EXPECT_EQ(State().screenMode, ModeShutDown) << "still up before 20 s";
        device.Advance(1000);
        break;
    case Ending::ServiceCloses: FromService(suite::WM_PowerOffSlider, 1); break;
    case Ending::KnobEnd:
        Pen(WM_LBUTTONDOWN, l.knobX + l.knobWidth / 2, l.knobY + knobHeight / 2);
        // The pen holds the knob by its middle and goes half a knob's width beyond the end
        // position, so rounding can't leave it short. It is never lifted: reaching the end is
        // enough.
        Pen(WM_MOUSEMOVE, l.knobEndX + l.knobWidth, l.knobY + knobHeight / 2);
        break;
    }
    Settle();
    EXPECT_EQ(State().screenMode, c.after);
    const std::vector<UINT> seen = ServiceSaw();
    EXPECT_EQ(Count(seen, suite::WM_ShutDown), c.shutDownSent ? 1 : 0);
    // Closing tells the service the slider is gone.
    EXPECT_EQ(Count(seen, suite::WM_PowerOffSlider), c.shutDownSent ? 0 : 1);
    if (c.after == ModeLock) {
        // The saved window must be forgotten on closing, or a later overlay could hand the front
        // to a window that no longer matters.
        EXPECT_EQ(Read(overlayReturn).savedForegroundWindow, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PowerOffEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// Without "arrowR.png" the plain built-in knob stands in, and its end still
// asks for the shut-down.
class PowerOffWithoutKnob : public PowerOffScreen {
protected:
    void Prepare() override { std::filesystem::remove(InProgramFolder(device, "gfx/arrowR.png")); }
};

TEST_F(PowerOffWithoutKnob, TheBuiltInKnobPowersOff)
{
    // The usual program setting names "arrowR.png", which this fixture has removed, so the screen
    // would refuse to open. Another picture that is still there serves as the existing file.
    SetShutDownProgram(u"\\Program Files\\Kelvo\\gfx\\arrows.png");
    ServiceSaw();
    FromService(suite::WM_PowerOffSlider, 0);
    ASSERT_EQ(State().screenMode, ModeShutDown);
    bool builtIn = false;
    int knobHeight = 0;
    OnKelvo([&] {
        builtIn = UsesBuiltInKnob();
        knobHeight = KnobHeight();
    });
    EXPECT_TRUE(builtIn);
    const LockScreenLayout l = Read(lockLayout);
    // The pen positions below are worked out from the knob's width, so the built-in knob needs a
    // real size as much as a picture does.
    EXPECT_GT(l.knobWidth, 0);
    ServiceSaw();
    Pen(WM_LBUTTONDOWN, l.knobX + l.knobWidth / 2, l.knobY + knobHeight / 2);
    Pen(WM_MOUSEMOVE, l.knobEndX + l.knobWidth, l.knobY + knobHeight / 2);
    Settle();
    EXPECT_EQ(Count(ServiceSaw(), suite::WM_ShutDown), 1);
}

// Without "arrows.png" the lock screen's built-in knob comes back after the
// power-off screen's own knob.
class PowerOffOverTheBuiltInKnob : public PowerOffScreen {
protected:
    // The reverse of the fixture above: "arrowR.png" stays, so the power-off screen opens with its
    // own picture and has to give way to the built-in knob on closing.
    void Prepare() override { std::filesystem::remove(InProgramFolder(device, "gfx/arrows.png")); }
};

TEST_F(PowerOffOverTheBuiltInKnob, GivesTheBuiltInKnobBack)
{
    Open();
    ASSERT_EQ(State().screenMode, ModeShutDown);
    FromService(suite::WM_PowerOffSlider, 1);
    ASSERT_EQ(State().screenMode, ModeLock);
    bool builtIn = false;
    OnKelvo([&] { builtIn = UsesBuiltInKnob(); });
    EXPECT_TRUE(builtIn);
    // A width of 0 would mean that the knob came back without its layout and could not be grasped.
    EXPECT_GT(Read(lockLayout).knobWidth, 0);
}

}  // namespace
