/*
 * Turns the screen size, the sizes of the loaded pictures and scaled base distances into positions
 * in lockLayout. LayoutLockScreen places the frame first, because the slider, the panel and the
 * weather lines build on bottomBarY, centreX and sliderY. LayoutInfoColumn then works downwards
 * from dateLineY, which LayoutLockScreen must have set, and hands the curtain's height to
 * LayoutMusicControl, so the music control moves with the column. ScreenSettingChanged runs both
 * after a rotation and then reloads what depends on the screen's shape.
 */
#include "lockscreen/core/layout.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/panels/appointments.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/music_panel.h"
#include "platform/message.h"

#include <algorithm>

LockScreenLayout& lockLayout = lockScreen.layout;

namespace {

int s(int value) { return ScaleValue(value); }

// 0 and 180 degrees share one width and height, as do 90 and 270, so only a change between the two
// pairs counts as a turn.
bool IsLandscape(ScreenRotation rotation) { return rotation == ScreenRotation90 || rotation == ScreenRotation270; }

// An analog clock centres its four pictures one by one, since they lie on top of each other. Other
// clocks centre the glyphs as one row.
void LayoutClock(int width)
{
    LockScreenLayout& l = lockLayout;
    if (lockClock.kind == ClockAnalog) {
        l.clockX = (width - clockPictures.glyphs[0].width) / 2;
        l.amPmX = (width - clockPictures.glyphs[1].width) / 2;
        l.hourHandX = (width - clockPictures.glyphs[2].width) / 2;
        l.minuteHandX = (width - clockPictures.glyphs[3].width) / 2;
        return;
    }
    const int gap = s(3);
    int sum = 0;
    // A glyph without a picture takes neither width nor gap, so the row closes up around it.
    for (int i = 0; i < lockClock.glyphCount && i < ClockGlyphCount; ++i)
        if (clockPictures.glyphs[i].width > 0) sum += clockPictures.glyphs[i].width + gap;
    // The sum holds one gap too many, after the last glyph, and adding gap takes it out again.
    // Four glyphs of 60 with a gap of 3 sum to 252; on a width of 480 the row starts at (480 + 3 -
    // 252) / 2 = 115 and ends at 364, leaving 116 on the right.
    l.clockX = (width + gap - sum) / 2;
    l.clockBackgroundX = (width - clockPictures.background.width) / 2;
}

// Reads centreX and bottomBarY, so the caller must set both first. It also puts the knob back at
// rest, wherever it was before.
void LayoutSlider(int width)
{
    LockScreenLayout& l = lockLayout;
    const SIZE bar = {SliderBarWidth(), SliderBarHeight()};  // the built-in bar's without the picture
    // The power-off screen has its slider near the top; elsewhere the bar is centred in a strip
    // s(60) high that starts at bottomBarY.
    l.sliderY = lockState.screenMode == ModeShutDown ? s(16) + s(13) : l.bottomBarY + (s(60) - bar.cy) / 2;
    l.sliderBarX = (width - bar.cx) / 2;
    // The knob's travel is a fixed s(152), whatever the width of the bar picture. With a centre of
    // 160 and no scaling, its left edge runs from 60 to 212.
    l.knobStartX = l.centreX - s(100);
    l.knobEndX = l.knobStartX + s(152);
    l.knobMidX = l.centreX - l.knobWidth / 2;
    l.knobX = IsAnswerSlider() && lockSettings.Slide2End ? l.knobMidX : l.knobStartX;
    l.knobY = l.sliderY + (bar.cy - KnobHeight()) / 2;
    // Centres the text in the part of the bar that the resting knob leaves free. A bar of 280 at x
    // 20 with a knob of 60 leaves 80 to 300, so a text of 100 starts at 140.
    l.sliderTextX = (bar.cx - l.knobWidth - sliderPictures.text[0].width) / 2 + l.sliderBarX + l.knobWidth;
    l.sliderTextY = l.sliderY + (bar.cy - sliderPictures.text[0].height) / 2;
    if (lockSettings.Slide2End) {
        // With the knob resting in the middle, each text is centred in its own half of the free
        // bar. (knobWidth + width) / 2 is the right edge of the centred knob, where the second
        // half begins.
        const int half = (bar.cx - l.knobWidth) / 2;
        l.answerTextX = (half - callPictures.answerText.width) / 2 + l.sliderBarX;
        l.ignoreTextX = (half - callPictures.ignoreText.width) / 2 + (l.knobWidth + width) / 2;
    } else {
        l.answerTextX = (bar.cx - l.knobWidth - callPictures.answerText.width) / 2 + l.sliderBarX + l.knobWidth;
    }
    l.callerSliderTextY = l.sliderY + (bar.cy - callPictures.answerText.height) / 2;
}

void LayoutVolumeOverlay(int width, int height)
{
    LockScreenLayout& l = lockLayout;
    const GfxImage& bar = volumePictures.bar;
    const GfxImage& button = volumePictures.button;
    // The system bar is centred in the left half and moved 10 unscaled pixels to the right. The
    // ringer bar takes these 10 off again and so is exactly centred in the right half: with a
    // width of 480 and a bar of 100 they start at 80 and 310.
    l.systemBarX = (width / 2 - bar.width) / 2 + 10;
    l.volumeBarTopY = (height - 4 * bar.height - 2 * button.height) / 2;
    l.ringerBarX = width / 2 + l.systemBarX - 10;
    l.inCallBarX = (width - bar.width) / 2;
    l.volumeButtonHalfWidth = button.width / 2;
    l.volumeButtonX = (width - l.volumeButtonHalfWidth) / 2;
    // One bar picture counts as four cells, so the four bar heights reserved in volumeBarTopY make
    // 16 cells. The vibrate button starts 15 cells and the system label's height below that top.
    l.volumeCellHeight = bar.height / 4;
    l.vibrateButtonY = l.volumeCellHeight * 15 + l.volumeBarTopY + volumePictures.systemLabel.height;
    l.silentButtonY = l.vibrateButtonY + button.height;
}

// Needs sliderY, so it runs after LayoutSlider.
void LayoutPanel(int width, int height)
{
    LockScreenLayout& l = lockLayout;
    l.panelX = (width - popupPictures.panel.width) / 2;
    l.panelY = (height - popupPictures.panel.height) / 2;
    // A tall panel never covers the slider.
    if (l.panelY + popupPictures.panel.height > l.sliderY) l.panelY = l.sliderY - popupPictures.panel.height;
    // The icon sits on the panel's top right corner: two thirds of its width lie over the panel
    // and one third sticks out, and half its height stands above the top edge. An icon 48 wide
    // reaches 16 pixels past the panel.
    l.viewIconX = l.panelX + popupPictures.panel.width - 2 * l.unreadIconWidth / 3;
    l.viewIconY = l.panelY - unreadRowPictures.icons.height / 2;
}

}  // namespace

void LayoutPopupPanel() { LayoutPanel(screenWidth, screenHeight); }

void LayoutLockScreen()
{
    LockScreenLayout& l = lockLayout;
    if (logEnabled) LogPrintf(u"PA %d CA %d", static_cast<int>(l.laidOutRotation), static_cast<int>(layoutRotation));
    // Compares with the rotation of the last layout. A turn by 180 degrees gives false here and
    // keeps width and height as they are.
    const bool turned =
        l.laidOutRotation != layoutRotation && IsLandscape(l.laidOutRotation) != IsLandscape(layoutRotation);
    if (turned) {
        const int width = screenWidth;
        screenWidth = screenHeight;
        screenHeight = width;
    }
    // Must follow the comparison above. Without it the next call would see the same turn again and
    // swap width and height back.
    l.laidOutRotation = layoutRotation;
    if (logEnabled)
        LogPrintf(u"width %d, height %d", static_cast<int>(mainDisplay.layoutWidth),
                  static_cast<int>(mainDisplay.layoutHeight));

    const int W = screenWidth;
    const int H = screenHeight;
    const int noticeHeight = unreadRowPictures.icons.height;
    l.centreX = W / 2;
    l.bottomBarY = lockSettings.NoSoftKey ? H - s(11) : H - s(60);
    if (lockSettings.NoSoftKey) l.iconRowY = H - s(35);
    else l.iconRowY = noticeHeight > 0 ? l.bottomBarY - noticeHeight : H;
    l.iconRowBottom = l.iconRowY + noticeHeight;
    LayoutSlider(W);
    l.batteryX = W - s(21);
    l.lockGlyphX = l.centreX - s(4);
    l.statusRightX = W - s(18);
    l.creditY = H - framePictures.creditLine.height;
    // The rightmost icon and its bubble end on the screen.
    l.iconRowRight = std::min({W - s(30), W - l.unreadIconWidth, W - s(10) - l.countBubbleWidth});
    l.callLineX = (W - infoColumnPictures.missedCallName.width - infoColumnPictures.missedCallLabel.width) / 2;
    l.dateX = (W - clockPictures.dateLine.width) / 2;
    l.dateLineY = s(28) + l.clockHeight;

    LayoutMusicButtons(W);
    LayoutClock(W);

    l.weatherIconY = WeatherIconY(l.bottomBarY);
    l.weatherTextY = l.bottomBarY - s(1);
    LayoutChargingOverlay();
    if (lockSettings.VolumeControl) LayoutVolumeOverlay(W, H);
    LayoutCallerScreen();
    l.keypadY = KeypadYFor(lockState.screenMode == ModeEmergencyDialer);
    if (lockSettings.ShowOwnerInfo) {
        l.ownerX = W - framePictures.ownerLine.width;
        l.ownerY = H - framePictures.ownerLine.height;
    }
    LayoutPanel(W, H);
    // The pad and the dialer shown now are laid out for the turned screen too.
    if (turned && IsPadMode(lockState.screenMode)) LayoutPadScreen();
}

void LayoutInfoColumn()
{
    LockScreenLayout& l = lockLayout;
    const int gap = s(3);
    // The gap above the alarm line counts only when there is one. With the date ending at 100 and
    // a gap of 3, an alarm line of 20 starts at 103 and the appointments at 126; without it the
    // appointments start at 103.
    l.alarmLineY = l.dateLineY + clockPictures.dateLine.height + (alarmPictures.line.height > 0 ? gap : 0);
    l.appointmentColumnY = l.alarmLineY + alarmPictures.line.height + gap;
    l.callLineY = l.appointmentColumnY;
    const int shown = std::min<int>(infoColumn.appointmentLinesShown, AppointmentLineCount);
    // The first subject without a picture ends the list, even if more lines were meant to be
    // shown.
    for (int i = 0; i < shown && infoColumnPictures.appointmentSubjects[i].height > 0; ++i)
        l.callLineY +=
            infoColumnPictures.appointmentSubjects[i].height + infoColumnPictures.appointmentTimes[i].height + gap;
    // Takes back the gap after the last line, so callLineY is now the bottom of whatever was
    // placed last.
    l.callLineY -= gap;

    int curtain = 0;
    // A missed call goes before the last call; at most one of the two adds to the height.
    if (infoColumnPictures.missedCallName.height > 0) {
        l.callLineY += s(4);
        curtain = l.callLineY + infoColumnPictures.missedCallLine.height + s(2) - s(16);
    } else if (infoColumn.lastCallShown && infoColumnPictures.lastCallName.height > 0) {
        l.callLineY += s(4);
        curtain = l.callLineY + infoColumnPictures.lastCallName.height + s(2) - s(16);
    } else {
        curtain = l.callLineY + s(2) - s(16);
    }
    l.topCurtainHeight = curtain;
    // Scaling is done only when the height really changed, because this runs after every change to
    // the column. A height of zero or less leaves nothing to scale, so the picture is dropped.
    if (lockSettings.TopCurtain && curtain != framePictures.topCurtain.height) {
        if (curtain > 0) framePictures.topCurtain.Scale(mainDisplay, framePictures.topBar, 1, curtain);
        else framePictures.topCurtain.Reset(false);
    }
    // The buttons end up about s(8) below the last line. Unscaled, with no call line and a column
    // ending at 120, the curtain is 120 + 2 - 16 = 106 and the buttons start at 106 + 22 = 128.
    LayoutMusicControl(curtain);
}

void LayoutMusicButtons(int W)
{
    LockScreenLayout& l = lockLayout;
    const GfxImage& forward = musicPictures.buttons[MusicForwardPicture];
    const GfxImage& backward = musicPictures.buttons[MusicBackwardPicture];
    l.musicPlayX = (W - musicPictures.buttons[MusicPlayPicture].width) / 2;
    // Both buttons keep one and a half of their own widths free at the screen's edge. At 40 wide
    // on a screen of 480, forward covers 380 to 420 and backward starts at 60.
    l.musicForwardX = W - static_cast<int>(forward.width * 2.5);
    l.musicBackwardX = static_cast<int>(backward.width * 1.5);
    l.musicBarX = (W - musicPictures.buttons[MusicBarOnPicture].width) / 2;
}

void LayoutMusicControl(int y)
{
    LockScreenLayout& l = lockLayout;
    const GfxImage& bar = musicPictures.buttons[MusicBarOnPicture];
    l.musicButtonsY = y + s(22);
    l.musicBarY = l.musicButtonsY + musicPictures.buttons[MusicPlayPicture].height + bar.height + s(2);
    // A knob taller than the bar gives a negative offset and so starts above it: a bar of 10 and a
    // knob of 30 give -10.
    l.musicKnobY = (bar.height - musicPictures.buttons[MusicBarButtonPicture].height) / 2 + l.musicBarY;
}

int CreditRowHeight()
{
    if (lockSettings.NoSoftKey) return s(13);
    const int bar = SliderBarHeight();
    // With s(60) at 60 and a bar of 36 the bar ends at 12 + 36 = 48, which leaves 12 less one
    // unit. A bar that fills the strip leaves no row, and the maximum keeps the result from going
    // negative.
    const int barBottom = (s(60) - bar) / 2 + bar;  // below the bottom bar's top
    return std::max(0, s(60) - barBottom - scaleUnit);
}

void LayoutCallerScreen()
{
    LockScreenLayout& l = lockLayout;
    const int W = screenWidth;
    const int H = screenHeight;
    if (lockSettings.CallerID == 2) {
        // The photo at the side, the lines at the left.
        l.callerPictureX = W - callPictures.callerPicture.width - s(5);
        l.callerPictureY = s(20);
        l.callerNameX = s(5);
        l.callerNumberX = s(5);
    } else {
        l.callerPictureY = (H - callPictures.callerPicture.height) / 2;
        l.callerPictureX = (W - callPictures.callerPicture.width) / 2;
        l.callerNameX = (W - callPictures.callerName.width) / 2;
        l.callerNumberX = (W - callPictures.callerNumber.width) / 2;
    }
    // Without a name the number moves up to s(22), the name's gap included. Unscaled, a name 30
    // high puts it at 22 + 30 + 8 = 60.
    l.callerNumberY = s(22) + callPictures.callerName.height + (callPictures.callerName.height > 0 ? s(8) : 0);
}

void ScreenSettingChanged(WPARAM wParam)
{
    // The window covers the screen as it turned before anything is drawn.
    if (wParam == SETTINGCHANGE_SCREEN_ROTATED) CoverTheScreen();
    const ScreenRotation rotation = GetDisplayRotation();
    if (logEnabled) LogPrintf(u"WM_SETTINGCHANGE (%d): Angle=%d", static_cast<int>(wParam), static_cast<int>(rotation));
    // Setting changes that do not turn the screen end here.
    if (rotation == deviceRotation) return;
    deviceRotation = rotation;
    if (lockSettings.IgnoreScreenRotation) {
        // layoutRotation stays as it was, so later layouts see no turn and keep their width and
        // height.
        mainDisplay.SetRotationCode(rotation);
        return;
    }
    mainDisplay.SetRotation(rotation);
    // Must be set before LayoutLockScreen, which finds the turn by comparing it with
    // laidOutRotation.
    layoutRotation = rotation;
    LayoutLockScreen();
    const ScreenMode mode = lockState.screenMode;
    // The alarm line and the appointments are renewed before LayoutInfoColumn, which reads the
    // heights of their pictures.
    if (lockSettings.ShowAlarm) UpdateAlarmLine();
    if (lockSettings.ShowAppointment) {
        GetAP();
        LayoutInfoColumn();
    } else if (mode != ModeIncomingCall) {
        LayoutInfoColumn();
    }
    RestartGifWallpaper();
    if (musicPanel.albumArtShown) UpdateMusicAlbum();
    else LoadWallpaper();
    if (lockState.screenMode == ModeIncomingCall) AwakeCallerID();
    // A timer of 0 ms leaves the overlay's renewal to the timer's handler, after this message is
    // done.
    if (lockState.screenMode == ModeRingerVolume || lockState.screenMode == ModeInCallVolume)
        SetTimer(program.mainWindow, VOLUME_CONTROL_TIMER, 0, nullptr);
}
