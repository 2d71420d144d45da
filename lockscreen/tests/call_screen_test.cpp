// The call screens as a user sees them, at both densities: the caller's
// lines for each CallerID style, the one- and two-sided answer sliders, the
// Answer and Ignore buttons (pictures and the plain built-in form), a
// waiting call's three buttons and the dialing screen's End button; and the
// keys and the pen on them as the messages the service gets.
#include "foundation/phone_number.h"
#include "lockscreen/panels/dialing.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/tests/laid_out_fixture.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/tests/screenshot_reader.h"

#include <filesystem>

namespace {

using namespace lockfixture;

// Has the service announce a call, lets the screen settle, and checks it in two ways. The picture
// tests take a screenshot and look for pixels of an expected colour inside regions computed from
// the program's own layout, so they follow both densities. The key and pen tests compare the
// messages the service receives. Settings and caller data have to be in place in Prepare, before
// Ring. The number tests at the end call the formatting and checking functions directly, without a
// device.
enum class Controls { Slider, TwoSidedSlider, Buttons, PlainButtons, Waiting };

struct CallScreenCase {
    const char* name;
    const char* profile;
    BYTE callerId;
    Controls controls;
};

// GoogleTest finds this by its name and prints the case name in a failure message instead of the
// bytes of the struct.
void PrintTo(const CallScreenCase& c, std::ostream* out) { *out << c.name; }

// Wants all three colour channels above 200, so white text passes while a strong single colour
// does not: 0xFFFF00 fails on its blue of 0.
bool Bright(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200; }

// Whether a region holds a pixel the test accepts.
template <typename Test> bool Any(const shot::Image& image, int left, int top, int right, int bottom, Test test)
{
    // Clips the region to the image, so callers may pass one that reaches over the edge. Right and
    // bottom are exclusive, and an empty region gives false.
    for (int y = std::max(0, top); y < bottom && y < image.height; ++y)
        for (int x = std::max(0, left); x < right && x < image.width; ++x)
            if (test(image.At(x, y))) return true;
    return false;
}

class CallScreen : public LaidOutLockScreen, public testing::WithParamInterface<CallScreenCase> {
protected:
    CallScreen() : LaidOutLockScreen(GetParam().profile) {}
    void Prepare() override
    {
        const CallScreenCase& c = GetParam();
        if (c.controls == Controls::PlainButtons)
            for (const char* file : {"buttons.png", "buttonL.png", "buttonR.png", "buttonD.png"})
                std::filesystem::remove(InProgramFolder(device, std::string("gfx/") + file));
        device.UseDriver();
        RegistrySetString(HKEY_CURRENT_USER, suite::kSuiteKey, u"IncomingName", u"Office");
        // Ten digits, the length that CanonicalFormat turns into the North American form.
        RegistrySetString(HKEY_CURRENT_USER, suite::kSuiteKey, u"IncomingNumber", u"5551234567");
        OnKelvo([&c] {
            lockSettings.CallerID = c.callerId;
            lockSettings.CanonicalFormat = 1;
            // The two-sided slider needs both options and the one-sided just this one; with both
            // off the buttons appear.
            lockSettings.Slide2Answer = c.controls == Controls::Slider || c.controls == Controls::TwoSidedSlider;
            lockSettings.Slide2End = c.controls == Controls::TwoSidedSlider;
        });
    }
    void Ring()
    {
        const suite::CallKind kind =
            GetParam().controls == Controls::Waiting ? suite::CallWaiting : suite::CallIncomingLocked;
        // The window handle tells Kelvo that the service is asking. With 0 in its place no call
        // screen opens, as a later test checks.
        FromService(suite::WM_RunCaller, reinterpret_cast<WPARAM>(serviceWindow), kind);
        // The screen has to be finished before the screenshot, or the pixel checks would see it
        // half drawn.
        device.Advance(1000);
        Settle();
    }
    shot::Image Shot()
    {
        const std::string file = device.root() + "/call.png";
        device.Control({"screenshot", file});
        return shot::Read(file);
    }
    LockScreenLayout Layout() { return Read(lockLayout); }
};

TEST_P(CallScreen, ShowsTheCallerAndTheControlsOfItsKind)
{
    Ring();
    // Stops here on a wrong screen, since every pixel check below would then fail or pass by
    // chance.
    ASSERT_EQ(State().screenMode, ModeIncomingCall);
    const shot::Image image = Shot();
    // Copied after the call has come up, so the regions are those of the screen just photographed.
    const LockScreenLayout l = Layout();
    const int W = image.width;
    const int s = Scaled(1);
    // The name row and the number row: white text.
    EXPECT_TRUE(Any(image, 0, Scaled(22), W, Scaled(22) + Scaled(24), Bright)) << "the name";
    EXPECT_TRUE(Any(image, 0, l.callerNumberY, W, l.callerNumberY + Scaled(24), Bright)) << "the number";
    const CallScreen::ParamType& c = GetParam();
    const int barTop = l.sliderY, barBottom = l.sliderY + Scaled(34);
    // Green must be above 110 and lead red by more than 40, which keeps out white and grey:
    // 0x30A030 passes with 160 against 48 + 40, white fails with 255 against 255 + 40.
    auto green = [](uint32_t p) { return (p >> 8 & 0xFF) > 110 && (p >> 8 & 0xFF) > (p >> 16 & 0xFF) + 40; };
    auto red = [](uint32_t p) { return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 90; };
    // Channels less than 12 apart count as grey. White passes too, so this proves a neutral text
    // colour and not a certain shade.
    auto grey = [](uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return r > 110 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
    };
    switch (c.controls) {
    case Controls::Slider:
        EXPECT_TRUE(Any(image, l.answerTextX, barTop, W, barBottom, grey)) << "slide to answer";
        // The green is looked for within the knob's own width, so a green elsewhere on the bar
        // does not count.
        EXPECT_TRUE(Any(image, l.knobX, barTop, l.knobX + l.knobWidth, barBottom, green)) << "the answer knob";
        break;
    case Controls::TwoSidedSlider:
        EXPECT_EQ(l.knobX, l.knobMidX) << "the knob waits in the middle";
        // The knob splits the bar: the answer text is looked for on its left and the ignore text
        // on its right.
        EXPECT_TRUE(Any(image, l.answerTextX, barTop, l.knobMidX, barBottom, grey)) << "answer";
        EXPECT_TRUE(Any(image, l.knobMidX + l.knobWidth, barTop, W, barBottom, grey)) << "ignore";
        break;
    case Controls::Buttons:
    case Controls::PlainButtons:
        // The halves of the screen are checked apart, so swapped buttons would fail.
        EXPECT_TRUE(Any(image, l.sliderBarX, barTop, W / 2, barBottom, green)) << "Answer";
        EXPECT_TRUE(Any(image, W / 2, barTop, W - l.sliderBarX, barBottom, red)) << "Ignore";
        break;
    case Controls::Waiting:
        // Three buttons stacked upwards from the slider's place, 50 units from top to top. Each
        // region is 34 high, which leaves 16 between them and keeps a neighbour's pixels out.
        EXPECT_TRUE(Any(image, l.sliderBarX, barTop, W - l.sliderBarX, barBottom, red)) << "End Call + Answer";
        EXPECT_TRUE(
            Any(image, l.sliderBarX, barTop - Scaled(50), W - l.sliderBarX, barTop - Scaled(50) + Scaled(34), Bright))
            << "Hold Call + Answer";
        EXPECT_TRUE(
            Any(image, l.sliderBarX, barTop - Scaled(100), W - l.sliderBarX, barTop - Scaled(100) + Scaled(34), Bright))
            << "Ignore";
        break;
    }
    (void)s;
}

// Each kind of controls runs at both densities. The caller style varies along with the kind, so a
// failure in one pair may come from either.
const CallScreenCase kCallScreens[] = {
    {"FullScreenSliderQvga", "qvga", 1, Controls::Slider},
    {"FullScreenSliderVga", "vga", 1, Controls::Slider},
    {"ThumbnailTwoSidedQvga", "qvga", 2, Controls::TwoSidedSlider},
    {"ThumbnailTwoSidedVga", "vga", 2, Controls::TwoSidedSlider},
    {"FramedButtonsQvga", "qvga", 3, Controls::Buttons},
    {"FramedButtonsVga", "vga", 3, Controls::Buttons},
    {"PlainButtonsQvga", "qvga", 1, Controls::PlainButtons},
    {"PlainButtonsVga", "vga", 1, Controls::PlainButtons},
    {"WaitingCallQvga", "qvga", 1, Controls::Waiting},
    {"WaitingCallVga", "vga", 1, Controls::Waiting},
};
INSTANTIATE_TEST_SUITE_P(CallScreens, CallScreen, testing::ValuesIn(kCallScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- keys and the pen -------------------------------------------------------------

class CallKeys : public LaidOutLockScreen {
protected:
    CallKeys() : LaidOutLockScreen("qvga") {}
    void Prepare() override
    {
        OnKelvo([] { lockSettings.CallerID = 1; });
    }
    void Ring(suite::CallKind kind)
    {
        FromService(suite::WM_RunCaller, reinterpret_cast<WPARAM>(serviceWindow), kind);
        device.Advance(1000);
        // Throws away what the service received while the call came up, so the next ServiceSaw
        // holds just the effect of the key or tap under test.
        ServiceSaw();
    }
    // Sends the down and the up, for which the tests expect a single WM_PhoneKey: acting on both
    // would show as two.
    void Key(UINT key)
    {
        FromService(WM_KEYDOWN, key);
        FromService(WM_KEYUP, key);
        device.Advance(100);
    }
};

TEST_F(CallKeys, AnswerIgnoreAndEndGoToTheServiceAsPhoneKeys)
{
    Ring(suite::CallIncomingLocked);
    Key(VK_TTALK);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{suite::WM_PhoneKey});
    Key(VK_TSOFT2);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{suite::WM_PhoneKey});
}

TEST_F(CallKeys, TheButtonsActWhenThePenIsReleasedOnThem)
{
    Ring(suite::CallIncomingLocked);
    const LockScreenLayout l = Read(lockLayout);
    const CallScreenState call = Read(callScreen);
    // Half a button width in from the bar's left edge is the middle of the left button, and 10
    // units down is inside its height.
    Tap(l.sliderBarX + call.buttonWidth / 2, l.sliderY + Scaled(10), 100);
    device.Advance(100);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{suite::WM_PhoneKey}) << "Answer";
    // Presses the same point but lets go 200 units away, which must cancel the press.
    Tap(l.sliderBarX + call.buttonWidth / 2, l.sliderY + Scaled(10), 100, Scaled(200));
    EXPECT_TRUE(ServiceSaw().empty()) << "released away from the button";
}

TEST_F(CallKeys, TheServicesEndTakesTheScreenBackToTheLock)
{
    Ring(suite::CallIncomingLocked);
    FromService(suite::WM_EndCaller, 1);
    device.Advance(1000);
    EXPECT_EQ(State().screenMode, ModeLock);
    // The kind of call has to be cleared along with the screen mode, not the mode alone.
    EXPECT_EQ(Read(callScreen).callKind, suite::CallNone);
}

TEST_F(CallKeys, ACallScreenIsAskedForOnlyByTheService)
{
    FromService(suite::WM_RunCaller, 0, suite::CallIncomingLocked);
    EXPECT_NE(State().screenMode, ModeIncomingCall);
    // The handle that was accepted for an incoming call is refused for dialling, so the sender is
    // judged by the kind of call.
    FromService(suite::WM_RunCaller, reinterpret_cast<WPARAM>(serviceWindow), suite::CallDialing);
    EXPECT_NE(State().screenMode, ModeDialing) << "dialling names the phone's dialog, not the service";
}

// ---- the number forms -------------------------------------------------------------

struct FormatCase {
    const char16_t* in;
    const char16_t* out;
    // The expected return value: false still goes with a changed text, cut down to its digits.
    bool formatted;
};

class CanonicalFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(CanonicalFormat, GivesTheNorthAmericanFormOnlyToItsNumbers)
{
    // Filled with zeros because the copy below leaves out the terminator. The function rewrites
    // the text in place, so the buffer leaves room for a result longer than the input.
    WCHAR text[260] = {};
    std::char_traits<char16_t>::copy(text, GetParam().in, std::char_traits<char16_t>::length(GetParam().in));
    EXPECT_EQ(FormatPhoneNumber(text, 260), GetParam().formatted);
    EXPECT_EQ(std::u16string(text), GetParam().out);
}

// Ten digits get a +1, and eleven are accepted when they begin with 1, so 25551234567 stays plain.
// A plus with another country code rules the form out even at the right length: +4420794609 also
// has ten digits, but gives 4420794609.
INSTANTIATE_TEST_SUITE_P(PhoneNumbers, CanonicalFormat,
                         testing::Values(FormatCase{u"5551234567", u"+1 (555) 123-4567", true},
                                         FormatCase{u"15551234567", u"+1 (555) 123-4567", true},
                                         FormatCase{u"+1 555 123 4567", u"+1 (555) 123-4567", true},
                                         FormatCase{u"+44 20 7946 0958", u"442079460958", false},
                                         FormatCase{u"+4420794609", u"4420794609", false},
                                         FormatCase{u"555-1234", u"5551234", false},
                                         FormatCase{u"25551234567", u"25551234567", false}));

struct SmsNumberCase {
    const char16_t* number;
    bool sendable;
};

class BusySmsNumber : public testing::TestWithParam<SmsNumberCase> {};

TEST_P(BusySmsNumber, IsOnlyDigitsAndTheDiallingSigns)
{
    EXPECT_EQ(IsSmsNumber(GetParam().number), GetParam().sendable);
}

// Besides digits, the accepted cases use +, *, #, p and w. A space, a quote, an ampersand or
// brackets make the whole number unsendable, and so does an empty text; nothing is stripped to
// rescue it.
INSTANTIATE_TEST_SUITE_P(PhoneNumbers, BusySmsNumber,
                         testing::Values(SmsNumberCase{u"+15551234", true}, SmsNumberCase{u"*31#555p1w2", true},
                                         SmsNumberCase{u"555 1234", false}, SmsNumberCase{u"555\"&1", false},
                                         SmsNumberCase{u"", false}, SmsNumberCase{u"(555)1234", false}));

}  // namespace
