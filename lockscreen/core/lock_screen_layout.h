// Where the lock screen's elements are, in layout pixels: computed from the
// screen size, the loaded images and a few scaled base distances, and read
// by the drawing and input code.
#pragma once

#include "foundation/gfx_display.h"
#include "platform/types.h"

struct LockScreenLayout {
    ScreenRotation laidOutRotation = ScreenRotation0;  // the rotation the width and height belong to

    // Widths of one element of a picture strip.
    int knobWidth = 0;          // one knob state of "arrows.png"
    int unreadIconWidth = 0;    // one icon of "notice.png"
    int countBubbleWidth = 0;   // half of "RedCircle.png"
    int networkGlyphWidth = 0;  // one glyph of "conicon.png"

    // The frame and the bottom bar.
    int centreX = 0;
    int bottomBarY = 0;
    int creditY = 0;
    int creditTailWidth = 0;  // the web address at the credit line's end
    int batteryX = 0;
    int lockGlyphX = 0;
    int statusRightX = 0;

    // The unread row, drawn leftwards from its right end.
    int iconRowY = 0;
    int iconRowBottom = 0;
    int iconRowRight = 0;

    // The slider.
    int sliderY = 0;
    int sliderBarX = 0;
    int knobX = 0;
    int knobY = 0;
    int knobStartX = 0;
    int knobEndX = 0;
    int knobMidX = 0;  // the two-sided caller slider's rest
    int sliderTextX = 0;
    int sliderTextY = 0;
    int answerTextX = 0;
    int ignoreTextX = 0;
    int callerSliderTextY = 0;

    // The clock, the date and the information column below them.
    int clockX = 0;
    int clockHeight = 0;
    int clockBackgroundX = 0;
    int amPmX = 0;
    int hourHandX = 0;
    int minuteHandX = 0;
    int dateX = 0;
    int dateLineY = 0;
    int alarmLineY = 0;
    int appointmentColumnY = 0;
    int callLineX = 0;
    int callLineY = 0;
    int topCurtainHeight = 0;

    // The music control.
    int musicPlayX = 0;
    int musicForwardX = 0;
    int musicBackwardX = 0;
    int musicBarX = 0;
    int musicButtonsY = 0;
    int musicBarY = 0;
    int musicKnobY = 0;

    // Weather.
    int weatherIconY = 0;
    int weatherTextY = 0;

    // The charging overlay's row of three pictures.
    int chargingY = 0;
    int chargingX1 = 0;
    int chargingX2 = 0;
    int chargingX3 = 0;

    // The volume overlays.
    int systemBarX = 0;
    int ringerBarX = 0;
    int inCallBarX = 0;
    int volumeBarTopY = 0;
    int volumeCellHeight = 0;
    int volumeButtonX = 0;
    int volumeButtonHalfWidth = 0;
    int vibrateButtonY = 0;
    int silentButtonY = 0;

    // The call screens.
    int callerPictureX = 0;
    int callerPictureY = 0;
    int callerNameX = 0;
    int callerNumberX = 0;
    int callerNumberY = 0;

    // The PIN pad, the owner line and the popup panel with its icon.
    int keypadY = 0;
    int ownerX = 0;
    int ownerY = 0;
    int panelX = 0;
    int panelY = 0;
    int viewIconX = 0;
    int viewIconY = 0;
};

extern LockScreenLayout& lockLayout;
