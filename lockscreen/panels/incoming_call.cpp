// The incoming-call screen: the caller over the darkened wallpaper, the
// status bar, and the answer slider or the buttons; the shared caller lines
// and pictures of both call screens, and their entry animation.
#include "lockscreen/panels/incoming_call.h"

#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/phone_number.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/dialing.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>
#include <string_view>

// Turns a call request into a full-screen caller display, draws it, and turns pen input into phone
// keys. ShowCallScreen checks the sender, sets the call kind and the mode, and lets
// ShowIncomingCall or ShowDialingScreen fill callPictures; both end in AwakeCallerID, which lays
// out, starts the clock timer and slides the panels in. Drawing and pen handling share
// callScreen's flags and the same button boxes, so a box changed in one place moves both. Relayed
// caller details replace pictures in place while the incoming screen is up, and FreeCallPictures
// ends their life.
CallScreenState& callScreen = lockScreen.callScreen;
CallPictures& callPictures = lockScreen.callPictures;

namespace {

int s(int value) { return ScaleValue(value); }

constexpr size_t kCallerTextLength = 260;
// A COLORREF keeps blue in the high byte and red in the low one; with three equal bytes the order
// makes no difference.
constexpr COLORREF kGreyText = 0x969696;
constexpr COLORREF kWhiteText = 0xFFFFFF;
constexpr int kShineBand = 48;
constexpr int kShineSweepSteps = 18;
constexpr DWORD kShineStepSize = 112;
constexpr int kSlideInSteps = 6;
constexpr int kWaitingButtonGap = 50;

bool Waiting() { return callScreen.callKind == suite::CallWaiting; }

void RenderLabel(GfxImage& image, LPCWSTR text)
{
    image.RenderText(mainDisplay, s(18), FW_BOLD, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0,
                     lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
}

void RenderPair(GfxImage& image, LPCWSTR first, LPCWSTR second)
{
    WCHAR text[64];
    FormatString(text, 64, u"%s + %s", first, second);
    RenderLabel(image, text);
}

// The grey text and its shine frames; sweep from the left (toward the end
// at the right) or from the right.
void BuildShine(GfxImage& grey, GfxImage (&frames)[SliderTextFrames], LPCWSTR text, bool fromRight)
{
    const LONG height = s(19);
    grey.RenderText(mainDisplay, height, 500, kGreyText, text, DT_SINGLELINE, 0, 0, 0, 0, false, 0);
    // Frame 0 is the whole text in white and the source the later frames are copied from.
    frames[0].RenderText(mainDisplay, height, 500, kWhiteText, text, DT_SINGLELINE, 0, 0, 0, 0, false, 0);
    // A text that gave no pixels counts as width 0, which leaves the later frames empty.
    const LONG width = frames[0].HasPixels() ? frames[0].width : 0;
    const LONG band = std::min<LONG>(s(kShineBand), width);
    for (int i = 1; i < SliderTextFrames; ++i) {
        // Each frame moves the band on by an eighteenth of the width. With a width of 180 and a
        // band of 48, frame 10 has swept 9 * 180 / 18 = 90: the band starts at 90 - 48 = 42 from
        // the left, or at 180 - 90 = 90 from the right.
        const LONG sweep = ((i - 1) * width) / kShineSweepSteps;
        const LONG x = fromRight ? width - sweep : sweep - band;
        // A band starting at the right edge or beyond would show nothing, so that frame is
        // emptied. From the right this is the case for frame 1, where the sweep is 0 and x equals
        // the width.
        if (width > 0 && x < width && frames[i].CopyFrom(frames[0], 0, 0, 0, 0, 0)) frames[i].SetAlphaBand(x, band);
        else frames[i].Reset(false);
    }
}

void ClearButtons()
{
    callScreen.leftButtonPressed = 0;
    callScreen.rightButtonPressed = 0;
    callScreen.singleButtonPressed = 0;
}

ButtonBox AnswerBox()
{
    // The boxes give the resting place. Drawing adds bottomOffset for the slide, while the pen
    // tests use them as they are.
    return {lockLayout.sliderBarX, lockLayout.sliderY, callScreen.buttonWidth, callPictures.buttons.height};
}
ButtonBox IgnoreBox()
{
    return {screenWidth - lockLayout.sliderBarX - callScreen.buttonWidth, lockLayout.sliderY, callScreen.buttonWidth,
            callPictures.buttons.height};
}
// A waiting call's buttons from the bottom: End + Answer, Hold + Answer, Ignore.
ButtonBox WaitingBox(int row)
{
    // Row 0 is the lowest and has its own strip, so its width comes from halfButtonWidth and the
    // other two rows take buttonWidth. At scale 1 with sliderY 400 the rows start at 400, 350 and
    // 300.
    const GfxImage& strip = row == 0 ? callPictures.waitRight : callPictures.waitLeft;
    const int width = row == 0 ? callScreen.halfButtonWidth : callScreen.buttonWidth;
    return {lockLayout.sliderBarX, lockLayout.sliderY - row * s(kWaitingButtonGap), width, strip.height};
}

// "x" of the number and property lines when both show: centred together.
int NumberX()
{
    const GfxImage& property = callPictures.callerProperty;
    if (lockSettings.CallerID == 2 || !property.HasPixels()) return lockLayout.callerNumberX;
    // On a screen 480 wide, a number of 200, a gap of 5 and a property of 75 leave 200 free, so
    // the number starts at 100 and the property at 305.
    return (screenWidth - callPictures.callerNumber.width - s(5) - property.width) / 2;
}

void DrawBackground(int alpha)
{
    // In this layout a caller with a picture gets a cleared screen instead of the wallpaper.
    if (callScreen.hasCallerPicture && lockSettings.CallerID == 1) {
        mainDisplay.Clear(0);
        return;
    }
    // The wallpaper stays at a third of the panel's alpha: a full 32 gives 10, which keeps the
    // caller texts readable.
    DrawWallpaper(alpha / 3);
}

void DrawCallerPanel(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const int top = callScreen.topOffset;
    DrawBackground(alpha);
    const GfxImage& picture = callPictures.callerPicture;
    // Only in layout 2 does the picture travel with the top panel; in the others it stays in place
    // and just fades.
    const int pictureY = l.callerPictureY + (lockSettings.CallerID == 2 ? top : 0);
    // The order of drawing decides what covers what. Layout 2 draws the panel first, so the
    // picture lies on it; the other layouts draw the picture first and let the panel cover it.
    if (lockSettings.CallerID == 2) {
        if (lockSettings.TopCurtain)
            callPictures.topPanel.DrawWhole(mainDisplay, 0, lockFrame.topCurtainY + top, DrawBlend,
                                            lockSettings.CurtainAlpha);
        picture.DrawWhole(mainDisplay, l.callerPictureX, pictureY, DrawBlend, alpha);
    } else {
        // The frame is s(8) larger than the picture in both directions, so starting s(4) up and to
        // the left leaves an even border.
        if (lockSettings.CallerID == 3 && callPictures.callerFrame.HasPixels())
            callPictures.callerFrame.DrawWhole(mainDisplay, l.callerPictureX - s(4), pictureY - s(4), DrawBlend, alpha);
        picture.DrawWhole(mainDisplay, l.callerPictureX, pictureY, DrawBlend, alpha);
        if (lockSettings.TopCurtain)
            callPictures.topPanel.DrawWhole(mainDisplay, 0, lockFrame.topCurtainY + top, DrawBlend,
                                            lockSettings.CurtainAlpha);
    }
    if (!lockSettings.NoSoftKey)
        framePictures.bottomCurtain.DrawWhole(mainDisplay, 0, callScreen.callBottomY + callScreen.bottomOffset,
                                              DrawBlend, lockSettings.CurtainAlpha);
    callPictures.callerName.DrawWhole(mainDisplay, l.callerNameX, s(22) + top, DrawColorKey, alpha);
    const int numberX = NumberX();
    callPictures.callerNumber.DrawWhole(mainDisplay, numberX, l.callerNumberY + top, DrawColorKey, alpha);
    if (callPictures.callerProperty.HasPixels())
        callPictures.callerProperty.DrawWhole(mainDisplay, numberX + callPictures.callerNumber.width + s(5),
                                              l.callerNumberY + top, DrawColorKey, alpha);
}

void DrawShineText(const GfxImage& grey, const GfxImage (&frames)[SliderTextFrames], int x, int y, int greyAlpha,
                   int shineAlpha)
{
    grey.DrawWhole(mainDisplay, x, y, DrawColorKey, greyAlpha);
    // While the knob is dragged the text stays plain grey.
    if (slider.knobDragging) return;
    // The step counter runs finer than the frames: step 560 gives frame 560 / 112 = 5. The upper
    // limit keeps a larger step inside the array.
    const DWORD frame = std::min<DWORD>(slider.shineStep / kShineStepSize, SliderTextFrames - 1);
    if (frames[frame].HasPixels()) frames[frame].DrawWhole(mainDisplay, x, y, DrawColorKeyAlpha, shineAlpha);
}

void DrawAnswerSlider(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const int y = callScreen.bottomOffset;
    if (UsesBuiltInBar()) {
        DrawSlider(alpha);
    } else {
        sliderPictures.bar.DrawWhole(mainDisplay, l.sliderBarX, l.sliderY + y, DrawBlend, 15);
    }
    // MoveCallPanels holds the shine during a slide, so the slider's texts appear only once the
    // panels have arrived.
    if (slider.shineStep != ShineStepHeld) {
        if (lockSettings.Slide2End) {
            DrawShineText(callPictures.answerText, callPictures.answerShine, l.answerTextX, l.callerSliderTextY + y, 20,
                          32);
            DrawShineText(callPictures.ignoreText, callPictures.ignoreShine, l.ignoreTextX, l.callerSliderTextY + y, 20,
                          32);
        } else {
            // The one-way text fades in with sliderTextAlpha. Its grey layer stops at 20 while the
            // shine goes on: an alpha of 8 gives 8 and 8, an alpha of 32 gives 20 and 32.
            DrawShineText(callPictures.answerText, callPictures.answerShine, l.answerTextX, l.callerSliderTextY + y,
                          std::min<int>(slider.sliderTextAlpha, 20), slider.sliderTextAlpha);
            UpdateSliderTextAlpha();
        }
    }
    const GfxImage& knob = sliderPictures.knob;
    if (UsesBuiltInKnob() || !knob.HasPixels()) {
        // DrawSlider has already run above when the bar is built in; the test keeps one pass from
        // calling it twice.
        if (!UsesBuiltInBar()) DrawSlider(alpha);
    } else {
        // The knob picture holds two knobs side by side. The right one is the base, drawn at any
        // position.
        knob.DrawPart(mainDisplay, l.knobX, l.knobY + y, l.knobWidth, knob.height, l.knobWidth, 0, DrawColorKey, alpha);
        // Past the middle, the left knob fades in over the base. With the middle at 100, the end
        // at 260 and the knob at 180, its alpha is 80 * 32 / 160 = 16, and at the end it is 32.
        // The second test also keeps the divisor above zero.
        if (lockSettings.Slide2End && l.knobX > l.knobMidX && l.knobEndX > l.knobMidX)
            knob.DrawPart(mainDisplay, l.knobX, l.knobY + y, l.knobWidth, knob.height, 0, 0, DrawColorKeyAlpha,
                          (l.knobX - l.knobMidX) * 32 / (l.knobEndX - l.knobMidX));
    }
    // The shine moves on by being drawn, one step a redraw, and stands still while the knob is
    // frozen.
    if (!slider.knobFrozen) AdvanceShineStep();
}

void DrawWaitingButtons(int alpha)
{
    const int y = callScreen.bottomOffset;
    // Takes a copy of the box, so the slide's offset goes into the drawing alone and the box's own
    // place stays unchanged.
    auto shifted = [y](ButtonBox box) {
        box.y += y;
        return box;
    };
    // The third argument picks the state within the strip: 0 at rest, 1 pressed.
    DrawButton(callPictures.waitRight, callScreen.halfButtonWidth, callScreen.singleButtonPressed ? 1 : 0,
               shifted(WaitingBox(0)), &callPictures.endLabel, callScreen.singleButtonPressed, alpha);
    DrawButton(callPictures.waitLeft, callScreen.buttonWidth, callScreen.leftButtonPressed ? 1 : 0,
               shifted(WaitingBox(1)), &callPictures.holdLabel, callScreen.leftButtonPressed, alpha);
    DrawButton(callPictures.waitLeft, callScreen.buttonWidth, callScreen.rightButtonPressed ? 1 : 0,
               shifted(WaitingBox(2)), &callPictures.ignoreLabel, callScreen.rightButtonPressed, alpha);
}

void DrawAnswerButtons(int alpha)
{
    ButtonBox answer = AnswerBox(), ignore = IgnoreBox();
    answer.y += callScreen.bottomOffset;
    ignore.y += callScreen.bottomOffset;
    // The strip has four states: 0 and 1 are the answer button at rest and pressed, 2 and 3 the
    // ignore button.
    DrawButton(callPictures.buttons, callScreen.buttonWidth, callScreen.leftButtonPressed ? 1 : 0, answer,
               &callPictures.answerLabel, callScreen.leftButtonPressed, alpha);
    DrawButton(callPictures.buttons, callScreen.buttonWidth, callScreen.rightButtonPressed ? 3 : 2, ignore,
               &callPictures.rejectLabel, callScreen.rightButtonPressed, alpha);
}

void DrawDialingButton(int alpha)
{
    // CallButtonsPenDown and CallButtonsPenUp build this same box by hand; a change here has to be
    // made there too.
    ButtonBox box{lockLayout.sliderBarX, lockLayout.sliderY + callScreen.bottomOffset, callScreen.halfButtonWidth,
                  callPictures.singleButton.height};
    DrawButton(callPictures.singleButton, callScreen.halfButtonWidth, callScreen.singleButtonPressed ? 1 : 0, box,
               &callPictures.dialEndLabel, callScreen.singleButtonPressed, alpha);
}

void RenderMissedCallName(LPCWSTR text)
{
    GfxImage& name = infoColumnPictures.missedCallName;
    name.RenderText(mainDisplay, s(14), FW_BOLD, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0,
                    lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
    // The name is first rendered at its natural width to measure it. Only when it exceeds the room
    // beside the label is it rendered again, cut with an ellipsis.
    const LONG room = screenWidth - infoColumnPictures.missedCallLabel.width;
    if (name.width > room)
        name.RenderText(mainDisplay, s(14), FW_BOLD, lockSettings.textColor, text, DT_SINGLELINE | DT_END_ELLIPSIS,
                        room, s(20), 0, 0, lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
}

void ReadSuiteText(LPCWSTR name, WCHAR* text)
{
    // The buffer must hold kCallerTextLength characters. A missing value becomes an empty text,
    // which matters because callers pass uninitialised arrays.
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, suite::kSuiteKey, name, text, kCallerTextLength))) text[0] = 0;
}

void ReadPhoneText(LPCWSTR name, WCHAR* text)
{
    // Same contract as ReadSuiteText, but from the phone's own state in the registry.
    if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", name, text, kCallerTextLength)))
        text[0] = 0;
}

// The name line: centred over the screen, or at the left beside the picture.
void RenderNameLine(LPCWSTR name, bool roomForPicture)
{
    // No name clears the line, so that an earlier caller's name can't stay on screen.
    if (name[0] == 0) {
        callPictures.callerName.Reset(false);
        return;
    }
    if (lockSettings.CallerID == 2) {
        // The picture must be loaded by now, since its width decides where the name wraps.
        const LONG width = screenWidth - (roomForPicture ? callPictures.callerPicture.width + s(15) : 0);
        RenderCallerLine(callPictures.callerName, name, DT_LEFT | DT_WORDBREAK, width);
    } else {
        RenderCallerLine(callPictures.callerName, name, DT_CENTER | DT_WORDBREAK, screenWidth);
    }
}

}  // namespace

void RenderCallerLine(GfxImage& image, LPCWSTR text, UINT format, LONG width)
{
    const LONG height = s(20);
    // The width counts only for wrapped text, which gets a box three lines high: 60 for a height
    // of 20. Single-line callers pass 0.
    const bool wrapped = (format & DT_WORDBREAK) != 0;
    if (lockSettings.TextShadow)
        RenderShadowText(image, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow), height, 600,
                         lockSettings.textColor, text, format, wrapped ? width : 0, wrapped ? 3 * height : 0, 0, 0);
    else
        image.RenderText(mainDisplay, height, 600, lockSettings.textColor, text, format, wrapped ? width : 0,
                         wrapped ? 3 * height : 0, 0, 0, lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
}

bool LoadCallerPicture(LPCWSTR number)
{
    // The tests run in this order, so an empty number is never looked up. After false the picture
    // is not to be relied on, and the callers clear it or load a placeholder.
    return number[0] != 0 &&
           callPictures.callerPicture.LoadContactPicture(mainDisplay, lockSettings.CallerID, number, s(60)) > 0 &&
           callPictures.callerPicture.HasPixels();
}

void LoadCallButtons()
{
    LockScreenLayout& l = lockLayout;
    l.knobX = l.knobStartX;
    CallPictures& p = callPictures;
    // Depends on callKind, which ShowCallScreen sets beforehand.
    if (Waiting()) {
        LoadGfxImage(p.waitRight, u"buttonR.png");
        if (!p.waitRight.HasPixels()) MakeBuiltInButtons(p.waitRight, s(208), {RGB(200, 50, 50), RGB(130, 30, 30)});
        LoadGfxImage(p.waitLeft, u"buttonL.png");
        if (!p.waitLeft.HasPixels()) MakeBuiltInButtons(p.waitLeft, s(208), {RGB(70, 70, 80), RGB(40, 40, 50)});
        callScreen.halfButtonWidth = p.waitRight.width / 2;
        // Here buttonWidth is half of the left strip; for other incoming calls, below, it is a
        // quarter of the four-state strip. The box functions rely on the value that fits the
        // current kind.
        callScreen.buttonWidth = p.waitLeft.width / 2;
        RenderLabel(p.ignoreLabel, lockTexts.ignoreText);
        RenderPair(p.holdLabel, lockTexts.holdCallText, lockTexts.answerText);
        RenderPair(p.endLabel, lockTexts.endCallText, lockTexts.answerText);
        return;
    }
    LoadGfxImage(p.buttons, u"buttons.png");
    // Labels are drawn over the built-in buttons only, so those of an earlier call are cleared
    // before the skin's picture is tried.
    p.answerLabel.Reset(false);
    p.rejectLabel.Reset(false);
    if (!p.buttons.HasPixels()) {
        // The colours stand in the order of the states: answer at rest and pressed, then ignore at
        // rest and pressed.
        MakeBuiltInButtons(p.buttons, s(100), {RGB(40, 150, 80), RGB(20, 90, 50), RGB(200, 50, 50), RGB(130, 30, 30)});
        RenderLabel(p.answerLabel, lockTexts.answerText);
        RenderLabel(p.rejectLabel, lockTexts.ignoreText);
    }
    callScreen.buttonWidth = p.buttons.width / 4;
    if (IsAnswerSlider() && lockSettings.Slide2End) {
        // A slider that works both ways starts in the middle and has its own knob picture;
        // FreeCallPictures loads the usual one again.
        l.knobX = l.knobMidX;
        LoadGfxImage(sliderPictures.knob, u"zqearrows.png");
    }
}

void ShowIncomingCall()
{
    LoadCallButtons();
    WCHAR name[kCallerTextLength], number[kCallerTextLength];
    ReadSuiteText(u"IncomingName", name);
    ReadSuiteText(u"IncomingNumber", number);
    callScreen.callerUnknown = 0;
    callPictures.callerName.Reset(false);
    callPictures.callerNumber.Reset(false);
    callPictures.callerProperty.Reset(false);
    callPictures.callerFrame.Reset(false);
    if (LoadCallerPicture(number)) {
        callScreen.hasCallerPicture = 1;
        if (lockSettings.CallerID == 3)
            callPictures.callerFrame.CreateBlank(mainDisplay, callPictures.callerPicture.width + s(8),
                                                 callPictures.callerPicture.height + s(8), 255, false, 0);
    } else {
        // Only the first seven characters are compared, without regard to case, so "Unknown
        // caller" counts as well. The text is then replaced by the translated one, and
        // callerUnknown later keeps a busy message from being offered.
        const bool unknown = _wcsnicmp(number, u"unknown", 7) == 0;
        if (unknown) {
            StringCchCopy(number, kCallerTextLength, lockTexts.unknownText);
            LoadGfxImage(callPictures.callerPicture, lockSettings.CallerID == 3 ? u"funknown.png" : u"unknown.png");
            callScreen.callerUnknown = 1;
        } else {
            LoadGfxImage(callPictures.callerPicture, lockSettings.CallerID == 3 ? u"fnopic.png" : u"nopic.png");
        }
        // In layout 2 the placeholder counts as a picture, so the name leaves room for it.
        // Elsewhere the flag stays 0, and layout 1 draws the wallpaper rather than a cleared
        // screen.
        callScreen.hasCallerPicture = lockSettings.CallerID == 2;
    }
    // The translated "unknown" text and anything else that isn't a number are shown as they stand.
    if (!callScreen.callerUnknown && IsPhoneNumberText(number) && lockSettings.CanonicalFormat)
        FormatPhoneNumber(number, kCallerTextLength);
    RenderNameLine(name, callScreen.hasCallerPicture);
    RenderCallerLine(callPictures.callerNumber, number, DT_SINGLELINE, 0);
    AwakeCallerID();
    // Prepared while the call still rings: the column can show it if the call is missed, and
    // AnswerCall copies it to the last call's name. The number stands in when there is no name.
    RenderMissedCallName(name[0] != 0 ? name : number);
    if (logEnabled) LogPrintf(u"temp missed:%s,%s", name, number);
}

void AwakeCallerID()
{
    if (logEnabled) LogPrintf(u"AwakeCallerID");
    KillAllTimer(DisplayAfter::Awake);
    slider.shineStep = 0;
    if (lockSettings.TopCurtain) {
        // Spans both texts and s(20) more. At scale 1 a name of 40 and a number of 20 make 80;
        // with a name of 20 the sum is 60, which layout 2 raises to 68.
        int height = s(20) + callPictures.callerName.height + callPictures.callerNumber.height;
        if (lockSettings.CallerID == 2) height = std::max(height, s(68));
        callPictures.topPanel.Scale(mainDisplay, framePictures.topBar, 1, height);
    }
    UpdateStatusTime();
    if (!lockSettings.NoSoftKey) {
        callScreen.callBottomY = lockLayout.bottomBarY;
        if (Waiting()) {
            MakeBottomCurtain(s(160));
            // The curtain is s(100) taller for a waiting call, two more button rows of s(50), so
            // its top moves up by the same amount.
            callScreen.callBottomY -= s(100);
        } else {
            MakeBottomCurtain(s(60));
        }
    }
    LayoutCallerScreen();
    // Runs until EndCaller stops it.
    SetTimer(program.mainWindow, CALL_CLOCK_TIMER, 1000, nullptr);
    RaiseLockWindow(true);
    ClearButtons();
    callScreen.callKeyDown = 0;
    // The slide runs to its end inside this call, so the pictures, the layout and the cleared
    // buttons must be ready before it.
    CallerSlideIn();
    EnsureScreenTimer(0);
    // An offer left from an earlier call must not reach EndCaller, which would start the busy
    // message's timer for it.
    callScreen.busySmsOffered = 0;
}

void MoveCallPanels(PanelMove move, int steps)
{
    DisplayForSteps display;
    const int panel = s(22) + callPictures.callerNumber.height + lockLayout.callerNumberY;
    // The bottom group starts at the curtain's top or the slider, whichever is higher, so the
    // distance carries all of it off the screen.
    const int bottom = screenHeight - std::min(callScreen.callBottomY, lockLayout.sliderY);
    const bool comingIn = move == PanelMove::In;
    slider.shineStep = ShineStepHeld;
    int alpha = comingIn ? 0 : 30;
    for (int i = 1; i <= steps; ++i) {
        const DWORD start = GetTickCount();
        // The division drops the remainder: coming in with 6 steps adds 5 a step and ends at 30,
        // not 32. Going out therefore starts from 30, and the limit keeps it from falling below 0.
        alpha = comingIn ? alpha + 32 / steps : std::max(0, alpha - 32 / steps);
        const int away = comingIn ? steps - i : i;
        // With a panel of 90 and 6 steps, coming in starts at -90 * 5 / 6 = -75 and ends at 0;
        // going out takes the same places in reverse and ends at -90.
        callScreen.topOffset = -panel * away / steps;
        callScreen.bottomOffset = bottom * away / steps;
        RedrawScreen(alpha, alpha);
        WaitRestOfStep(start);
    }
    // The offsets go back to 0 after either move, since the pen tests assume the resting place.
    callScreen.topOffset = 0;
    callScreen.bottomOffset = 0;
    slider.shineStep = 0;
    lockFrame.topCurtainY = s(16);
}

void CallerSlideIn()
{
    if (logEnabled) LogPrintf(u"Caller Animation");
    MoveCallPanels(PanelMove::In, kSlideInSteps);
    // The steps stop at alpha 30, so one more pass draws the screen in full, now with the shine
    // released.
    RedrawScreen(32, 32);
}

void UpdateIncomingProperty()
{
    WCHAR property[kCallerTextLength];
    ReadPhoneText(u"Incoming Caller PropName", property);
    // Without a property the line on screen is left alone.
    if (property[0] == 0) return;
    if (logEnabled) LogPrintf(u"Incoming Property: %s", property);
    // No new layout is needed, because NumberX works out the place of both lines at each draw.
    RenderCallerLine(callPictures.callerProperty, property, DT_SINGLELINE, 0);
}

void UpdateIncomingCaller()
{
    WCHAR number[kCallerTextLength], name[kCallerTextLength];
    ReadPhoneText(u"Incoming Caller Number", number);
    ReadPhoneText(u"Incoming Caller Name", name);
    // Both values are needed; with one of them missing, what ShowIncomingCall put up stays.
    if (number[0] == 0 || name[0] == 0) return;
    if (logEnabled) {
        LogPrintf(u"Incoming CallerNo: %s", number);
        LogPrintf(u"Incoming Caller: %s", name);
    }
    if (LoadCallerPicture(number)) {
        callScreen.hasCallerPicture = 1;
    } else {
        LoadGfxImage(callPictures.callerPicture, u"nopic.png");
    }
    RenderCallerLine(callPictures.callerNumber, number, DT_SINGLELINE, 0);
    RenderNameLine(name, lockSettings.CallerID == 2);
    // The new texts and picture may differ in size from the old ones, so their places are worked
    // out again.
    LayoutCallerScreen();
    RenderMissedCallName(name);
    UpdateIncomingProperty();
}

void Ignore(UINT key)
{
    PostToTarnel(suite::WM_PhoneKey, key, 0);
    // This only marks the offer. EndCaller acts on it, and only when it doesn't go back to the
    // lock screen. An unknown caller has no number to write to.
    if (lockSettings.SendBusySMS && !callScreen.callerUnknown) callScreen.busySmsOffered = 1;
}

void BuildCallSliderTexts(LPCWSTR oneSidedText, LPCWSTR answerText, LPCWSTR ignoreText)
{
    if (lockSettings.Slide2End) {
        // The shine runs the way the knob should go: leftwards for answering, rightwards for
        // ignoring. A one-way slider has a single text that shines to the right and reuses the
        // answer pictures.
        BuildShine(callPictures.answerText, callPictures.answerShine, answerText, true);
        BuildShine(callPictures.ignoreText, callPictures.ignoreShine, ignoreText, false);
    } else {
        BuildShine(callPictures.answerText, callPictures.answerShine, oneSidedText, false);
    }
}

void CallButtonsPenDown()
{
    // DrawCallScreen draws no buttons with this setting, so there is nothing to press.
    if (lockSettings.NoSoftKey) return;
    const int x = penInput.penX, y = penInput.penY;
    if (lockState.screenMode == ModeDialing) {
        const ButtonBox end{lockLayout.sliderBarX, lockLayout.sliderY, callScreen.halfButtonWidth,
                            callPictures.singleButton.height};
        if (end.Holds(x, y)) {
            callScreen.singleButtonPressed = 1;
            HapticPress();
        }
        return;
    }
    if (IsAnswerSlider()) {
        // A press beside the knob does nothing. The slider leaves the button flags alone, so
        // CallButtonsPenUp finds none set.
        if (PressKnob(x, y, true)) slider.knobDragging = 1;
        return;
    }
    ClearButtons();
    if (Waiting()) {
        // A waiting call reuses the three flags: single for End + Answer, left for Hold + Answer,
        // right for Ignore. CallButtonsPenUp and DrawWaitingButtons must read them the same way.
        if (WaitingBox(0).Holds(x, y)) callScreen.singleButtonPressed = 1;
        else if (WaitingBox(1).Holds(x, y)) callScreen.leftButtonPressed = 1;
        else if (WaitingBox(2).Holds(x, y)) callScreen.rightButtonPressed = 1;
    } else if (AnswerBox().Holds(x, y)) {
        callScreen.leftButtonPressed = 1;
    } else if (IgnoreBox().Holds(x, y)) {
        callScreen.rightButtonPressed = 1;
    }
    if (callScreen.leftButtonPressed || callScreen.rightButtonPressed || callScreen.singleButtonPressed) HapticPress();
}

void CallButtonsPenUp()
{
    const int x = penInput.penX, y = penInput.penY;
    if (lockState.screenMode == ModeDialing) {
        const ButtonBox end{lockLayout.sliderBarX, lockLayout.sliderY, callScreen.halfButtonWidth,
                            callPictures.singleButton.height};
        // A button counts only when the pen went down and came up on it; sliding off before
        // lifting cancels it.
        if (callScreen.singleButtonPressed && end.Holds(x, y)) PostToTarnel(suite::WM_DialingKey, VK_TEND, 0);
        callScreen.singleButtonPressed = 0;
        return;
    }
    if (Waiting()) {
        if (callScreen.singleButtonPressed && WaitingBox(0).Holds(x, y)) {
            // Ending the current call also takes the waiting one, so its name becomes the last
            // call's here, as AnswerCall does for the other ways of answering.
            CopyPicture(infoColumnPictures.lastCallName, infoColumnPictures.missedCallName);
            PostToTarnel(suite::WM_PhoneKey, VK_TEND, 0);
        } else if (callScreen.leftButtonPressed && WaitingBox(1).Holds(x, y)) {
            // A timer of 0 lets this pen handler finish before the call is answered.
            SetTimer(program.mainWindow, ANSWER_CALL_TIMER, 0, nullptr);
        } else if (callScreen.rightButtonPressed && WaitingBox(2).Holds(x, y)) {
            Ignore(VK_TSOFT2);
        }
    } else if (callScreen.leftButtonPressed && AnswerBox().Holds(x, y)) {
        SetTimer(program.mainWindow, ANSWER_CALL_TIMER, 0, nullptr);
    } else if (callScreen.rightButtonPressed && IgnoreBox().Holds(x, y)) {
        Ignore(VK_TSOFT2);
    }
    ClearButtons();
}

void DrawCallScreen(int alpha)
{
    DrawCallerPanel(alpha);
    // Drawn after the caller panel so that the bar and the time lie on top of it. The time has a
    // fixed alpha and doesn't fade with the panels.
    DrawStatusBarBack(12);
    DrawStatusBar();
    const GfxImage& time = clockPictures.statusTime;
    time.DrawWhole(mainDisplay, lockLayout.centreX - time.width / 2, 1, DrawColorKey, 32);
    if (lockSettings.NoSoftKey) return;
    // The slider is tested before the waiting buttons, in the same order as in CallButtonsPenDown,
    // so the pen acts on what is drawn.
    if (lockState.screenMode == ModeDialing) DrawDialingButton(alpha);
    else if (IsAnswerSlider()) DrawAnswerSlider(alpha);
    else if (Waiting()) DrawWaitingButtons(alpha);
    else DrawAnswerButtons(alpha);
}

void FreeCallPictures()
{
    CallPictures& p = callPictures;
    // The pictures of one call. The slider's texts with their shine frames and the last call's
    // duration are not among them and stay loaded. A new picture made for each call has to join
    // this list to be freed.
    for (GfxImage* image : {&p.callerPicture, &p.callerFrame, &p.callerName, &p.callerNumber, &p.callerProperty,
                            &p.topPanel, &p.buttons, &p.waitLeft, &p.waitRight, &p.singleButton, &p.ignoreLabel,
                            &p.holdLabel, &p.endLabel, &p.answerLabel, &p.rejectLabel, &p.dialEndLabel})
        image->Reset(true);
    // Undoes the two-way knob that LoadCallButtons put in place.
    if (lockSettings.Slide2End) LoadGfxImage(sliderPictures.knob, u"arrows.png");
    callScreen.hasCallerPicture = 0;
}

namespace {

bool FromService(WPARAM window)
{
    HWND service = FindWindow(suite::kServiceWindow, suite::kServiceWindow);
    // The sender's handle must equal the service window found at this moment. With no service
    // running nothing matches, not even a null handle.
    return service != nullptr && reinterpret_cast<HWND>(window) == service;
}

bool IsPhoneDialog(WPARAM window)
{
    HWND dialog = reinterpret_cast<HWND>(window);
    HWND phone = FindWindow(suite::kPhoneWindowClass, nullptr);
    WCHAR className[16] = {};
    // The name buffer is short on purpose of the test: a longer class name is cut to 15 characters
    // and still can't equal "Dialog".
    if (dialog == nullptr || phone == nullptr || !IsWindow(dialog) || GetClassName(dialog, className, 16) == 0 ||
        std::u16string_view(className) != u"Dialog")
        return false;
    DWORD dialogProcess = 0, phoneProcess = 0;
    GetWindowThreadProcessId(dialog, &dialogProcess);
    GetWindowThreadProcessId(phone, &phoneProcess);
    // An id of 0 means the lookup failed and is refused. Otherwise the dialog must belong to the
    // process that owns the phone's window.
    return dialogProcess != 0 && dialogProcess == phoneProcess;
}

}  // namespace

void ShowCallScreen(WPARAM window, LPARAM kind)
{
    if (logEnabled) LogPrintf(u"RunCaller: %d(%0X)", static_cast<int>(kind), static_cast<DWORD>(window));
    // Only the service asks for a caller screen, and only the phone's own
    // dialog names a dialled call.
    const bool dialing = kind == suite::CallDialing;
    // Relies on the accepted kinds lying next to each other, from CallIncomingLocked to
    // CallDialing.
    if (kind < suite::CallIncomingLocked || kind > suite::CallDialing) return;
    if (dialing ? !IsPhoneDialog(window) : !FromService(window)) return;
    // No call drops an emergency call: the dialer stays in front.
    if (EmergencyCallInProgress()) {
        SetSlideForeground();
        return;
    }
    callScreen.callKind = static_cast<suite::CallKind>(kind);
    // Read before LeavePinPad, which takes the pad down. The answer is needed again below, where a
    // pad that has already left makes the second transition unnecessary.
    const bool padWasUp = IsPadMode(lockState.screenMode);
    if (padWasUp) LeavePinPad(Backdrop::Fades, Pace::Fast);
    AllToNormal();
    if (dialing) {
        SetScreenMode(ModeDialing);
        ShowDialingScreen(reinterpret_cast<HWND>(window));
        return;
    }
    if (lockState.lockScreenActive && callScreen.callKind != suite::CallWaiting && !padWasUp)
        HideTransition(Backdrop::Fades, Pace::Fast);
    // The mode comes before the pictures, because ShowIncomingCall ends with the slide-in, which
    // already redraws the screen.
    SetScreenMode(ModeIncomingCall);
    ShowIncomingCall();
}

void AnswerCall()
{
    KillAllTimer(DisplayAfter::Awake);
    UnfreezeKnob();
    if (logEnabled) LogPrintf(u"Last Call clone");
    // Copied before the key is posted, so the last call's name is in place when the phone acts on
    // it.
    CopyPicture(infoColumnPictures.lastCallName, infoColumnPictures.missedCallName);
    PostToTarnel(suite::WM_PhoneKey, VK_TSOFT1, 0);
}

void IncomingPropertyRelayed()
{
    // The values belong to a ringing call. With CallerID 0, or in another mode, the message is
    // dropped.
    if (lockSettings.CallerID && lockState.screenMode == ModeIncomingCall) UpdateIncomingProperty();
}

void IncomingNameRelayed()
{
    if (lockSettings.CallerID && lockState.screenMode == ModeIncomingCall) UpdateIncomingCaller();
}

void PowerButtonHungUp()
{
    // The same offer as in Ignore, but without posting a key, since the power button has already
    // ended the call.
    if (lockSettings.SendBusySMS && !callScreen.callerUnknown) callScreen.busySmsOffered = 1;
}
