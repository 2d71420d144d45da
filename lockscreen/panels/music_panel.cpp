#include "lockscreen/panels/music_panel.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/panels/music_player.h"
#include "platform/input.h"
#include "platform/message.h"

#include <algorithm>

MusicPanelState& musicPanel = lockScreen.musicPanel;
MusicPictures& musicPictures = lockScreen.musicPictures;

namespace {

constexpr int VolumeUpStep = 6;
constexpr int VolumeDownStep = 4;

void SendMusicCommand(suite::MusicCommand command) { PostToTunara(WM_COMMAND, command, 0); }

bool OnButton(MusicImage picture, int left)
{
    const GfxImage& button = musicPictures.buttons[picture];
    return button.HasPixels() && PenInside(left, lockLayout.musicButtonsY, button.width, button.height);
}

bool OnMusicPlay() { return OnButton(MusicPlayPicture, lockLayout.musicPlayX); }
bool OnMusicForward() { return OnButton(MusicForwardPicture, lockLayout.musicForwardX); }
bool OnMusicBackward() { return OnButton(MusicBackwardPicture, lockLayout.musicBackwardX); }

bool OnMusicBar()
{
    const GfxImage& bar = musicPictures.buttons[MusicBarOnPicture];
    const int knobHeight = musicPictures.buttons[MusicBarButtonPicture].height;
    const int height = std::max<int>(bar.height, knobHeight);
    return PenInside(lockLayout.musicBarX, lockLayout.musicKnobY, bar.width, height);
}

}  // namespace

bool IsMusicPanelActive() { return musicPanel.active != 0; }
void SetMusicStatus(WPARAM status) { musicPanel.status = static_cast<DWORD>(status); }
void SetMusicVolume(WPARAM volume) { musicPanel.volume = static_cast<int>(volume); }

void UpdateMusicTitle() { NotBuiltYet(u"UpdateMusicTitle"); }
void UpdateMusicAlbum() { NotBuiltYet(u"UpdateMusicAlbum"); }
void ToggleMusicControl() { NotBuiltYet(u"ToggleMusicControl"); }
void DrawMusicControl(int /*alpha*/) { NotBuiltYet(u"DrawMusicControl"); }
bool IsMusicControlFading()
{
    NotBuiltYet(u"IsMusicControlFading");
    return false;
}

bool IsMusicControlUsable() { return musicPanel.active && lockSettings.TunaraControl; }

bool PressMusicControl()
{
    if (!IsMusicControlUsable() || !musicPanel.controlShown) return false;
    BYTE* pressed = OnMusicPlay()       ? &musicPanel.playPressed
                    : OnMusicForward()  ? &musicPanel.forwardPressed
                    : OnMusicBackward() ? &musicPanel.backwardPressed
                                        : nullptr;
    if (pressed != nullptr) {
        *pressed = 1;
        HapticPress();
        return true;
    }
    if (!OnMusicBar()) return false;
    musicPanel.volumeDragging = 1;
    return true;
}

void MusicRelease(bool tap)
{
    MusicPanelState& m = musicPanel;
    const bool play = m.playPressed, forward = m.forwardPressed, backward = m.backwardPressed;
    m.playPressed = m.forwardPressed = m.backwardPressed = 0;
    if (play || forward || backward) {
        if (play && OnMusicPlay()) SendMusicCommand(suite::MusicPlayPause);
        if (forward && OnMusicForward()) SendMusicCommand(suite::MusicNext);
        if (backward && OnMusicBackward()) SendMusicCommand(suite::MusicPrevious);
        return;
    }
    if (EndMusicVolumeDrag() || !tap) return;
    // Just below the top curtain lies the shown control's own band.
    const int bandTop = ScaleValue(16) + lockLayout.topCurtainHeight;
    const int bandHeight = musicPictures.buttons[MusicPressedPicture].height;
    if (m.controlShown && penInput.penY >= bandTop && penInput.penY < bandTop + bandHeight) return;
    ToggleMusicControl();
}

void DragMusicVolume()
{
    const GfxImage& bar = musicPictures.buttons[MusicBarOnPicture];
    if (penInput.penY < lockLayout.musicKnobY - bar.height || bar.width <= 0) return;
    const int offset = std::clamp<int>(penInput.penX - lockLayout.musicBarX, 0, bar.width);
    musicPanel.volume = offset * 100 / bar.width;
    PostToTunara(WM_COMMAND, suite::MusicSetVolume, musicPanel.volume);
}

bool EndMusicVolumeDrag()
{
    if (!musicPanel.volumeDragging) return false;
    musicPanel.volumeDragging = 0;
    SendMusicCommand(suite::MusicVolumeDone);
    return true;
}

void MusicVolumeKey(UINT code)
{
    int volume = musicPanel.volume;
    if (code == VK_UP || code == VK_TVOLUMEUP) volume += VolumeUpStep;
    else if (code == VK_DOWN || code == VK_TVOLUMEDOWN) volume -= VolumeDownStep;
    else return;
    volume = std::clamp(volume, 0, 100);
    musicPanel.volume = volume;
    PostToTunara(WM_COMMAND, suite::MusicSetVolume, volume);
    musicPanel.volumeDragging = 1;
}

void MusicKey(UINT code)
{
    if (code == VK_LEFT) SendMusicCommand(suite::MusicPrevious);
    else if (code == VK_RIGHT) SendMusicCommand(suite::MusicNext);
    else if (code == VK_RETURN) SendMusicCommand(suite::MusicPlayPause);
}
