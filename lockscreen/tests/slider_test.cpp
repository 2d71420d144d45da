// The slider: drags of the knob as a table of moves and the knob's place on
// every 66 ms tick after the release, the D-pad slide, the shine's passes,
// the text's fade, and the built-in knob that stands in for a missing
// picture at both densities.
#include "lockscreen/tests/laid_out_fixture.h"

#include "foundation/screen_density.h"
#include "platform/time.h"

#include <algorithm>
#include <filesystem>

using lockfixture::InProgramFolder;
using lockfixture::LaidOutLockScreen;

namespace {

class Slider : public LaidOutLockScreen {
protected:
    explicit Slider(const std::string& profile = "qvga") : LaidOutLockScreen(profile) {}

    // The pen on the knob's middle; the previous move counts as made now.
    void PressKnobMiddle()
    {
        kelvo.Run([&] {
            penX = lockLayout.knobX + lockLayout.knobWidth / 2;
            penY = lockLayout.knobY + KnobHeight() / 2;
        });
        Pen(WM_LBUTTONDOWN, penX, penY);
        // The time of the last move goes into the inertia, so without this the time spent on the
        // set-up would count as part of the drag.
        OnKelvo([] { slider.lastMoveTick = GetTickCount(); });
    }
    void MoveBy(int dx)
    {
        penX += dx;
        Pen(WM_MOUSEMOVE, penX, penY);
    }
    int KnobOffset()
    {
        int offset = 0;
        kelvo.Run([&] { offset = lockLayout.knobX - lockLayout.knobStartX; });
        return offset;
    }
    int penX = 0;
    int penY = 0;
};

struct Move {
    int afterMs;
    int dx;
};

struct Drag {
    const char* name;
    BYTE sliderInertia;
    std::vector<Move> moves;
    int releaseAfterMs;
    std::vector<int> offsetsPerTick;  // knob right of its start, after each tick (none for an unlock)
    bool unlocks;
};

class Drags : public Slider, public ::testing::WithParamInterface<Drag> {};

TEST_P(Drags, MoveTheKnobTickByTick)
{
    const Drag& drag = GetParam();
    OnKelvo([&] { lockSettings.SliderInertia = drag.sliderInertia; });
    PressKnobMiddle();
    EXPECT_TRUE(Read(slider).knobDragging);
    for (const Move& move : drag.moves) {
        device.Advance(move.afterMs);
        MoveBy(move.dx);
    }
    device.Advance(drag.releaseAfterMs);
    Pen(WM_LBUTTONUP, penX, penY);
    std::vector<int> offsets;
    // The expected list also sets how many ticks pass. For an unlock it is empty, so the unlock
    // has to come from the drag or the release itself, without a tick.
    for (size_t i = 0; i < drag.offsetsPerTick.size(); ++i) {
        device.Advance(66);
        offsets.push_back(KnobOffset());
    }
    // With the setting at 1, 76 pixels in 200 ms give 1 x 100 x 76 / 200 = 38, so the first tick
    // shows 114; the gains shrink to 11, 3, 1 and 0, and then the knob springs back from 129 by 32
    // a tick, its last step cut short at 0. A last move or a release that comes 200 ms late gives
    // no inertia: 76 goes straight to 44. At a setting of 10 a flick of 76 pixels in 40 ms gives
    // 1900, far beyond the 76 still missing to the end.
    EXPECT_EQ(offsets, drag.offsetsPerTick);
    EXPECT_EQ(Unlocked(), drag.unlocks);
    if (drag.unlocks) {
        EXPECT_EQ(KnobOffset(), 0);
    }
}

// At 96 dpi: the knob travels 152 pixels and springs back 32 a tick.
INSTANTIATE_TEST_SUITE_P(
    Table, Drags,
    ::testing::Values(
        Drag{"ShortAndSlow", 3, {{100, 4}, {100, 4}}, 0, {0, 0}, false},
        // Without the setting the first tick only ends the inertia.
        Drag{"HalfWayWithoutInertiaSetting", 0, {{100, 38}, {100, 38}}, 0, {76, 44, 12, 0}, false},
        Drag{"HalfWayWithInertia", 1, {{100, 38}, {100, 38}}, 0, {114, 125, 128, 129, 129, 97, 65, 33, 1, 0}, false},
        Drag{"HalfWayReleasedLate", 3, {{100, 38}, {100, 38}}, 200, {44, 12, 0}, false},
        Drag{"HalfWayLastMoveLate", 3, {{100, 38}, {200, 38}}, 0, {44, 12, 0}, false},
        Drag{"ToTheEnd", 0, {{50, 76}, {50, 76}}, 0, {}, true},
        Drag{"PastTheEnd", 0, {{50, 100}, {50, 100}, {50, 100}}, 0, {}, true},
        Drag{"FlickCarriedToTheEnd", 10, {{20, 38}, {20, 38}}, 0, {}, true},
        Drag{"AboveTheBarIsIgnored", 0, {{100, 0}}, 0, {0}, false}),
    [](const ::testing::TestParamInfo<Drag>& info) { return std::string(info.param.name); });

TEST_F(Slider, APenHighAboveTheBarLeavesTheKnobWhereItIs)
{
    PressKnobMiddle();
    MoveBy(40);
    const int held = KnobOffset();
    int above = 0;
    // One pixel more than a knob's height above the bar; there the second 40 pixels must not
    // count, yet the drag goes on, so the offset stays as held and knobDragging stays set.
    kelvo.Run([&] { above = lockLayout.sliderY - KnobHeight() - 1; });
    penY = above;
    MoveBy(40);
    EXPECT_EQ(KnobOffset(), held);
    EXPECT_TRUE(Read(slider).knobDragging);
}

TEST_F(Slider, AFlickSecondsAfterTheLastDragGetsLittleInertia)
{
    OnKelvo([] { lockSettings.SliderInertia = 3; });
    PressKnobMiddle();
    // The long wait lies before the first move, where it only lengthens the time the distance is
    // divided by. The last move comes 20 ms after the one before, so there is still some inertia
    // to add: 76 + 4 = 80.
    device.Advance(5000);
    MoveBy(38);
    device.Advance(20);
    MoveBy(38);
    Pen(WM_LBUTTONUP, penX, penY);
    device.Advance(66);
    // 3 x 100 x 76 / 5020 truncates to 4.
    EXPECT_EQ(KnobOffset(), 80);
}

struct DpadCase {
    const char* name;
    int heldTicks;
    std::vector<int> offsetsAfterRelease;
    bool unlocks;
};

class Dpad : public Slider, public ::testing::WithParamInterface<DpadCase> {};

TEST_P(Dpad, SlidesWhileTheKeyIsHeld)
{
    OnKelvo([] { lockSettings.DpadOn = 1; });
    FromService(WM_KEYDOWN, 0x27);
    // Two ticks at 32 pixels put the knob at 64, from where it springs back to 32 and 0; five make
    // 160, more than the 152 it can travel, and unlock.
    device.Advance(66 * GetParam().heldTicks);
    FromService(WM_KEYUP, 0x27);
    std::vector<int> offsets;
    for (size_t i = 0; i < GetParam().offsetsAfterRelease.size(); ++i) {
        device.Advance(66);
        offsets.push_back(KnobOffset());
    }
    EXPECT_EQ(offsets, GetParam().offsetsAfterRelease);
    EXPECT_EQ(Unlocked(), GetParam().unlocks);
}

INSTANTIATE_TEST_SUITE_P(Table, Dpad,
                         ::testing::Values(DpadCase{"ReleasedEarlySpringsBack", 2, {32, 0}, false},
                                           DpadCase{"HeldToTheEndUnlocks", 5, {}, true}),
                         [](const ::testing::TestParamInfo<DpadCase>& info) { return std::string(info.param.name); });

TEST_F(Slider, ShinePassesFiveTimesThenStandsStill)
{
    int steps = 0;
    DWORD lastStep = 0;
    OnKelvo([&] {
        slider.shinePass = 1;
        slider.shineStep = 0;
        // Counts the calls that moved the shine, 30 in each of five passes. The limit of 1000
        // makes a shine that never ends fail the count instead of hanging the test.
        while (StepShine() && steps < 1000) {
            ++steps;
            lastStep = std::max(lastStep, slider.shineStep);
        }
    });
    EXPECT_EQ(steps, 5 * 30);
    EXPECT_EQ(lastStep, 3248u);
    EXPECT_EQ(Read(slider).shineStep, 0u);
    EXPECT_EQ(Read(slider).shinePass, 6);
}

TEST_F(Slider, ShineStandsWhileTheKnobIsAwayOrHeld)
{
    bool moved[2] = {true, true};
    DWORD before = 0, after = 1;
    OnKelvo([&] {
        slider.shinePass = 1;
        before = slider.shineStep;
        // Each condition is tried alone: first the knob one pixel off its start, then back in
        // place but held.
        lockLayout.knobX = lockLayout.knobStartX + 1;
        moved[0] = StepShine();
        lockLayout.knobX = lockLayout.knobStartX;
        slider.knobDragging = 1;
        moved[1] = StepShine();
        after = slider.shineStep;
    });
    EXPECT_FALSE(moved[0]);
    EXPECT_FALSE(moved[1]);
    EXPECT_EQ(after, before);
}

TEST_F(Slider, ShineFramesSweepABandAcrossTheText)
{
    int nonEmpty = 0;
    bool firstIsDark = false, middleHasFullBand = false, middleIsDarkElsewhere = false;
    OnKelvo([&] {
        for (int i = 1; i < SliderTextFrames; ++i)
            if (sliderPictures.text[i].width > 0) ++nonEmpty;
        const GfxImage& first = sliderPictures.text[1];
        firstIsDark =
            first.HasAlphaPlane() && std::all_of(first.alpha, first.alpha + first.width, [](BYTE a) { return a == 0; });
        const GfxImage& middle = sliderPictures.text[10];
        const LONG band = std::min<LONG>(48, sliderPictures.text[0].width);
        // Frame 10 is 9 of 18 steps along, so the band ends at half the text's width. With a width
        // of 120 it covers 12 to 59 and is checked at 36.
        const LONG x = (9 * sliderPictures.text[0].width) / 18 - band;
        middleHasFullBand = middle.HasAlphaPlane() && middle.alpha[x + band / 2] == 32;
        // In a narrow text the band still touches the left edge: a width of 80 gives x = -8, and
        // then the first pixel need not be dark.
        middleIsDarkElsewhere =
            middle.HasAlphaPlane() && middle.alpha[middle.width - 1] == 0 && (x <= 0 || middle.alpha[0] == 0);
    });
    // The band crosses in 18 steps; the rest of the 29 frames are the pause.
    EXPECT_GT(nonEmpty, 12);
    EXPECT_LT(nonEmpty, 29);
    EXPECT_TRUE(firstIsDark);
    EXPECT_TRUE(middleHasFullBand);
    EXPECT_TRUE(middleIsDarkElsewhere);
}

TEST_F(Slider, ViewTextAndBack)
{
    LONG unlockWidth = 0, viewWidth = 0, backWidth = 0;
    PendingView picked = PendingNone, after = PendingMessage;
    OnKelvo([&] {
        unlockWidth = sliderPictures.text[0].width;
        // The texts differ in width, which is how the test tells one picture from the other;
        // ResetSliderText must undo both the picture and the pending view, and start the shine at
        // pass 1 again.
        SetPendingView(PendingMessage);
        viewWidth = sliderPictures.text[0].width;
        picked = lockState.pendingView;
        ResetSliderText();
        backWidth = sliderPictures.text[0].width;
        after = lockState.pendingView;
    });
    EXPECT_NE(viewWidth, unlockWidth);
    EXPECT_EQ(backWidth, unlockWidth);
    EXPECT_EQ(picked, PendingMessage);
    EXPECT_EQ(after, PendingNone);
    EXPECT_EQ(Read(slider).shinePass, 1);
}

struct TextAlpha {
    int units;  // knob offset in scale units
    int alpha;
};

class SliderTextFade : public Slider, public ::testing::WithParamInterface<std::tuple<const char*, TextAlpha>> {
protected:
    SliderTextFade() : Slider(std::get<0>(GetParam())) {}
};

TEST_P(SliderTextFade, FallsTwoStepsPerUnit)
{
    const TextAlpha& c = std::get<1>(GetParam());
    OnKelvo([&] {
        slider.shineStep = 448;
        // Units are turned into pixels of the density, so both profiles expect the same alpha: 32
        // less 2 a unit, 12 at 10 units, and no lower than 0.
        lockLayout.knobX = lockLayout.knobStartX + c.units * ScaleValue(1);
        UpdateSliderTextAlpha();
    });
    EXPECT_EQ(Read(slider).sliderTextAlpha, c.alpha);
    // At 16 units the text is gone but the shine keeps its step; it is set back to 0 only from 17
    // on.
    EXPECT_EQ(Read(slider).shineStep, c.units > 16 ? 0u : 448u);
}

INSTANTIATE_TEST_SUITE_P(Table, SliderTextFade,
                         ::testing::Combine(::testing::Values("qvga", "vga"),
                                            ::testing::Values(TextAlpha{0, 32}, TextAlpha{1, 30}, TextAlpha{10, 12},
                                                              TextAlpha{16, 0}, TextAlpha{17, 0})));

// Only the incoming-call screen has an answer slider.
TEST_F(Slider, TheLockScreensKnobIsNeverAnAnswerSlider)
{
    bool onLock = true, onCall = false;
    OnKelvo([&] {
        // Both call settings are in place before the first question, so only screenMode can make
        // the difference; it is put back for the rest of the fixture's run.
        lockSettings.Slide2Answer = 2;
        callScreen.callKind = suite::CallIncomingLocked;
        onLock = IsAnswerSlider();
        lockState.screenMode = ModeIncomingCall;
        onCall = IsAnswerSlider();
        lockState.screenMode = ModeLock;
    });
    EXPECT_FALSE(onLock);
    EXPECT_TRUE(onCall);
}

// A theme without the knob and bar pictures.
class BuiltInKnob : public Slider, public ::testing::WithParamInterface<const char*> {
protected:
    BuiltInKnob() : Slider(GetParam()) {}
    void Prepare() override
    {
        // Both files have to be gone before the theme's pictures are loaded, otherwise the knob
        // would take its size from the picture.
        std::filesystem::remove(InProgramFolder(device, "gfx/arrows.png"));
        std::filesystem::remove(InProgramFolder(device, "gfx/sliden.png"));
    }
};

TEST_P(BuiltInKnob, StillUnlocksByPen)
{
    int knobWidth = 0, knobHeight = 0;
    kelvo.Run([&] {
        knobWidth = lockLayout.knobWidth;
        knobHeight = KnobHeight();
    });
    // 48 by 30 units: 48 x 30 pixels on qvga and twice that on vga.
    EXPECT_EQ(knobWidth, ScaleValue(48));
    EXPECT_EQ(knobHeight, ScaleValue(30));
    PressKnobMiddle();
    ASSERT_TRUE(Read(slider).knobDragging);
    MoveBy(ScaleValue(80));
    MoveBy(ScaleValue(80));
    EXPECT_TRUE(Unlocked());
}

TEST_P(BuiltInKnob, IsDrawnWithPlainFills)
{
    WORD middle = 0, light = 0, outside = 1;
    OnKelvo([&] {
        // The display is resumed and cleared to 0 first, so a light pixel can only come from
        // DrawSlider.
        mainDisplay.Resume();
        mainDisplay.Clear(0);
        DrawSlider(32);
        const LockScreenLayout& l = lockLayout;
        auto at = [](int x, int y) { return mainDisplay.backBuffer[y * mainDisplay.physicalWidth + x]; };
        middle = at(l.knobX + l.knobWidth / 2, l.knobY + KnobHeight() / 2);
        // Converted by the display itself, as the buffer holds native pixels and not RGB values.
        light = mainDisplay.RgbToNative(235, 235, 235);
        outside = at(l.knobX + l.knobWidth + ScaleValue(60), l.knobY + KnobHeight() / 2);
    });
    EXPECT_EQ(middle, light);
    EXPECT_NE(outside, light);
}

INSTANTIATE_TEST_SUITE_P(Density, BuiltInKnob, ::testing::Values("qvga", "vga"));

}  // namespace
