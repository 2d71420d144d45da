// The music panel: the player's title, album picture and control, with its
// buttons, its volume bar and the music keys.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int MusicImageCount = 8;

// The control's pictures, in the order of MusicPictures::buttons.
enum MusicImage : int {
    MusicPlayPicture = 0,   // "pplay.png"
    MusicPausePicture,      // "ppause.png"
    MusicForwardPicture,    // "pforward.png"
    MusicBackwardPicture,   // "pbackward.png"
    MusicPressedPicture,    // "ppressed.png", also the pressed mark of other buttons
    MusicBarButtonPicture,  // "pbarbutton.png"
    MusicBarOnPicture,      // "pbaron.png"
    MusicBarOffPicture,     // "pbaroff.png"
};

struct MusicPanelState {
    BYTE active = 0;  // the player reports a title
    BYTE controlShown = 0;
    BYTE albumArtShown = 0;
    BYTE volumeDragging = 0;  // the volume bar or the volume keys are in use
    int volume = 0;           // 0..100, as last sent
    DWORD status = 1;         // 0 playing
    // Pressed on pen down, acted on at pen up.
    BYTE playPressed = 0;
    BYTE forwardPressed = 0;
    BYTE backwardPressed = 0;
    BYTE controlAlpha = 0;  // the control's fade, 0..32
    BYTE imagesLoaded = 0;  // the seven control pictures are loaded
    int volumeKnobX = 0;    // where the last frame drew the knob
};

struct MusicPictures {
    GfxImage buttons[MusicImageCount];
};

extern MusicPanelState& musicPanel;
extern MusicPictures& musicPictures;

bool IsMusicPanelActive();
// The player's status (0 playing) and volume, as the service relays them.
void SetMusicStatus(WPARAM status);
void SetMusicVolume(WPARAM volume);
// The player's title: while it is not empty it holds the date line and the
// control's pictures are loaded and a shown control hides the appointment
// lines; when it empties the date comes back, whether the control showed is
// kept in "LastTunaraControl" and, with TunaraControl, the lines fade in.
void UpdateMusicTitle();
// The player's album picture, fitted into a square of the screen's shorter
// side above the bottom bar with its reflection, becomes the wallpaper; no
// picture, or one that does not load, gives the wallpaper back.
void UpdateMusicAlbum();
// The seven control pictures ("ppressed.png" is the start-up's), the
// player's status and the control's x positions; loaded once until freed.
void LoadMusicImages();
void FreeMusicImages();
// Whether the control shows with the next title: as it last did, shown
// when nothing is stored, never without TunaraControl.
void LoadMusicControlState();
// A tap on the lock screen shows or hides the music control, which hides or
// gives back the appointment lines; the curtain follows in three steps.
void ToggleMusicControl();
// The player's buttons and volume bar below the top curtain, with their fade.
void DrawMusicControl(int alpha);
// The control's fade is still moving.
bool IsMusicControlFading();

// The control can be used: the panel is active and TunaraControl is on.
bool IsMusicControlUsable();
// A lock-screen press on the shown control: a button (marked, with the
// haptic press) or the volume bar; false when the pen is on neither.
bool PressMusicControl();
// A lock-screen release with the control in use: its buttons, its volume
// bar, or a tap that shows or hides it.
void MusicRelease(bool tap);
// The pen moves on the volume bar: the volume follows it.
void DragMusicVolume();
// A volume drag by pen or keys ends; false when none was in progress.
bool EndMusicVolumeDrag();
// The music keys: up and down (and the volume keys) on key-down, left,
// right and the action key on key-up.
void MusicVolumeKey(UINT code);
void MusicKey(UINT code);
