// The ringer and in-call volume overlays: over the screen they open on, the
// system (wave) volume and ringer bars with the vibrate and silent buttons,
// or during a call one bar for the phone device's gain of the hook device
// in use. Keys, drags and taps change the volumes and keep the overlay open
// for three seconds more; its time-out, a tap outside the bars or the
// Windows key closes it.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/phone.h"
#include "platform/types.h"

// One step of the keys; a drag moves one cell (65535 / 15).
inline constexpr DWORD VolumeKeyStep = 13107;
inline constexpr DWORD VolumeCellStep = 4369;
inline constexpr DWORD MaxVolume = 0xFFFF;
inline constexpr UINT VolumeOverlayMs = 3000;
inline constexpr int VolumeBarCells = 15;
inline constexpr DWORD MaxRingLevel = 5;

struct VolumeState {
    HPHONEAPP phoneApp = 0;
    HPHONE inCallPhone = 0;  // 0: closed
    DWORD inCallHookDevice = PHONEHOOKSWITCHDEV_HANDSET;
    BYTE vibratePressed = 0;
    BYTE silentPressed = 0;
    BYTE systemBarDragged = 0;
    BYTE ringerBarDragged = 0;
    // The levels the ringer overlay shows, read as it opens and kept by its
    // own changes: a frame asks the device nothing.
    DWORD shownSystemVolume = 0;
    DWORD shownRingLevel = 0;
};

struct VolumePictures {
    GfxImage bar;     // "vcbar.png" or "vcibar.png"
    GfxImage button;  // "vcbutton.png", two button states side by side
    GfxImage vibrateLabel;
    GfxImage silentLabel;
    GfxImage systemLabel;
    GfxImage ringtoneLabel;
    GfxImage volumeLabel;
};

extern VolumeState& volumeState;
extern VolumePictures& volumePictures;

// Opens the ringer overlay, or the in-call one while a call talks; refused
// over the PIN pad and the emergency dialer.
void StartVolumeControl();
// The volume keys raise or lower the overlay's volume by VolumeKeyStep.
void VolumeKeyDown(UINT key);
// The pen on a bar moves its level a cell toward the pen; elsewhere the
// overlay closes.
void DragRingerVolume(int x, int y);
void DragInCallVolume(int x, int y);
// Draws the 15 cells of a bar at level 0..15 from the bar's top; the y
// below it.
int DrawVolumeBar(int x, int level);

// The volumes. The wave volume word holds the left channel high and the
// right low: read as the two or-ed, written to both.
DWORD GetSystemVolume();
void SystemVolumeUp(DWORD volume, DWORD step);
void SystemVolumeDown(DWORD volume, DWORD step);
// Outside the ring profile these only switch the sound on.
void SetSystemVolume(DWORD volume);
// The ringer's "InitVol", 0..5 (a stored value past an end counts as that end).
DWORD GetRingVolume();
void SetRingVolume(DWORD level);
void SetSoundOn();
void ToggleVibrate();
void ToggleSilent();
// A beep at the ringer's level, the wave volume put back after it.
void PreviewRingVolume();

// The phone device during a call: opened on the hook device that is off
// hook (the speaker, else the headset, else the handset).
void OpenInCallPhone();
// Lets go of the phone device and the phone application.
void CloseInCallPhone();
DWORD GetInCallVolume();
void SetInCallVolume(DWORD gain);
void InCallVolumeUp(DWORD volume, DWORD step);
void InCallVolumeDown(DWORD volume, DWORD step);
// The pen on the overlay's bars and buttons.
void VolumePenDown();
void VolumePenUp();
// The frames of the two overlays.
void DrawRingerVolume();
void DrawInCallVolume();
// WM_VolumeControl: 1 opens the overlay unless it shows; anything else
// closes it at once.
void VolumeOverlayRequested(WPARAM open);
