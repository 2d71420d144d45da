// The lock screen's display surface, pictures and brushes, built empty
// before the program starts and filled by the code that shows them, and the
// loading of the fixed pictures of the gfx folder at start-up. A picture
// that is missing stays empty (0 x 0): whoever draws or measures it then
// draws nothing and counts 0.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"

inline constexpr int AppointmentLineCount = 6;
inline constexpr int ClockGlyphCount = 15;
inline constexpr int MusicImageCount = 8;
inline constexpr int ChargingImageCount = 5;
inline constexpr int SliderTextFrames = 30;  // the text and its 29 shine frames

// The music control's pictures, in the order of musicImages.
enum MusicImage : int {
    MusicPlayPicture = 0,   // "pplay.png"
    MusicPausePicture,      // "ppause.png"
    MusicForwardPicture,    // "pforward.png"
    MusicBackwardPicture,   // "pbackward.png"
    MusicPressedPicture,    // "ppressed.png"
    MusicBarButtonPicture,  // "pbarbutton.png"
    MusicBarOnPicture,      // "pbaron.png"
    MusicBarOffPicture,     // "pbaroff.png"
};

extern GfxDisplay mainDisplay;

extern GfxImage wallpaperImage;      // wallpaper, album art or a darkened snapshot
extern GfxImage knobImage;           // "arrows.png", two knob states side by side
extern GfxImage topCurtainImage;     // "topbar.png" scaled to the information column
extern GfxImage bottomCurtainImage;  // the curtain behind the slider
extern GfxImage sliderBarImage;      // "sliden.png"
extern GfxImage callTopPanelImage;   // behind the caller lines
extern GfxImage appointmentSubjectImages[AppointmentLineCount];
extern GfxImage appointmentTimeImages[AppointmentLineCount];
extern GfxImage glyphImages[ClockGlyphCount];  // clock glyphs, borrowed by the PIN pad and the call lines
extern GfxImage statusGlyphs;                  // "system.png"
extern GfxImage dateLineImage;
extern GfxImage operatorImage;  // operator name or logo
extern GfxImage creditLineImage;
extern GfxImage statusTimeImage;
extern GfxImage unreadIconsImage;      // "notice.png", nine icons side by side
extern GfxImage unreadCountImages[9];  // "%d" per unread slot
extern GfxImage countBubbleImage;      // "RedCircle.png"
extern GfxImage topBarImage;           // "topbar.png"
extern GfxImage buttonImage;           // "buttons.png", "buttonL.png" or "ptbutton.png"
extern GfxImage callerPicture;         // contact picture or placeholder
extern GfxImage callerNameImage;
extern GfxImage callerNumberImage;
extern GfxImage alarmLineImage;
extern GfxImage missedCallNameImage;   // the caller of the last missed call
extern GfxImage missedCallLineImage;   // its copy in the information column
extern GfxImage missedCallLabelImage;  // the "Missed Call" label before it
extern GfxImage lastCallNameImage;     // the caller of the last call
extern GfxImage lastCallLabelImage;
extern GfxImage lastCallDurationImage;
extern GfxImage weatherIconImage;
extern GfxImage weatherTextImage;
extern GfxImage clockScratchImage;  // clock hands, "vcbg.png", weather backgrounds
extern GfxImage musicImages[MusicImageCount];
extern GfxImage chargingImages[ChargingImageCount];  // "battery1.png" .. "batteryc.png"
extern GfxImage sliderTextShadow;                    // grey slider text
extern GfxImage answerTextImage;                     // the caller slider's answer text (the answer word two-sided)
extern GfxImage ignoreTextImage;                     // the two-sided caller slider's ignore word
extern GfxImage volumeBarImage;                      // "vcbar.png" or "vcibar.png"
extern GfxImage volumeButtonImage;                   // "vcbutton.png", two button states side by side
extern GfxImage vibrateLabelImage;
extern GfxImage silentLabelImage;
extern GfxImage systemLabelImage;
extern GfxImage ringtoneLabelImage;
extern GfxImage volumeLabelImage;
extern GfxImage endLabelImage;
extern GfxImage powerOffButtonImage;  // "buttonG.png"
extern GfxImage powerOffCancelImage;
extern GfxImage batteryTextImage;  // "%d%%"
extern GfxImage networkGlyphs;     // "conicon.png", seven glyphs
extern GfxImage panelImage;        // "ptbox.png" grown to fit, or a call button
extern GfxImage pinBoxImage;       // "pwbox.png"
extern GfxImage pinKeyImage;       // "pwkey.png"
extern GfxImage padCurtainImage;   // "topbar.png" scaled to the pad's title area
extern GfxImage ownerLineImage;
extern GfxImage busySmsSendImage;
extern GfxImage busySmsCancelImage;
extern GfxImage appointmentMarkerImage;  // "triangle.png"
extern GfxImage sliderTextImages[SliderTextFrames];

extern GfxBrush statusCurtainBrush;
extern GfxBrush signalBrush;
extern GfxBrush pinPadBrush;
extern GfxBrush wrongPinBrush;
extern GfxBrush batteryBrush;  // the colour follows the charge

// "<program folder>\gfx\<name>" into image (empty when the file is missing);
// the result of the load.
int LoadGfxImage(GfxImage& image, LPCWSTR name);
void LoadLockGraphics();
