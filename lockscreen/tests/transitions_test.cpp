// The blocking transitions on the manual clock: how many frames each shows,
// that no step is shorter than its minimum, the fade of the first and the
// last frame, a suspended display left suspended, and where the screen
// stands afterwards.
#include "lockscreen/tests/frame_fixture.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/time.h"

#include <atomic>
#include <functional>

using lockfixture::ThemedFrame;

namespace {

// Drives the screen transitions step by step and checks both what they show and what they leave
// behind. The table below is crossed with two screen sizes and an awake or suspended display; each
// case is posted to kelvo, and the test then moves the clock and compares screenshots. The later
// tests run transitions to their end and read the layout, slider, clock and timer state they must
// restore. The last group needs no transition and checks one step of the status bar's pulses.
struct TransitionCase {
    const char* name;
    ScreenMode mode;  // the mode it starts from
    std::function<void()> run;
    int frames;           // presented, each different from the one before
    int steps;            // minimum step times waited
    int firstBackground;  // the wallpaper's brightness in the first frame
    int lastBackground;   // and in the last
};

// The picture on screen before the first wait counts as a frame. Showing has 7 waits that each
// bring a new picture, so 1 + 7 = 8. The fast hide has 4 waits but only 4 frames, so one wait
// brings no change. A kept backdrop stays at brightness 32 from first to last.
const TransitionCase Transitions[] = {
    {"FastHide", ModeLock, [] { HideTransition(Backdrop::Fades, Pace::Fast); }, 4, 4, 24, 0},
    {"NormalHide", ModeLock, [] { HideTransition(Backdrop::Fades, Pace::Normal); }, 6, 6, 25, 0},
    {"HideKeepingTheWallpaper", ModeLock, [] { HideTransition(Backdrop::Kept, Pace::Normal); }, 6, 6, 32, 32},
    {"Show", ModeLock, [] { ShowTransition(Backdrop::Fades); }, 8, 7, 4, 32},
    {"PadSlideIn", ModeLock, [] { PinPadSlideIn(Backdrop::Kept); }, 8, 7, 32, 32},
    {"PadSlideOut", ModePassword, [] { PinPadSlideOut(Backdrop::Kept); }, 8, 7, 32, 32},
};

// The screenshot's colour of a native 565 pixel.
uint32_t Rgb(WORD pixel)
{
    // The top bits of each channel are repeated in the low ones so that the range reaches 255: red
    // 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. The test compares colours for equality,
    // so this has to match the screenshot's conversion exactly.
    const uint32_t r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

// The parameter holds the device profile, whether the display starts suspended, and the
// transition. The profile is needed in the constructor already, because the base class sets up the
// phone from it.
class Transition : public ThemedFrame,
                   public ::testing::WithParamInterface<std::tuple<const char*, bool, TransitionCase>> {
protected:
    Transition() : ThemedFrame(std::get<0>(GetParam())) {}
    const TransitionCase& Case() const { return std::get<2>(GetParam()); }
    bool StartsSuspended() const { return std::get<1>(GetParam()); }

    // The wallpaper's middle pixel at a brightness, as the screen shows it.
    uint32_t MiddleAt(int brightness)
    {
        WORD pixel = 0;
        kelvo.Run([&] {
            // Pixels lie row after row, so on the 240 by 320 screen the middle is 160 * 240 + 120
            // = 38520. It is the same point the test later reads from the screenshots.
            const WORD w = framePictures.wallpaper.pixels[static_cast<size_t>(height_ / 2) * width_ + width_ / 2];
            // Darkened with the display's own blend form, since the result must equal the drawn
            // pixel exactly.
            pixel = GfxDarken(w, brightness, mainDisplay.BlendForm());
        });
        return Rgb(pixel);
    }
};

TEST_P(Transition, ShowsEachStepForItsMinimumTime)
{
    const TransitionCase& c = Case();
    OnKelvo([&] {
        // A cleared screen keeps older drawing out of the recorded frames.
        mainDisplay.Clear(0);
        mainDisplay.Present();
        lockState.screenMode = c.mode;
        // Nothing but the transition draws: no frame timer runs meanwhile.
        slider.knobFrozen = 1;
        lockFrame.creditPosition = -1000.0;
        // Suspended only after the clear has been presented. The transition must still show its
        // frames and then suspend the display again.
        if (StartsSuspended()) mainDisplay.Suspend();
    });
    // Atomic because the flag is set where kelvo runs and polled from the test.
    std::atomic<bool> done = false;
    const std::function<void()> task = [&] {
        c.run();
        done = true;
    };
    device.UseDriver();
    // Posting returns at once, which leaves the test free to move the clock while the transition
    // blocks. The message carries only the address of the task, so the task and what it captures
    // must live until it has run.
    PostMessage(kelvo.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(&task));
    // Lets the transition run up to its first wait, so the first screenshot already holds its
    // first frame.
    device.Idle();

    std::vector<shot::Image> frames = {Screen()};
    int steps = 0;
    // The limit of 20 steps ends the loop if a transition never finishes; the check on done then
    // fails.
    while (!done && steps < 20) {
        // One tick before the minimum the transition must neither have ended nor changed the
        // picture. The last tick then completes the step.
        device.Advance(TransitionStepTime - 1);
        ASSERT_FALSE(done) << "step " << steps << " ended early";
        ASSERT_EQ(Screen().rgb, frames.back().rgb) << "step " << steps << " ended early";
        device.Advance(1);
        ++steps;
        shot::Image shown = Screen();
        // Equal neighbours count once, which is why frames and steps are counted separately.
        if (shown.rgb != frames.back().rgb) frames.push_back(std::move(shown));
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(static_cast<int>(frames.size()), c.frames);
    EXPECT_EQ(frames.front().At(width_ / 2, height_ / 2), MiddleAt(c.firstBackground));
    EXPECT_EQ(frames.back().At(width_ / 2, height_ / 2), MiddleAt(c.lastBackground));
    bool suspended = false;
    kelvo.Run([&] { suspended = mainDisplay.IsSuspended(); });
    EXPECT_EQ(suspended, StartsSuspended());
}

// Two profiles, two display states and six transitions make 24 tests.
INSTANTIATE_TEST_SUITE_P(Cases, Transition,
                         ::testing::Combine(::testing::Values("qvga", "vga"), ::testing::Bool(),
                                            ::testing::ValuesIn(Transitions)),
                         [](const auto& info) {
                             // Gives names such as qvgaSuspendedFastHide; GoogleTest needs them to
                             // be unique.
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Suspended" : "Awake") + std::get<2>(info.param).name;
                         });

class AfterTransition : public ThemedFrame {
protected:
    AfterTransition() : ThemedFrame("vga") {}
};

TEST_F(AfterTransition, EveryMovedPositionIsBackInItsPlace)
{
    LockScreenLayout before, after;
    int curtainBefore = 0, curtainAfter = 0;
    // Starts at 1 so that the check for 0 cannot pass on a value that was never read.
    DWORD shine = 1;
    kelvo.Run([&] {
        // Taken once, ahead of all three transitions, so a shift left by one of them is not hidden
        // by a new starting point.
        before = lockLayout;
        curtainBefore = lockFrame.topCurtainY;
    });
    // The plus sign turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a single one.
    for (const auto& run : {+[] { HideTransition(Backdrop::Fades, Pace::Normal); },
                            +[] { ShowTransition(Backdrop::Fades); }, +[] { PinPadSlideIn(Backdrop::Kept); }}) {
        OnKelvo(run);
        kelvo.Run([&] {
            after = lockLayout;
            curtainAfter = lockFrame.topCurtainY;
            shine = slider.shineStep;
        });
        EXPECT_EQ(curtainAfter, curtainBefore);
        EXPECT_EQ(shine, 0u);
        // Only the positions listed here are compared; another one moved by a transition has to be
        // added to be covered.
        for (int LockScreenLayout::*field :
             {&LockScreenLayout::bottomBarY, &LockScreenLayout::sliderY, &LockScreenLayout::knobY,
              &LockScreenLayout::iconRowY, &LockScreenLayout::sliderTextY, &LockScreenLayout::weatherIconY,
              &LockScreenLayout::weatherTextY, &LockScreenLayout::keypadY, &LockScreenLayout::dateLineY,
              &LockScreenLayout::alarmLineY, &LockScreenLayout::appointmentColumnY, &LockScreenLayout::callLineY,
              &LockScreenLayout::musicButtonsY, &LockScreenLayout::musicBarY, &LockScreenLayout::musicKnobY})
            EXPECT_EQ(after.*field, before.*field);
    }
}

TEST_F(AfterTransition, LeavingThePadPutsTheKnobAtItsStartWithNoViewPending)
{
    OnKelvo([] {
        lockState.screenMode = ModePassword;
        lockState.pendingView = PendingMessage;
        slider.knobFrozen = 1;
        // Knob at its end, inertia left over and a view pending: each of these must be undone by
        // the slide out.
        lockLayout.knobX = lockLayout.knobEndX;
        slider.inertiaDistance = 12.0;
        slider.inertiaTime = 40;
        slider.sliderTextAlpha = 20;
        PinPadSlideOut(Backdrop::Kept);
    });
    LockState state = State();
    SliderState knob = Read(slider);
    LockScreenLayout layout;
    // Starts at 32, the value the final check rejects, so the alpha must really have been read.
    BYTE clockAlpha = 32;
    kelvo.Run([&] {
        layout = lockLayout;
        clockAlpha = lockClock.alpha;
    });
    EXPECT_EQ(state.screenMode, ModeLock);
    EXPECT_EQ(state.pendingView, PendingNone);
    EXPECT_EQ(knob.knobFrozen, 0);
    EXPECT_EQ(layout.knobX, layout.knobStartX);
    EXPECT_EQ(knob.inertiaDistance, 0.0);
    EXPECT_EQ(knob.inertiaTime, 0u);
    EXPECT_EQ(knob.shineStep, 0u);
    // The clock fades in once the lock screen is back.
    EXPECT_LT(clockAlpha, 32);
}

TEST_F(AfterTransition, AHideAfterTheTimersStoppedLeavesTheFrameTimerStopped)
{
    for (BYTE wasRunning : {0, 1}) {
        OnKelvo([&] {
            // Both rounds start from stopped timers; only the second starts them again. The hide
            // must keep either state, neither starting a stopped frame timer nor stopping a
            // running one.
            KillAllTimer(DisplayAfter::Awake);
            if (wasRunning) SetAllTimer();
            lockFrame.creditPosition = 100.0;  // the steps' frames want the timer
            HideTransition(Backdrop::Fades, Pace::Normal);
        });
        EXPECT_EQ(Read(lockTimers).screenTimerRunning, wasRunning);
    }
}

TEST_F(AfterTransition, ActivityRestartsTheBacklightCountdownAndTheFrames)
{
    // Moves the clock on, so a tick recorded earlier differs from the one expected below.
    device.Advance(5000);
    OnKelvo([] {
        lockSettings.OffLCD = 17;
        // Both values differ from the expected result, so the checks pass only if the call resets
        // the pass to 1 and starts the timer.
        slider.shinePass = 6;
        lockTimers.screenTimerRunning = 0;
        ResetAnimLCD();
    });
    TimerState timers = Read(lockTimers);
    DWORD now = 0;
    // Read after the call, yet equal to the recorded tick, because the clock moves only when the
    // test advances it.
    kelvo.Run([&] { now = GetTickCount(); });
    EXPECT_EQ(timers.lastActivityTick, now);
    EXPECT_EQ(Read(slider).shinePass, 1);
    EXPECT_EQ(timers.screenTimerRunning, 1);
}

// The pulses of the status bar's battery and network glyph, one frame's step.
struct CounterStep {
    const char* name;
    BYTE powerState, activeSync;
    BYTE battery, network;  // before
    BYTE batteryAfter, networkAfter;
};

// Built on the plain lock screen without theme or opened display, as only the counters are looked
// at.
class AnimationCounters : public lockfixture::LockScreen, public ::testing::WithParamInterface<CounterStep> {};

TEST_P(AnimationCounters, AdvanceOneStepAFrame)
{
    const CounterStep& c = GetParam();
    BYTE battery = 0, network = 0;
    OnKelvo([&] {
        statusBar.powerState = c.powerState;
        statusBar.activeSyncState = c.activeSync;
        statusBar.batteryAlpha = c.battery;
        statusBar.networkGlyphAlpha = c.network;
        AdvanceAnimationCounters();
        battery = statusBar.batteryAlpha;
        network = statusBar.networkGlyphAlpha;
    });
    EXPECT_EQ(battery, c.batteryAfter);
    EXPECT_EQ(network, c.networkAfter);
}

// A pulse climbs by one a frame and restarts at 3 after 46. Without a sync the network glyph moves
// one step towards its resting value 29, so 3 becomes 4, 40 becomes 39 and 29 stays. The battery
// keeps its value unless the power state is 1.
INSTANTIATE_TEST_SUITE_P(Steps, AnimationCounters,
                         ::testing::Values(CounterStep{"ChargingPulses", 1, 0, 30, 29, 31, 29},
                                           CounterStep{"ChargingPulseStartsAgainLow", 1, 0, 46, 29, 3, 29},
                                           CounterStep{"FullOrOnBatteryStandsStill", 2, 0, 32, 29, 32, 29},
                                           CounterStep{"SyncPulses", 0, 1, 29, 45, 29, 46},
                                           CounterStep{"SyncPulseStartsAgainLow", 0, 1, 29, 46, 29, 3},
                                           CounterStep{"AfterTheSyncTheGlyphWalksBackUp", 0, 0, 29, 3, 29, 4},
                                           CounterStep{"AfterTheSyncTheGlyphWalksBackDown", 0, 0, 29, 40, 29, 39},
                                           CounterStep{"AtRestTheGlyphStays", 0, 0, 29, 29, 29, 29}),
                         [](const ::testing::TestParamInfo<CounterStep>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
