/*
 * Shows and changes the volumes on an overlay over the current screen. StartVolumeControl chooses
 * the in-call or the ringer mode, loads that mode's pictures, lays them out and captures a
 * background; the two draw functions then paint each frame from that layout. Pen and key handlers
 * read the current volume, move it by a step and write it back, and the steps restart the timer
 * that closes the overlay. The ringer frames draw from the levels kept in volumeState, so whatever
 * sets a volume there must update that copy too, while the in-call frames ask the phone device.
 * Nothing here closes the overlay directly: CloseAtOnce just lets the timer run out immediately.
 */
#include "lockscreen/panels/volume.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/wave.h"
#include "platform/window.h"

#include <algorithm>

VolumeState& volumeState = lockScreen.volume;
VolumePictures& volumePictures = lockScreen.volumePictures;

namespace {

constexpr WCHAR RingKey[] = u"ControlPanel\\SoundCategories\\Ring";
constexpr WCHAR RingVolumeValue[] = u"InitVol";
constexpr DWORD DefaultRingLevel = 3;
// Five ring levels spread over the 15 cells of a bar: level 4 fills 12 of them.
constexpr int CellsPerRingLevel = 3;
constexpr int BackgroundBrightness = 11;
constexpr int BarAlpha = 29;
constexpr int ButtonAlpha = 30;
constexpr int PressedAlpha = 20;
// The bar's pen area reaches four cells above its top and four below its end.
constexpr int CellsAboveBar = 4;
// The 15 cells of the bar and four more, counted from the bar's top.
constexpr int CellsToBarAreaEnd = 19;
constexpr BYTE ProfileSilent = 1;
constexpr BYTE ProfileRing = 2;
constexpr BYTE ProfileVibrate = 3;
constexpr DWORD PhoneApiVersion = 0x20000;
constexpr size_t PhoneStatusBytes = 359;
constexpr UINT VibrateMs = 150;

// The bar picture's four rows.
enum BarRow { EmptyCell = 0, TopUpper = 1, TopLower = 2, FilledCell = 3 };

HWND Self() { return program.mainWindow; }

bool InCall() { return lockState.screenMode == ModeInCallVolume; }

void KeepOpen() { SetTimer(Self(), VOLUME_CONTROL_TIMER, VolumeOverlayMs, nullptr); }
// Setting the same timer again replaces the running countdown, so the overlay closes from the
// timer's handling and not inside the pen or message handler that asked for it.
void CloseAtOnce() { SetTimer(Self(), VOLUME_CONTROL_TIMER, 0, nullptr); }

// Takes a signed 64-bit value so that a step past either end can be seen before it wraps: 4369 -
// 13107 = -8738 becomes 0, and 65535 + 13107 = 78642 becomes 65535.
DWORD Clamped(long long volume) { return static_cast<DWORD>(std::clamp<long long>(volume, 0, MaxVolume)); }

// A volume moved by change and kept in 0..MaxVolume; the overlay stays
// open for its time again.
DWORD Stepped(DWORD volume, long long change, LPCWSTR logFormat)
{
    const DWORD next = Clamped(static_cast<long long>(volume) + change);
    // The countdown restarts even when the volume already stood at its end and does not move.
    KeepOpen();
    if (logEnabled) LogPrintf(logFormat, static_cast<int>(next));
    return next;
}

// Zero during a call, which centres the single bar without leaving room for the two buttons.
int ButtonHeight() { return InCall() ? 0 : static_cast<int>(volumePictures.button.height); }

// Needs the screen mode set and the bar and button pictures loaded, as every position comes from
// their sizes. The hit tests and the drawing both read these results, so they agree on where
// things are.
void LayoutVolumeOverlay()
{
    LockScreenLayout& l = lockLayout;
    const GfxImage& bar = volumePictures.bar;
    const int barWidth = static_cast<int>(bar.width);
    l.volumeCellHeight = static_cast<int>(bar.height) / 4;
    // Each ringer bar sits in its own half of the screen, the left one 10 pixels right of centre.
    // With a screen 480 wide and a bar 80 wide, systemBarX is (240 - 80) / 2 + 10 = 90 and
    // ringerBarX is 240 + 90 - 10 = 320.
    l.systemBarX = (screenWidth / 2 - barWidth) / 2 + 10;
    l.ringerBarX = screenWidth / 2 + l.systemBarX - 10;
    l.inCallBarX = (screenWidth - barWidth) / 2;
    // The centred block is four bar pictures high, or 16 cells, plus the two buttons. With a
    // screen of 640, a bar picture of 80 and buttons of 40 the top is (640 - 320 - 80) / 2 = 120,
    // and the 15 cells of 20 end at 420.
    l.volumeBarTopY = (screenHeight - 4 * static_cast<int>(bar.height) - 2 * ButtonHeight()) / 2;
    l.vibrateButtonY =
        VolumeBarCells * l.volumeCellHeight + l.volumeBarTopY + static_cast<int>(volumePictures.systemLabel.height);
    l.silentButtonY = l.vibrateButtonY + ButtonHeight();
    // The button picture holds two states side by side, so half its width is the full width of the
    // button on screen.
    l.volumeButtonHalfWidth = static_cast<int>(volumePictures.button.width) / 2;
    l.volumeButtonX = (screenWidth - l.volumeButtonHalfWidth) / 2;
}

// With TransparentVC the screen underneath, darkened; otherwise "vcbg.png"
// over black. The result is the overlay's background.
void MakeBackground()
{
    // The screen is about to show: a hidden kelvo's suspended display wakes.
    if (mainDisplay.IsSuspended()) mainDisplay.Resume();
    // The background takes the wallpaper picture's place, and DrawBackgroundAndBar puts it up
    // again in each frame.
    GfxImage& background = framePictures.wallpaper;
    if (lockSettings.TransparentVC) background.CaptureScreen(mainDisplay);
    if (!mainDisplay.BeginDraw()) return;
    if (lockSettings.TransparentVC) {
        background.PutFullScreen(mainDisplay, BackgroundBrightness);
    } else {
        mainDisplay.Clear(0);
        GfxImage picture, scaled;
        if (LoadGfxImage(picture, u"vcbg.png") && scaled.Scale(mainDisplay, picture, screenWidth, screenHeight))
            scaled.DrawWhole(mainDisplay, 0, 0, DrawCopy, 32);
    }
    mainDisplay.EndDraw();
    mainDisplay.Present();
    // Captured after the drawing is presented, so the picture already holds the darkening or the
    // scaled image and a frame needs one full-screen copy.
    background.CaptureScreen(mainDisplay);
}

// The touch box of a button, with the same left edge, width and height that DrawProfileButton
// draws.
ButtonBox ButtonAt(int y)
{
    const LockScreenLayout& l = lockLayout;
    return {l.volumeButtonX, y, l.volumeButtonHalfWidth, static_cast<int>(volumePictures.button.height)};
}

// The right and lower edges are exclusive. With a top of 120 and cells of 20 the area runs from y
// 40 to 499, so it reaches over the label and possibly the buttons below the bar.
bool OnBar(int barX, int x, int y)
{
    const LockScreenLayout& l = lockLayout;
    const int cell = l.volumeCellHeight;
    return x >= barX && x < barX + static_cast<int>(volumePictures.bar.width) &&
           y >= l.volumeBarTopY - CellsAboveBar * cell && y < l.volumeBarTopY + CellsToBarAreaEnd * cell;
}

int RowAt(int y)
{
    const LockScreenLayout& l = lockLayout;
    // A bar picture that did not load leaves a cell height of 0, which must not be divided by.
    // Rows count from 0 at the bar's top and turn negative above it: with top 120 and cells of 20,
    // y 250 is row 6 and y 40 is row -4.
    return l.volumeCellHeight > 0 ? (y - l.volumeBarTopY) / l.volumeCellHeight : 0;
}

// The level's cell band toward the pen's row: down below it, up above it.
enum class Toward { Nothing, Down, Up };
// Leaves a band of three rows around the level's top in which nothing moves, so a pen resting
// there does not make the level flicker. With top 5, rows 4 to 6 do nothing, row 7 lowers and row
// 3 raises.
Toward DragDirection(int row, int top)
{
    if (row > top + 1) return Toward::Down;
    if (row < top - 1) return Toward::Up;
    return Toward::Nothing;
}

void DrawBackgroundAndBar()
{
    framePictures.wallpaper.PutFullScreen(mainDisplay, 32);
    // The captured screen is the whole background in this case, so no status bar is drawn over it.
    if (lockSettings.TransparentVC) return;
    DrawStatusBarBack(12);
    DrawStatusBar();
    // Stands in for DrawStatusBarCentre: the small time is drawn here whatever that step would
    // have chosen.
    const GfxImage& time = clockPictures.statusTime;
    time.DrawWhole(mainDisplay, (screenWidth - static_cast<int>(time.width)) / 2, 1, DrawColorKey, 32);
}

// Centres the label on its bar; a label wider than the bar sticks out equally on both sides. The y
// is the one DrawVolumeBar returns.
void DrawLabelUnder(const GfxImage& label, int barX, int y)
{
    const int x = barX + (static_cast<int>(volumePictures.bar.width) - static_cast<int>(label.width)) / 2;
    label.DrawWhole(mainDisplay, x, y, DrawColorKey, BarAlpha);
}

void DrawProfileButton(int y, bool selected, bool pressed, const GfxImage& label)
{
    const GfxImage& button = volumePictures.button;
    const LockScreenLayout& l = lockLayout;
    const int half = l.volumeButtonHalfWidth;
    // The right half of the picture is the selected state, the left half the plain one.
    button.DrawPart(mainDisplay, l.volumeButtonX, y, half, button.height, selected ? half : 0, 0, DrawBlend,
                    ButtonAlpha);
    // A pressed button gets the plain half blended over it once more, which marks the press on
    // either state.
    if (pressed) button.DrawPart(mainDisplay, l.volumeButtonX, y, half, button.height, 0, 0, DrawBlend, PressedAlpha);
    label.DrawWhole(mainDisplay, (screenWidth - static_cast<int>(label.width)) / 2,
                    y + (static_cast<int>(button.height) - static_cast<int>(label.height)) / 2, DrawColorKey, BarAlpha);
}

// Fills info for a later SetSoundType, so that the fields besides the type go back as they were
// read. A failed query counts as sound on, which makes either toggle switch away from it.
SND_SOUNDTYPE CurrentSoundType(SNDFILEINFO& info)
{
    info = SNDFILEINFO{};
    if (FAILED(SndGetSound(SND_EVENT_ALL, &info))) info.soundType = SND_SOUNDTYPE_ON;
    return info.soundType;
}

void SetSoundType(SNDFILEINFO& info, SND_SOUNDTYPE type)
{
    info.soundType = type;
    if (logEnabled) LogPrintf(u"Change SND:%d", static_cast<int>(type));
    SndSetSound(SND_EVENT_ALL, &info, TRUE);
}

}  // namespace

// The order matters: the mode and pictures come before the layout that reads them, the levels and
// the background before the first frame, and the foreground window is noted before the lock window
// is raised over it.
void StartVolumeControl()
{
    // Over the PIN pad or the dialer the overlay does not open at all.
    if (!BeginVolumeOverlay()) return;
    if (logEnabled) LogPrintf(u"Start Volume Control");
    PostToTarnel(suite::WM_VolumeControl, 1, 0);
    if (IsCallTalking()) {
        SetScreenMode(ModeInCallVolume);
        OpenInCallPhone();
        // Without a bar picture of its own the in-call overlay uses the ringer's.
        if (!LoadGfxImage(volumePictures.bar, u"vcibar.png")) LoadGfxImage(volumePictures.bar, u"vcbar.png");
        volumePictures.button.Reset(true);
    } else {
        LoadGfxImage(volumePictures.button, u"vcbutton.png");
        SetScreenMode(ModeRingerVolume);
        LoadGfxImage(volumePictures.bar, u"vcbar.png");
    }
    LayoutVolumeOverlay();
    overlayReturn.savedForegroundWindow = GetForegroundWindow();
    VolumeState& v = volumeState;
    v.vibratePressed = v.silentPressed = v.systemBarDragged = v.ringerBarDragged = 0;
    v.shownSystemVolume = GetSystemVolume();
    v.shownRingLevel = GetRingVolume();
    // Must run while the display still shows the screen underneath; after the first frame a
    // capture would contain the overlay itself.
    MakeBackground();
    UpdateStatusTime();
    RedrawScreen(32, 32);
    EnsureScreenTimer(0);
    RaiseLockWindow(true);
    KeepOpen();
}

// Each level paints exactly 15 cells, so the returned y is the same at every level and the labels
// under the bars stay put. Level 10 gives 3 empty cells, 2 top cells and 10 filled; the two-cell
// top lies above the filled part and is cut off as the bar runs full: level 14 keeps its lower
// cell, level 15 none.
int DrawVolumeBar(int x, int level)
{
    const GfxImage& bar = volumePictures.bar;
    const int cell = lockLayout.volumeCellHeight;
    int y = lockLayout.volumeBarTopY;
    // Draws count cells of one picture row and moves y down past them, so the calls below must go
    // from top to bottom.
    auto put = [&](BarRow row, int count) {
        for (int i = 0; i < count; ++i, y += cell)
            bar.DrawPart(mainDisplay, x, y, bar.width, cell, 0, row * cell, DrawBlend, BarAlpha);
    };
    level = std::clamp(level, 0, VolumeBarCells);
    if (level == 0) {
        put(EmptyCell, VolumeBarCells);
    } else if (level <= 12) {
        put(EmptyCell, 13 - level);
        put(TopUpper, 1);
        put(TopLower, 1);
    } else if (level == 13) {
        put(TopUpper, 1);
        put(TopLower, 1);
    } else if (level == 14) {
        put(TopLower, 1);
    }
    put(FilledCell, level);
    return y;
}

void DrawRingerVolume()
{
    const LockScreenLayout& l = lockLayout;
    const VolumeState& v = volumeState;
    DrawBackgroundAndBar();
    // Whole cells only: 30000 / 4369 shows 6, and 65535 fills all 15.
    const int below = DrawVolumeBar(l.systemBarX, static_cast<int>(v.shownSystemVolume / VolumeCellStep));
    DrawVolumeBar(l.ringerBarX, static_cast<int>(v.shownRingLevel) * CellsPerRingLevel);
    DrawLabelUnder(volumePictures.systemLabel, l.systemBarX, below);
    DrawLabelUnder(volumePictures.ringtoneLabel, l.ringerBarX, below);
    // The selected button follows the profile icon's state and not the last tap, so it changes
    // once that state does.
    const BYTE profile = statusIcons[IconSoundProfile];
    DrawProfileButton(l.vibrateButtonY, profile == ProfileVibrate, v.vibratePressed, volumePictures.vibrateLabel);
    DrawProfileButton(l.silentButtonY, profile == ProfileSilent, v.silentPressed, volumePictures.silentLabel);
}

void DrawInCallVolume()
{
    DrawBackgroundAndBar();
    // Asks the phone device in every frame; a failed query draws an empty bar.
    const int below = DrawVolumeBar(lockLayout.inCallBarX, static_cast<int>(GetInCallVolume() / VolumeCellStep));
    DrawLabelUnder(volumePictures.volumeLabel, lockLayout.inCallBarX, below);
}

void VolumeKeyDown(UINT key)
{
    const bool up = key == VK_PRIOR || key == VK_UP || key == VK_F6;
    const bool down = key == VK_NEXT || key == VK_DOWN || key == VK_F7;
    const DWORD volume = InCall() ? GetInCallVolume() : GetSystemVolume();
    if (logEnabled) LogPrintf(u"Current VC:%d", static_cast<int>(volume));
    if (!up && !down) return;
    // One key press is three cells: 26214 goes to 39321, from 6 filled cells to 9.
    if (InCall()) up ? InCallVolumeUp(volume, VolumeKeyStep) : InCallVolumeDown(volume, VolumeKeyStep);
    else up ? SystemVolumeUp(volume, VolumeKeyStep) : SystemVolumeDown(volume, VolumeKeyStep);
    // Comes after the change, so the beep is heard at the new wave volume.
    MessageBeep(MB_OKCANCEL);
}

void DragRingerVolume(int x, int y)
{
    VolumeState& v = volumeState;
    const LockScreenLayout& l = lockLayout;
    // A press that began on a button stays with that button, even when the pen slides onto a bar.
    if (v.vibratePressed || v.silentPressed) return;
    if (OnBar(l.systemBarX, x, y)) {
        const DWORD volume = GetSystemVolume();
        // The row of the topmost filled cell: 26214 fills 6 cells, so top is 9. Each call moves
        // the level by at most one cell, and a longer drag gets there through repeated calls.
        const int top = VolumeBarCells - static_cast<int>(volume / VolumeCellStep);
        switch (DragDirection(RowAt(y), top)) {
        case Toward::Down: SystemVolumeDown(volume, VolumeCellStep); break;
        case Toward::Up: SystemVolumeUp(volume, VolumeCellStep); break;
        case Toward::Nothing: break;
        }
        v.systemBarDragged = 1;
    } else if (OnBar(l.ringerBarX, x, y)) {
        // The ring level does not pass through Stepped, which restarts the countdown for the other
        // volumes.
        KeepOpen();
        DWORD level = GetRingVolume();
        const int top = VolumeBarCells - static_cast<int>(level) * CellsPerRingLevel;
        switch (DragDirection(RowAt(y), top)) {
        // The level is unsigned, so 0 has to be held here instead of being lowered.
        case Toward::Down: level = level > 0 ? level - 1 : 0; break;
        case Toward::Up: level = std::min(level + 1, MaxRingLevel); break;
        case Toward::Nothing: break;
        }
        // Written even when the level has not moved, so outside the ring profile any touch of this
        // bar switches the sound on.
        SetRingVolume(level);
        // Tells VolumePenUp to play the preview when the pen lifts.
        v.ringerBarDragged = 1;
    } else {
        CloseAtOnce();
    }
}

void DragInCallVolume(int x, int y)
{
    if (!OnBar(lockLayout.inCallBarX, x, y)) {
        CloseAtOnce();
        return;
    }
    const DWORD volume = GetInCallVolume();
    const int top = VolumeBarCells - static_cast<int>(volume / VolumeCellStep);
    switch (DragDirection(RowAt(y), top)) {
    case Toward::Down: InCallVolumeDown(volume, VolumeCellStep); break;
    case Toward::Up: InCallVolumeUp(volume, VolumeCellStep); break;
    case Toward::Nothing: break;
    }
}

void VolumePenDown()
{
    const int x = penInput.penX, y = penInput.penY;
    VolumeState& v = volumeState;
    if (InCall()) {
        DragInCallVolume(x, y);
        return;
    }
    // The buttons are tested before the bars because a bar's pen area reaches four cells below it
    // and may cover them.
    if (ButtonAt(lockLayout.vibrateButtonY).Holds(x, y)) v.vibratePressed = 1;
    else if (ButtonAt(lockLayout.silentButtonY).Holds(x, y)) v.silentPressed = 1;
    if (v.vibratePressed || v.silentPressed) {
        HapticPress();
        KeepOpen();
        return;
    }
    DragRingerVolume(x, y);
}

void VolumePenUp()
{
    const int x = penInput.penX, y = penInput.penY;
    VolumeState& v = volumeState;
    // A toggle needs the pen to go down and lift on the same button; sliding off before lifting
    // cancels it.
    if (v.vibratePressed && ButtonAt(lockLayout.vibrateButtonY).Holds(x, y)) ToggleVibrate();
    if (v.silentPressed && ButtonAt(lockLayout.silentButtonY).Holds(x, y)) ToggleSilent();
    if (v.ringerBarDragged) PreviewRingVolume();
    // Cleared before the redraw, so that the new frame shows the buttons released.
    v.vibratePressed = v.silentPressed = v.systemBarDragged = v.ringerBarDragged = 0;
    RedrawScreen(32, 32);
}

DWORD GetSystemVolume()
{
    DWORD volume = 0;
    waveOutGetVolume(nullptr, &volume);
    // Equal channels give their common value, 0x66666666 reads as 0x6666, and with one channel at
    // zero the other one counts.
    return (volume >> 16) | (volume & 0xFFFF);
}

void SystemVolumeUp(DWORD volume, DWORD step) { SetSystemVolume(Stepped(volume, step, u"New VC:%d")); }

void SystemVolumeDown(DWORD volume, DWORD step)
{
    // The step is made signed before it is negated; as a DWORD it would wrap to a huge positive
    // change.
    SetSystemVolume(Stepped(volume, -static_cast<long long>(step), u"New VC:%d"));
}

void SetSystemVolume(DWORD volume)
{
    // Outside the ring profile the first step just brings the sound back and leaves both the
    // device's volume and the shown copy unchanged.
    if (statusIcons[IconSoundProfile] != ProfileRing) {
        SetSoundOn();
        return;
    }
    // The same 16-bit value goes to both channels, so volume must not exceed 0xFFFF, which Stepped
    // ensures: 0x6666 becomes 0x66666666.
    waveOutSetVolume(nullptr, volume << 16 | volume);
    volumeState.shownSystemVolume = volume;
}

DWORD GetRingVolume()
{
    DWORD level = DefaultRingLevel;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, RingKey, RingVolumeValue, &level))) return DefaultRingLevel;
    return std::min(level, MaxRingLevel);
}

void SetRingVolume(DWORD level)
{
    if (statusIcons[IconSoundProfile] != ProfileRing) {
        SetSoundOn();
        return;
    }
    // The shown copy is capped first and then stored, so the bar and the registry hold the same
    // level.
    volumeState.shownRingLevel = std::min(level, MaxRingLevel);
    RegistrySetDWORD(HKEY_CURRENT_USER, RingKey, RingVolumeValue, volumeState.shownRingLevel);
}

void SetSoundOn()
{
    SNDFILEINFO info;
    CurrentSoundType(info);
    SetSoundType(info, SND_SOUNDTYPE_ON);
}

void ToggleVibrate()
{
    SNDFILEINFO info;
    if (CurrentSoundType(info) == SND_SOUNDTYPE_VIBRATE) {
        SetSoundType(info, SND_SOUNDTYPE_ON);
        return;
    }
    // The buzz is requested just when vibration is turned on, from the ring as well as the silent
    // profile.
    PostToTarnel(suite::WM_Vibrate, VibrateMs, 0);
    SetSoundType(info, SND_SOUNDTYPE_VIBRATE);
}

void ToggleSilent()
{
    SNDFILEINFO info;
    // CurrentSoundType fills info while the arguments are evaluated, so SetSoundType already has
    // the current settings to write back. Vibrate turns to silent here, and silent turns to sound
    // on.
    SetSoundType(info, CurrentSoundType(info) == SND_SOUNDTYPE_NONE ? SND_SOUNDTYPE_ON : SND_SOUNDTYPE_NONE);
}

void PreviewRingVolume()
{
    DWORD saved = 0;
    waveOutGetVolume(nullptr, &saved);
    // Maps the ring levels onto the wave range: level 3 plays at 39321 and level 5 at 65535.
    const DWORD preview = GetRingVolume() * VolumeKeyStep;
    waveOutSetVolume(nullptr, preview << 16 | preview);
    // A beep takes the wave volume it starts with.
    MessageBeep(MB_OKCANCEL);
    // Puts back the whole saved word, so channels that differed keep their balance.
    waveOutSetVolume(nullptr, saved);
}

void OpenInCallPhone()
{
    VolumeState& v = volumeState;
    // An open phone is kept, so a second call neither leaks the handle nor picks the hook device
    // again.
    if (v.inCallPhone != 0) return;
    PHONEINITIALIZEEXPARAMS params{sizeof params, 0, 0, PHONEINITIALIZEEXOPTION_USEEVENT, nullptr, 0};
    DWORD devices = 0, version = PhoneApiVersion;
    LONG result = phoneInitializeEx(&v.phoneApp, nullptr, nullptr, u"Kelvo", &devices, &version, &params);
    if (logEnabled) LogPrintf(u"IC 1: %d", static_cast<int>(result));
    DWORD negotiated = 0;
    PHONEEXTENSIONID extension{};
    result = phoneNegotiateAPIVersion(v.phoneApp, 0, PhoneApiVersion, PhoneApiVersion, &negotiated, &extension);
    if (logEnabled) LogPrintf(u"IC 2: %d", static_cast<int>(result));
    // Owner privilege is what TAPI asks of a program that sets a phone's volume and gain.
    result = phoneOpen(v.phoneApp, 0, &v.inCallPhone, negotiated, 0, 0, PHONEPRIVILEGE_OWNER);
    if (logEnabled) LogPrintf(u"IC 3: %d", static_cast<int>(result));
    BYTE buffer[PhoneStatusBytes] = {};
    auto* status = reinterpret_cast<PHONESTATUS*>(buffer);
    // TAPI writes no more than the total size given here; the buffer is larger than the structure
    // to leave room for the variable data that can follow it.
    status->dwTotalSize = PhoneStatusBytes;
    result = phoneGetStatus(v.inCallPhone, status);
    if (logEnabled) LogPrintf(u"IC 4: %d", static_cast<int>(result));
    // The device in use is the one off hook: bit 0 set means on hook.
    auto offHook = [&](DWORD mode) { return result == 0 && (mode & ~PHONEHOOKSWITCHMODE_ONHOOK) != 0; };
    // The first device off hook wins. If the status query failed, offHook is false for both and
    // the handset is used.
    if (offHook(status->dwSpeakerHookSwitchMode)) v.inCallHookDevice = PHONEHOOKSWITCHDEV_SPEAKER;
    else if (offHook(status->dwHeadsetHookSwitchMode)) v.inCallHookDevice = PHONEHOOKSWITCHDEV_HEADSET;
    else v.inCallHookDevice = PHONEHOOKSWITCHDEV_HANDSET;
}

// The phone is closed before the application that opened it is shut down. Both handles go back to
// 0, so a second call does nothing and OpenInCallPhone can start afresh.
void CloseInCallPhone()
{
    VolumeState& v = volumeState;
    if (v.inCallPhone != 0) phoneClose(v.inCallPhone);
    v.inCallPhone = 0;
    if (v.phoneApp != 0) phoneShutdown(v.phoneApp);
    v.phoneApp = 0;
}

DWORD GetInCallVolume()
{
    const VolumeState& v = volumeState;
    DWORD gain = 0;
    const LONG result = phoneGetGain(v.inCallPhone, v.inCallHookDevice, &gain);
    if (logEnabled) LogPrintf(u"GetInCallVolume: %d(%d)", static_cast<int>(gain), static_cast<int>(result));
    return result == 0 ? std::min(gain, MaxVolume) : 0;
}

// Volume and gain get the same value, because GetInCallVolume reads the gain back as the level.
void SetInCallVolume(DWORD gain)
{
    const VolumeState& v = volumeState;
    LONG result = phoneSetVolume(v.inCallPhone, v.inCallHookDevice, gain);
    if (logEnabled) LogPrintf(u"SetInCallVolumeV: %d(%d)", static_cast<int>(gain), static_cast<int>(result));
    result = phoneSetGain(v.inCallPhone, v.inCallHookDevice, gain);
    if (logEnabled) LogPrintf(u"SetInCallVolumeG: %d(%d)", static_cast<int>(gain), static_cast<int>(result));
}

void InCallVolumeUp(DWORD volume, DWORD step) { SetInCallVolume(Stepped(volume, step, u"New InCallVC:%d")); }

void InCallVolumeDown(DWORD volume, DWORD step)
{
    SetInCallVolume(Stepped(volume, -static_cast<long long>(step), u"New InCallVC:%d"));
}

void VolumeOverlayRequested(WPARAM open)
{
    const ScreenMode mode = lockState.screenMode;
    // A request to open while either overlay shows is ignored, so it neither reloads the pictures
    // nor captures the overlay as its own background.
    if (open != 1) CloseAtOnce();
    else if (mode != ModeRingerVolume && mode != ModeInCallVolume) StartVolumeControl();
}
