#include "lockscreen/core/layout.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/panels/clock.h"

namespace {

int s(int value) { return ScaleValue(value); }

bool IsLandscape(ScreenRotation rotation) { return rotation == ScreenRotation90 || rotation == ScreenRotation270; }

void LayoutClock(int width)
{
    LockScreenLayout& l = lockLayout;
    if (clockKind == ClockAnalog) {
        l.clockX = (width - glyphImages[0].width) / 2;
        l.amPmX = (width - glyphImages[1].width) / 2;
        l.hourHandX = (width - glyphImages[2].width) / 2;
        l.minuteHandX = (width - glyphImages[3].width) / 2;
        return;
    }
    const int gap = s(3);
    int sum = 0;
    for (int i = 0; i < clockGlyphCount && i < ClockGlyphCount; ++i)
        if (glyphImages[i].width > 0) sum += glyphImages[i].width + gap;
    l.clockX = (width + gap - sum) / 2;
    l.clockBackgroundX = (width - clockBackgroundImage.width) / 2;
}

void LayoutSlider(int width)
{
    LockScreenLayout& l = lockLayout;
    const SIZE bar = {SliderBarWidth(), SliderBarHeight()};  // the built-in bar's without the picture
    l.sliderY = lockScreen.screenMode == ModeShutDown ? s(16) + s(13) : l.bottomBarY + (s(60) - bar.cy) / 2;
    l.sliderBarX = (width - bar.cx) / 2;
    l.knobStartX = l.centreX - s(100);
    l.knobEndX = l.knobStartX + s(152);
    l.knobMidX = l.centreX - l.knobWidth / 2;
    l.knobX = IsAnswerSlider() && lockSettings.Slide2End ? l.knobMidX : l.knobStartX;
    l.knobY = l.sliderY + (bar.cy - KnobHeight()) / 2;
    l.sliderTextX = (bar.cx - l.knobWidth - sliderTextImages[0].width) / 2 + l.sliderBarX + l.knobWidth;
    l.sliderTextY = l.sliderY + (bar.cy - sliderTextImages[0].height) / 2;
    if (lockSettings.Slide2End) {
        const int half = (bar.cx - l.knobWidth) / 2;
        l.answerTextX = (half - answerTextImage.width) / 2 + l.sliderBarX;
        l.ignoreTextX = (half - ignoreTextImage.width) / 2 + (l.knobWidth + width) / 2;
    } else {
        l.answerTextX = (bar.cx - l.knobWidth - answerTextImage.width) / 2 + l.sliderBarX + l.knobWidth;
    }
    l.callerSliderTextY = l.sliderY + (bar.cy - answerTextImage.height) / 2;
}

void LayoutVolumeOverlay(int width, int height)
{
    LockScreenLayout& l = lockLayout;
    const GfxImage& bar = volumeBarImage;
    const GfxImage& button = volumeButtonImage;
    l.systemBarX = (width / 2 - bar.width) / 2 + 10;
    l.volumeBarTopY = (height - 4 * bar.height - 2 * button.height) / 2;
    l.ringerBarX = width / 2 + l.systemBarX - 10;
    l.inCallBarX = (width - bar.width) / 2;
    l.volumeButtonHalfWidth = button.width / 2;
    l.volumeButtonX = (width - l.volumeButtonHalfWidth) / 2;
    l.volumeCellHeight = bar.height / 4;
    l.vibrateButtonY = l.volumeCellHeight * 15 + l.volumeBarTopY + systemLabelImage.height;
    l.silentButtonY = l.vibrateButtonY + button.height;
}

void LayoutPanel(int width, int height)
{
    LockScreenLayout& l = lockLayout;
    l.panelX = (width - panelImage.width) / 2;
    l.panelY = (height - panelImage.height) / 2;
    // A tall panel never covers the slider.
    if (l.panelY + panelImage.height > l.sliderY) l.panelY = l.sliderY - panelImage.height;
    l.viewIconX = l.panelX + panelImage.width - 2 * l.unreadIconWidth / 3;
    l.viewIconY = l.panelY - unreadIconsImage.height / 2;
}

}  // namespace

void LayoutLockScreen()
{
    LockScreenLayout& l = lockLayout;
    if (logEnabled) LogPrintf(u"PA %d CA %d", static_cast<int>(l.laidOutRotation), static_cast<int>(layoutRotation));
    if (l.laidOutRotation != layoutRotation && IsLandscape(l.laidOutRotation) != IsLandscape(layoutRotation)) {
        const int width = screenWidth;
        screenWidth = screenHeight;
        screenHeight = width;
    }
    l.laidOutRotation = layoutRotation;
    if (logEnabled)
        LogPrintf(u"width %d, height %d", static_cast<int>(mainDisplay.layoutWidth),
                  static_cast<int>(mainDisplay.layoutHeight));

    const int W = screenWidth;
    const int H = screenHeight;
    const int noticeHeight = unreadIconsImage.height;
    l.centreX = W / 2;
    l.bottomBarY = lockSettings.NoSoftKey ? H - s(11) : H - s(60);
    if (lockSettings.NoSoftKey) l.iconRowY = H - s(35);
    else l.iconRowY = noticeHeight > 0 ? l.bottomBarY - noticeHeight : H;
    l.iconRowBottom = l.iconRowY + noticeHeight;
    LayoutSlider(W);
    l.batteryX = W - s(21);
    l.lockGlyphX = l.centreX - s(4);
    l.statusRightX = W - s(18);
    l.creditY = H - s(13);
    l.iconRowRight = W - s(30);
    l.callLineX = (W - missedCallNameImage.width - missedCallLabelImage.width) / 2;
    l.dateX = (W - dateLineImage.width) / 2;
    l.dateLineY = s(28) + l.clockHeight;

    const GfxImage& forward = musicImages[MusicForwardPicture];
    const GfxImage& backward = musicImages[MusicBackwardPicture];
    l.musicPlayX = (W - musicImages[MusicPlayPicture].width) / 2;
    l.musicForwardX = W - static_cast<int>(forward.width * 2.5);
    l.musicBackwardX = static_cast<int>(backward.width * 1.5);
    l.musicBarX = (W - musicImages[MusicBarOnPicture].width) / 2;
    LayoutClock(W);

    l.weatherIconY = l.bottomBarY - weatherIconImage.height - (lockSettings.ShowWeather == 1 ? 1 : 0);
    l.weatherTextY = l.bottomBarY - s(1);
    if (chargingImages[0].HasPixels()) {
        l.chargingY = (H - chargingImages[0].height) / 2;
        l.chargingX1 = (W - chargingImages[0].width - chargingImages[1].width - chargingImages[2].width) / 2;
        l.chargingX2 = l.chargingX1 + chargingImages[0].width;
        l.chargingX3 = l.chargingX2 + chargingImages[1].width;
    }
    if (lockSettings.VolumeControl) LayoutVolumeOverlay(W, H);
    LayoutCallerScreen();
    l.keypadY = H - pinKeyImage.height;
    if (lockSettings.ShowOwnerInfo) {
        l.ownerX = W - ownerLineImage.width;
        l.ownerY = H - ownerLineImage.height;
    }
    LayoutPanel(W, H);
}

void LayoutInfoColumn()
{
    LockScreenLayout& l = lockLayout;
    const int gap = s(3);
    l.alarmLineY = l.dateLineY + dateLineImage.height + (alarmLineImage.height > 0 ? gap : 0);
    l.appointmentColumnY = l.alarmLineY + alarmLineImage.height + gap;
    l.callLineY = l.appointmentColumnY;
    const int shown =
        lockSettings.ShowAppointment < AppointmentLineCount ? lockSettings.ShowAppointment : AppointmentLineCount;
    for (int i = 0; i < shown && appointmentSubjectImages[i].height > 0; ++i)
        l.callLineY += appointmentSubjectImages[i].height + appointmentTimeImages[i].height + gap;
    l.callLineY -= gap;

    int curtain = 0;
    if (missedCallNameImage.height > 0) {
        l.callLineY += s(4);
        curtain = l.callLineY + missedCallLineImage.height + s(2) - s(16);
    } else if (lockScreen.lastCallShown && lastCallNameImage.height > 0) {
        l.callLineY += s(4);
        curtain = l.callLineY + lastCallNameImage.height + s(2) - s(16);
    } else {
        curtain = l.callLineY + s(2) - s(16);
    }
    l.topCurtainHeight = curtain;
    if (lockSettings.TopCurtain && curtain != topCurtainImage.height) {
        if (curtain > 0) topCurtainImage.Scale(mainDisplay, topBarImage, 1, curtain);
        else topCurtainImage.Reset(false);
    }
    LayoutMusicControl(curtain);
}

void LayoutMusicControl(int y)
{
    LockScreenLayout& l = lockLayout;
    const GfxImage& bar = musicImages[MusicBarOnPicture];
    l.musicButtonsY = y + s(22);
    l.musicBarY = l.musicButtonsY + musicImages[MusicPlayPicture].height + bar.height + s(2);
    l.musicKnobY = (bar.height - musicImages[MusicBarButtonPicture].height) / 2 + l.musicBarY;
}

void LayoutCallerScreen()
{
    LockScreenLayout& l = lockLayout;
    const int W = screenWidth;
    const int H = screenHeight;
    if (lockSettings.CallerID == 2) {
        // The photo at the side, the lines at the left.
        l.callerPictureX = W - callerPicture.width - s(5);
        l.callerPictureY = s(20);
        l.callerNameX = s(5);
        l.callerNumberX = s(5);
    } else {
        l.callerPictureY = (H - callerPicture.height) / 2;
        l.callerPictureX = (W - callerPicture.width) / 2;
        l.callerNameX = (W - callerNameImage.width) / 2;
        l.callerNumberX = (W - callerNumberImage.width) / 2;
    }
    l.callerNumberY = s(22) + callerNameImage.height + (callerNameImage.height > 0 ? s(8) : 0);
}
