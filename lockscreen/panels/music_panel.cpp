/*
 * Reads the music player's title, status and album picture from its registry key, draws its
 * buttons and volume bar on the lock screen, and posts the user's commands to the player's window.
 * UpdateMusicTitle switches the panel on and off as the title appears or empties. A pen press only
 * sets flags in musicPanel, which MusicRelease checks and clears; the volume bar and the volume
 * keys share volumeDragging until EndMusicVolumeDrag. DrawMusicControl also moves the fade on by
 * one step each time it draws, so the fade runs at the pace of the frames.
 */
#include "lockscreen/panels/music_panel.h"

#include "foundation/helpers.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/appointments.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/panels/music_player.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/registry.h"

#include <algorithm>

MusicPanelState& musicPanel = lockScreen.musicPanel;
MusicPictures& musicPictures = lockScreen.musicPictures;

namespace {

// The steps differ on purpose of the arithmetic below: one key up and one key down from 50 give
// 56, then 52, not 50 again.
constexpr int VolumeUpStep = 6;
constexpr int VolumeDownStep = 4;
// Fades run on a scale of 0 to 32, so the control needs eight drawn frames to appear and four to
// go.
constexpr int FadeInStep = 4;
constexpr int FadeOutStep = 8;
constexpr const WCHAR* kLastControlValue = u"LastTunaraControl";

// The control's own pictures, loaded with the first title; "ppressed.png"
// belongs to the start-up's pictures.
struct ControlPicture {
    MusicImage picture;
    LPCWSTR file;
};
constexpr ControlPicture kControlPictures[] = {
    {MusicPlayPicture, u"pplay.png"},           {MusicPausePicture, u"ppause.png"},
    {MusicForwardPicture, u"pforward.png"},     {MusicBackwardPicture, u"pbackward.png"},
    {MusicBarButtonPicture, u"pbarbutton.png"}, {MusicBarOnPicture, u"pbaron.png"},
    {MusicBarOffPicture, u"pbaroff.png"},
};

// The player's Status, 0 playing; not playing when it cannot be read.
DWORD ReadPlayerStatus()
{
    DWORD status = 1;
    // The value is set back to 1 on failure, so a read that fails after touching it still counts
    // as not playing.
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"Status", &status))) status = 1;
    return status;
}

// The command goes to the player; the user is at the phone, so the
// backlight's countdown starts again.
void SendMusicCommand(suite::MusicCommand command)
{
    // The result is ignored: without a player window the command is dropped, yet the countdown
    // restarts and the pressed marks are cleared all the same.
    PostToTunara(WM_COMMAND, command, 0);
    SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
    musicPanel.playPressed = musicPanel.forwardPressed = musicPanel.backwardPressed = 0;
}

// The touch area is the picture's own size on the row the buttons share; a picture that has not
// been loaded cannot be hit.
bool OnButton(MusicImage picture, int left)
{
    const GfxImage& button = musicPictures.buttons[picture];
    return button.HasPixels() && PenInside(left, lockLayout.musicButtonsY, button.width, button.height);
}

// The play picture gives the touch area even while DrawMusicButton shows the pause picture in its
// place.
bool OnMusicPlay() { return OnButton(MusicPlayPicture, lockLayout.musicPlayX); }
bool OnMusicForward() { return OnButton(MusicForwardPicture, lockLayout.musicForwardX); }
bool OnMusicBackward() { return OnButton(MusicBackwardPicture, lockLayout.musicBackwardX); }

bool OnMusicBar()
{
    const GfxImage& bar = musicPictures.buttons[MusicBarOnPicture];
    const int knobHeight = musicPictures.buttons[MusicBarButtonPicture].height;
    // The touch area starts at the knob's top edge and takes the height of the taller picture, so
    // a knob higher than the bar can still be gripped.
    const int height = std::max<int>(bar.height, knobHeight);
    return PenInside(lockLayout.musicBarX, lockLayout.musicKnobY, bar.width, height);
}

// The appointment lines come back from under the control and fade in.
void ShowAppointmentsAgain()
{
    // Taken from the setting rather than set to 1, so lines the user has switched off stay hidden
    // when the control goes.
    infoColumn.appointmentLinesShown = lockSettings.ShowAppointment;
    infoColumn.appointmentAlpha = 0;
}

}  // namespace

bool IsMusicPanelActive() { return musicPanel.active != 0; }
void SetMusicStatus(WPARAM status) { musicPanel.status = static_cast<DWORD>(status); }
// The player's value sizes the bar: kept within 0..100.
void SetMusicVolume(WPARAM volume) { musicPanel.volume = static_cast<int>(std::min<WPARAM>(volume, 100)); }

void UpdateMusicTitle()
{
    if (logEnabled) LogPrintf(u"UpdateMusicTitle");
    MusicPanelState& m = musicPanel;
    WCHAR title[MAX_PATH] = {};
    // An unreadable title is treated like an empty one and takes the branch for music that has
    // stopped.
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"CurrentTitle", title, MAX_PATH)))
        title[0] = 0;
    if (title[0] != 0) {
        LoadMusicImages();
        m.active = 1;
        RenderDateLine(title);
        LoadMusicControlState();
        // The control takes the appointments' place.
        if (m.controlShown) infoColumn.appointmentLinesShown = 0;
    } else {
        // Read before active is cleared, because the registry write further down depends on the
        // former value.
        const bool wasActive = m.active != 0;
        FreeMusicImages();
        m.active = 0;
        UpdateDateLine();
        // Only music that stops leaves its control's state: an empty title
        // with nothing playing keeps what the last music left.
        if (wasActive) WriteRegistryByte(HKEY_CURRENT_USER, suite::kSuiteKey, kLastControlValue, m.controlShown);
        // Cleared only after the value has been written to the registry. The alpha drops to 0
        // without a fade, since the pictures to fade out with are already freed.
        m.controlShown = 0;
        m.controlAlpha = 0;
        if (lockSettings.TunaraControl) ShowAppointmentsAgain();
    }
    LayoutInfoColumn();
    EnsureScreenTimer(0);
}

void LoadMusicImages()
{
    MusicPanelState& m = musicPanel;
    // The flag is set even when a picture fails to load, so a missing file is not tried again
    // until FreeMusicImages clears it.
    if (m.imagesLoaded) return;
    for (const ControlPicture& c : kControlPictures) LoadGfxImage(musicPictures.buttons[c.picture], c.file);
    m.status = ReadPlayerStatus();
    LayoutMusicButtons(screenWidth);
    m.imagesLoaded = 1;
}

void FreeMusicImages()
{
    // Walking the table leaves the pressed mark loaded, because it is not listed there and other
    // buttons use it too.
    for (const ControlPicture& c : kControlPictures) musicPictures.buttons[c.picture].Reset(true);
    musicPanel.imagesLoaded = 0;
}

void LoadMusicControlState()
{
    BYTE last = 1;
    ReadRegistryByte(HKEY_CURRENT_USER, suite::kSuiteKey, kLastControlValue, &last);
    musicPanel.controlShown = lockSettings.TunaraControl && last == 1 ? 1 : 0;
    if (logEnabled)
        LogPrintf(u"ShowWMPControl %d(%d)", static_cast<int>(musicPanel.controlShown), static_cast<int>(last));
}

namespace {

// The album picture fitted into a side x side square standing on the bottom
// bar, its reflection below, on black: captured as the wallpaper. A
// picture that does not load, or would decode beyond the screen-picture
// limit at the scale that covers the square, leaves false.
bool ShowAlbumArt(LPCWSTR path)
{
    // This is the wallpaper's own image, emptied before the album picture is tried. After a false
    // return there is no wallpaper left, so the caller has to load it again.
    GfxImage& art = framePictures.wallpaper;
    art.Reset(false);
    wallpaper.gifFrameCount = 0;
    const int side = std::min(screenWidth, screenHeight);
    if (GfxLoadScreenPicture(art, mainDisplay, path, LoadFit, side, side) != 1 || !art.HasPixels()) return false;
    GfxImage reflection;
    // Made while art still holds the bare picture; further down the same image is overwritten with
    // the composed screen.
    reflection.Reflect(art, 0);
    // On a screen 480 wide, a picture 300 wide starts at x 90. With the bottom bar at 700, a
    // picture 480 high starts at y 220; one higher than the bar's position starts at 0.
    const int x = (screenWidth - static_cast<int>(art.width)) / 2;
    const int top = std::max(0, lockLayout.bottomBarY - static_cast<int>(art.height));
    mainDisplay.BeginDraw();
    mainDisplay.Clear(0);
    art.DrawWhole(mainDisplay, x, top, DrawCopy, 32);
    reflection.DrawWhole(mainDisplay, x, top + static_cast<int>(art.height), DrawBlend, 32);
    // Has to follow both drawings and precede EndDraw: art now takes the composed screen, so later
    // frames need not draw picture and reflection separately.
    art.Load(mainDisplay, nullptr, 0, 0, 0, false);
    mainDisplay.EndDraw();
    return art.HasPixels();
}

}  // namespace

void UpdateMusicAlbum()
{
    if (logEnabled) LogPrintf(u"UpdateMusicAlbum");
    WCHAR path[MAX_PATH] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"CurrentAlbum", path, MAX_PATH)))
        path[0] = 0;
    if (path[0] != 0 && ShowAlbumArt(path)) {
        musicPanel.albumArtShown = 1;
    } else {
        // Needed when the picture fails to load as well as when there is none, because
        // ShowAlbumArt has emptied the wallpaper by then.
        LoadWallpaper();
        musicPanel.albumArtShown = 0;
    }
    EnsureScreenTimer(0);
}

void ToggleMusicControl()
{
    MusicPanelState& m = musicPanel;
    if (m.controlShown) {
        // Only the flag changes here; controlAlpha keeps its value, and DrawMusicControl goes on
        // drawing until it has counted down to 0.
        m.controlShown = 0;
        ShowAppointmentsAgain();
    } else {
        // Read afresh so that the first frame already picks the right one of the play and pause
        // pictures.
        m.status = ReadPlayerStatus();
        m.controlShown = 1;
        infoColumn.appointmentLinesShown = 0;
    }
    infoColumn.missedLineAlpha = 0;
    LayoutInfoColumnInSteps();
    EnsureScreenTimer(0);
    SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
}

namespace {

// A button at the control's row, with the pressed mark centred on it.
void DrawMusicButton(MusicImage picture, int x, bool pressed, int alpha)
{
    const GfxImage& button = musicPictures.buttons[picture];
    const int y = lockLayout.musicButtonsY;
    button.DrawWhole(mainDisplay, x, y, DrawBlend, alpha);
    if (!pressed) return;
    const GfxImage& mark = musicPictures.buttons[MusicPressedPicture];
    // A mark larger than the button reaches out evenly on both sides: a button 48 wide with a mark
    // 64 wide puts the mark at x - 8.
    mark.DrawWhole(mainDisplay, x + (static_cast<int>(button.width) - static_cast<int>(mark.width)) / 2,
                   y + (static_cast<int>(button.height) - static_cast<int>(mark.height)) / 2, DrawBlend, alpha);
}

void DrawVolumeBar(int alpha)
{
    MusicPanelState& m = musicPanel;
    const LockScreenLayout& l = lockLayout;
    const GfxImage& off = musicPictures.buttons[MusicBarOffPicture];
    const GfxImage& on = musicPictures.buttons[MusicBarOnPicture];
    const GfxImage& knob = musicPictures.buttons[MusicBarButtonPicture];
    // With volume 50 and a bar 120 wide, 60 pixels are filled. The clamp keeps the part drawn
    // within the picture.
    const int filled = std::clamp(m.volume, 0, 100) * static_cast<int>(on.width) / 100;
    // The caps of 20 and 30 keep the bar fainter than the knob at full strength; early in a fade,
    // at alpha 16 for instance, all three are drawn alike.
    off.DrawWhole(mainDisplay, l.musicBarX, l.musicBarY, DrawColorKey, std::min(alpha, 20));
    if (filled > 0)
        on.DrawPart(mainDisplay, l.musicBarX, l.musicBarY, filled, on.height, 0, 0, DrawColorKey, std::min(alpha, 30));
    // The knob is centred on the end of the filled part: bar at 100, 60 filled and a knob 20 wide
    // give 150. At volume 0 half the knob lies left of the bar.
    m.volumeKnobX = l.musicBarX + filled - static_cast<int>(knob.width) / 2;
    knob.DrawWhole(mainDisplay, m.volumeKnobX, l.musicKnobY, DrawColorKey, alpha);
}

}  // namespace

void DrawMusicControl(int alpha)
{
    MusicPanelState& m = musicPanel;
    // A control just hidden is still drawn while its alpha runs down; only hidden and fully faded
    // ends the work here.
    if (!m.controlShown && m.controlAlpha == 0) return;
    const int a = std::min<int>(alpha, m.controlAlpha);
    if (lockSettings.TopCurtain) {
        // The curtain goes on under the control's row.
        const int band = static_cast<int>(musicPictures.buttons[MusicPressedPicture].height);
        const int y = lockFrame.topCurtainY + static_cast<int>(framePictures.topCurtain.height);
        if (band > 0 && framePictures.topBar.HasPixels())
            framePictures.topBar.Draw(mainDisplay, 0, y, screenWidth, band, DrawBlend,
                                      std::min<int>(lockSettings.CurtainAlpha, a));
    }
    DrawMusicButton(MusicBackwardPicture, lockLayout.musicBackwardX, m.backwardPressed, a);
    DrawMusicButton(m.status == 0 ? MusicPausePicture : MusicPlayPicture, lockLayout.musicPlayX, m.playPressed, a);
    DrawMusicButton(MusicForwardPicture, lockLayout.musicForwardX, m.forwardPressed, a);
    DrawVolumeBar(a);
    // Stepped after drawing, so the first frame of a shown control uses alpha 0. The sums are made
    // in int before the cast: 4 - 8 becomes 0 instead of wrapping round in a BYTE.
    m.controlAlpha = static_cast<BYTE>(m.controlShown ? std::min(32, m.controlAlpha + FadeInStep)
                                                      : std::max(0, m.controlAlpha - FadeOutStep));
}

bool IsMusicControlFading()
{
    const MusicPanelState& m = musicPanel;
    // Uses the same end values as the stepping in DrawMusicControl, so it turns false exactly when
    // another frame would change nothing.
    return m.active && (m.controlShown ? m.controlAlpha < 32 : m.controlAlpha > 0);
}

bool IsMusicControlUsable() { return musicPanel.active && lockSettings.TunaraControl; }

bool PressMusicControl()
{
    if (!IsMusicControlUsable() || !musicPanel.controlShown) return false;
    // At most one flag is chosen, in the order play, forward, backward, so overlapping touch areas
    // cannot mark two buttons.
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
    // The press alone does not change the volume; that happens in DragMusicVolume once the pen
    // moves.
    musicPanel.volumeDragging = 1;
    return true;
}

void MusicRelease(bool tap)
{
    MusicPanelState& m = musicPanel;
    // Copied before they are cleared, because the marks must go even when the pen has slid off the
    // button. Such a release sends nothing, and it does not toggle the control either.
    const bool play = m.playPressed, forward = m.forwardPressed, backward = m.backwardPressed;
    m.playPressed = m.forwardPressed = m.backwardPressed = 0;
    if (play || forward || backward) {
        if (play && OnMusicPlay()) SendMusicCommand(suite::MusicPlayPause);
        if (forward && OnMusicForward()) SendMusicCommand(suite::MusicNext);
        if (backward && OnMusicBackward()) SendMusicCommand(suite::MusicPrevious);
        return;
    }
    // The drag is ended first whatever tap says, so a release that was no tap still closes it.
    if (EndMusicVolumeDrag() || !tap) return;
    // Just below the top curtain lies the shown control's own band.
    const int bandTop = ScaleValue(16) + lockLayout.topCurtainHeight;
    const int bandHeight = musicPictures.buttons[MusicPressedPicture].height;
    // A tap that falls between the buttons of the shown control is ignored rather than hiding it.
    if (m.controlShown && penInput.penY >= bandTop && penInput.penY < bandTop + bandHeight) return;
    ToggleMusicControl();
}

void DragMusicVolume()
{
    const GfxImage& bar = musicPictures.buttons[MusicBarOnPicture];
    // A pen more than one bar height above the knob's row is left out of account, and the width
    // test guards the division below.
    if (penInput.penY < lockLayout.musicKnobY - bar.height || bar.width <= 0) return;
    // A pen beyond either end counts as that end. On a bar 200 wide, 50 pixels in gives volume 25.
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
    // From 98 a key up gives 100, and from 3 a key down gives 0.
    volume = std::clamp(volume, 0, 100);
    musicPanel.volume = volume;
    PostToTunara(WM_COMMAND, suite::MusicSetVolume, volume);
    // Marks the key as a drag in progress, so that EndMusicVolumeDrag sends the closing command
    // for keys too.
    musicPanel.volumeDragging = 1;
}

// Sends whatever state the panel is in, and ignores other keys.
void MusicKey(UINT code)
{
    if (code == VK_LEFT) SendMusicCommand(suite::MusicPrevious);
    else if (code == VK_RIGHT) SendMusicCommand(suite::MusicNext);
    else if (code == VK_RETURN) SendMusicCommand(suite::MusicPlayPause);
}
