// Closing an overlay of the lock screen at once (views, prompts, volume
// overlay, power-off slider) and putting the screen mode back, and removing
// the system's own notification of an item the user has just seen.
#pragma once

#include "lockscreen/core/screen_modes.h"
#include "platform/types.h"

// The modes the volume overlay and the power-off slider go back to, set as
// they open, and the other program's window an overlay opened over.
struct OverlayReturn {
    ScreenMode volumeReturnMode = ModeLock;
    ScreenMode previousScreenMode = ModeLock;  // the power-off slider's
    HWND savedForegroundWindow = nullptr;
};

extern OverlayReturn& overlayReturn;

// Whether the power-off slider slides away or goes at once.
enum class SliderExit : BYTE { Animated, AtOnce };

// The volume overlay asks before it opens: refused over the PIN pad and the
// emergency dialer (closing it would leave them for a hidden window);
// otherwise the mode it opens over is remembered.
bool BeginVolumeOverlay();

void BusySms2Normal();
void Notify2Normal();
void Msg2Normal();
void Tasks2Normal();
void MissedCalls2Normal();
void VolumeControl2Normal();
void ShutDown2Normal(SliderExit exit);
void AllToNormal();
// The system notification of the newest message of lockState.messageKind;
// false when there is none.
bool RemoveMessageNotification();
// The program an overlay opened over gets the front back, when its window
// still shows; it is forgotten either way.
void ReturnToSavedWindow();
// The wallpaper, or the album art while the music panel shows it, back in
// the background after an overlay used it.
void ReloadBackground();
// Closes the system's reminder bubble; nothing when it is not shown.
void DismissReminderBubble();
