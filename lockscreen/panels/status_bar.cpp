/*
 * Keeps the operator, signal and battery readings of the status bar and paints them over the
 * screen. The update functions do the slow work when a reading changes: they query the registry,
 * load or render pictures and set brush colours, and the draw functions merely put the stored
 * results on the display. The two sides meet in statusBar and statusBarPictures. The operator's x
 * position doubles as the sign of a registered network, so UpdateOperatorName decides whether
 * DrawStatusBar shows signal bars. DrawStatusBarBack belongs before DrawStatusBar, since its
 * curtain would cover the rest.
 */
#include "lockscreen/panels/status_bar.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/screen_modes.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/charging.h"
#include "lockscreen/panels/clock.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"

#include <algorithm>

StatusBarState& statusBar = lockScreen.statusBar;
StatusBarPictures& statusBarPictures = lockScreen.statusBarPictures;

namespace {

constexpr const WCHAR* PhoneKey = u"System\\State\\Phone";
constexpr DWORD PhoneRadioOff = 0x10;  // flight mode

// Where each glyph of "system.png" lies, in base pixels: 0 the battery's
// outline, then the glyphs of statusIcons.
struct GlyphPlace {
    int x, width;
};
constexpr BYTE BatteryOutlineGlyph = 0;
// Places are in base pixels and DrawGlyph scales them, so at twice the base size glyph 1 is cut
// from x 46 with a width of 36. The order is the glyph number; a new glyph goes at the end.
constexpr GlyphPlace GlyphPlaces[] = {{0, 21},   {23, 18},  {45, 18},  {66, 18},  {89, 13},
                                      {110, 21}, {152, 17}, {170, 18}, {188, 17}, {206, 17}};
constexpr BYTE GlyphCount = sizeof GlyphPlaces / sizeof GlyphPlaces[0];

constexpr int SignalBarCount = 5;

void DrawGlyph(BYTE glyph, int x, int y, int alpha)
{
    // The numbers come from statusIcons, so one past the table draws nothing instead of reading
    // beyond it.
    if (glyph >= GlyphCount) return;
    statusBarPictures.glyphs.DrawPart(mainDisplay, x, y, ScaleValue(GlyphPlaces[glyph].width), 0,
                                      ScaleValue(GlyphPlaces[glyph].x), 0, DrawColorKey, alpha);
}

void CopyName(LPCWSTR text)
{
    wcsncpy(statusBar.operatorName, text, OperatorNameLength - 1);
    // wcsncpy writes no terminator when the text fills the count, so the last place is set to 0
    // here.
    statusBar.operatorName[OperatorNameLength - 1] = 0;
}

// A name longer than the room keeps its start and ends in "...": the room
// is smaller while a network or data glyph follows the name.
void ShortenOperatorName()
{
    // The room is judged at the time of the call; when a network or data glyph comes or goes, the
    // name changes only with the next UpdateOperatorName.
    const size_t room = statusIcons[IconData] != 0 || networkType != 0 ? 9 : 12;
    WCHAR* name = statusBar.operatorName;
    // With a room of 12, a name of 14 letters keeps 10 and gains three dots. The dots and their
    // terminator end at index 13, which any name longer than 12 already reaches, so the buffer is
    // not outgrown.
    if (wcslen(name) > room) wcscpy(name + room - 2, u"...");
}

void RenderOperatorName()
{
    statusBarPictures.operatorImage.RenderText(mainDisplay, smallTextHeight, FW_NORMAL, lockSettings.textColor,
                                               statusBar.operatorName, DT_SINGLELINE, 0, 0, 0, 0,
                                               lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
}

// The registered operator's name or, for a name that may name a file, its logo.
bool ReadOperator()
{
    WCHAR name[MAX_PATH / 2] = {};  // 260 bytes
    if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, PhoneKey, u"Current Operator Name", name, MAX_PATH / 2))) {
        // operatorX keeps the value UpdateOperatorName gave it, which marks the phone as not
        // registered.
        CopyName(lockTexts.noServiceText);
        return false;
    }
    // Makes room for the five signal bars left of the name and, by differing from scaleUnit, tells
    // DrawStatusBar that a network is registered.
    statusBar.operatorX = ScaleValue(22);
    name[OperatorNameLength - 1] = 0;
    CopyName(TrimWhitespace(name));
    WCHAR logo[MAX_PATH];
    bool truncated = false;
    FormatStringChecked(logo, MAX_PATH, &truncated, u"operator\\%s.png", statusBar.operatorName);
    // A path that was cut off could name another file, so it is not tried. The whole name is
    // needed for the logo, which is why it is shortened only after this fails.
    if (!truncated && IsOperatorLogoName(statusBar.operatorName) &&
        LoadGfxImage(statusBarPictures.operatorImage, logo) && statusBarPictures.operatorImage.HasPixels())
        return true;
    ShortenOperatorName();
    return false;
}

bool IsBacklightCountdownMode(ScreenMode mode) { return mode == ModeLock || IsPadMode(mode); }

void DrawSignalBars()
{
    const int width = ScaleValue(3);
    const int bottom = ScaleValue(12);
    const WORD shadow = mainDisplay.RgbToNative(0, 0, 0);
    mainDisplay.Select(&statusBarPictures.signalBrush);
    for (int bar = 0; bar < SignalBarCount; ++bar) {
        const int x = scaleUnit + ScaleValue(4) * bar;
        // Filled bars grow by 2 each: bar 0 runs from 10 to 12 and bar 4 from 2 to 12, in base
        // pixels. Bars at or above the level remain as stubs 1 high, so a level of 0 still shows
        // five of them.
        const int top = bar < statusBar.signalLevel ? ScaleValue(10 - 2 * bar) : ScaleValue(11);
        mainDisplay.FillRect(x, top, x + width, bottom, 29, layoutRotation);
        if (lockSettings.shadowFlag) mainDisplay.Line(x, bottom, x + width, bottom, layoutRotation, shadow, 12);
    }
}

void DrawBatteryLevel()
{
    const StatusBarState& bar = statusBar;
    // UpdateBattery stores an unknown, negative percentage as 255, which ends here with neither
    // text nor bar.
    if (bar.batteryPercent > 100) return;
    const int alpha = std::min<int>(bar.batteryAlpha, 32);
    if (lockSettings.DigitalBattery) {
        const GfxImage& text = statusBarPictures.batteryText;
        text.DrawWhole(mainDisplay, screenWidth - static_cast<int>(text.width), ScaleValue(2), DrawColorKey, alpha);
        return;
    }
    const int x = lockLayout.batteryX;
    mainDisplay.Select(&statusBarPictures.batteryBrush);
    // The + 2 rounds the width: at base size 50 % gives 52 * 7 / 50 = 7 and 100 % gives 14, while
    // 0 % gives no width.
    mainDisplay.FillRect(x, ScaleValue(5), x + (bar.batteryPercent + 2) * ScaleValue(7) / 50, ScaleValue(11), alpha,
                         layoutRotation);
}

// The sound profile, Bluetooth, Wi-Fi and headset glyphs, leftwards from the battery.
void DrawStatusIcons()
{
    int x = lockLayout.batteryX;
    for (int place = IconSoundProfile; place <= IconHeadset; ++place) {
        const BYTE glyph = statusIcons[place];
        // Glyph 0 is the battery's outline, so in statusIcons a 0 means no icon. A skipped place
        // takes no room and the icons after it close up.
        if (glyph == 0 || glyph >= GlyphCount) continue;
        x -= ScaleValue(GlyphPlaces[glyph].width + scaleUnit);
        DrawGlyph(glyph, x, 0, 29);
    }
}

}  // namespace

void SetActiveSync(WPARAM syncing) { statusBar.activeSyncState = static_cast<BYTE>(syncing); }

// Takes the percentage, negative when unknown, and the power source, where only 1 counts as
// external. It prepares the colour, the text or brush and the charging overlay for later frames;
// nothing is drawn here.
void UpdateBattery(int percent, int power)
{
    StatusBarState& bar = statusBar;
    const bool external = power == 1;
    // Only external power coming or going restarts the countdown: at 100 %
    // it is kept as 2, and a report of 1 then is no change.
    if (external != (bar.powerState != 0) && IsBacklightCountdownMode(lockState.screenMode) &&
        GetForegroundWindow() == program.mainWindow)
        SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
    bar.batteryPercent = static_cast<BYTE>(percent < 0 ? 255 : std::min(percent, 255));
    bar.powerState = external ? 1 : 0;

    int red = 230, green = 230, blue = 230;
    // Green on external power, red at 20 % or less, light grey otherwise. An unknown 255 on
    // battery comes out grey.
    if (external) red = 0, green = 230, blue = 20;
    else if (bar.batteryPercent <= 20) green = 0, blue = 0;

    if (external) {
        bar.batteryAlpha = 32;
        if (bar.batteryPercent == 100) bar.powerState = 2;
        // Starts the overlay once, as repeated reports while charging must not set its fade back
        // to 0. The images are loaded before the fill is set, because a full battery takes its
        // fill from the width of images[1].
        if (!bar.chargingOverlayOn && lockSettings.ShowBattery != 0) {
            if (lockSettings.ShowBattery == 1) LoadChargingImages();
            bar.chargingOverlayOn = 1;
            bar.chargingAlpha = 0;
            bar.chargingFillWidth = bar.batteryPercent < 100 ? 0.0 : chargingPictures.images[1].width;
        }
    } else {
        bar.batteryAlpha = 29;
        // The images stay until the overlay has faded out.
        if (lockSettings.ShowBattery == 1) bar.chargingOverlayOn = 0;
    }

    // Only the form in use is refreshed, so after a change of DigitalBattery this function has to
    // run again before the other form is right.
    if (lockSettings.DigitalBattery) {
        WCHAR text[8];
        FormatString(text, 8, u"%d%%", static_cast<int>(bar.batteryPercent));
        const LONG height = bar.batteryPercent == 100 ? ScaleValue(11) : countTextHeight;
        statusBarPictures.batteryText.RenderText(mainDisplay, height, FW_NORMAL, RGB(red, green, blue), text,
                                                 DT_SINGLELINE, 0, 0, 0, 0, lockSettings.shadowFlag != 0,
                                                 lockSettings.shadowOffset);
    } else {
        statusBarPictures.batteryBrush.SetColor(mainDisplay.RgbToNative(red, green, blue));
    }
}

void SetSignalLevel(DWORD raw)
{
    statusBar.signalLevel = SignalBars(raw);
    if (logEnabled) LogPrintf(u"Phone Signal: %d(%d)", static_cast<int>(statusBar.signalLevel), static_cast<int>(raw));
}

DWORD GetSignalStrengthRaw()
{
    DWORD raw = 0;
    // A failed read gives 0, which the caller cannot tell from a reported strength of 0.
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, PhoneKey, u"Signal Strength Raw", &raw))) return 0;
    return raw;
}

// Starts from the unregistered position and a blank name, which ReadOperator replaces when there
// is a network. In the end operatorImage holds either a loaded picture or the rendered name.
void UpdateOperatorName()
{
    StatusBarState& bar = statusBar;
    bar.operatorX = scaleUnit;
    CopyName(u" ");
    DWORD status = 0;
    // With no status to read, the radio counts as on and the operator's name is looked up.
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, PhoneKey, u"Status", &status))) status = 0;
    bool picture = false;
    if (status & PhoneRadioOff) {
        bar.radioOn = 0;
        picture =
            LoadGfxImage(statusBarPictures.operatorImage, u"flight.png") && statusBarPictures.operatorImage.HasPixels();
        if (!picture) CopyName(lockTexts.flightModeText);
    } else {
        bar.radioOn = 1;
        picture = ReadOperator();
    }
    if (!picture) RenderOperatorName();
}

void DrawStatusBarBack(int alpha)
{
    if (lockSettings.TopmostCurtain) {
        mainDisplay.Select(&statusBarPictures.curtainBrush);
        mainDisplay.FillRect(0, 0, screenWidth, statusBarHeight, alpha, layoutRotation);
    }
    // Only the outline is drawn here, at a fixed strength; DrawBatteryLevel fills it later. The
    // digital form has no outline.
    if (!lockSettings.DigitalBattery) DrawGlyph(BatteryOutlineGlyph, lockLayout.batteryX, 0, 29);
}

void DrawStatusBarCentre()
{
    // While the knob is frozen the time takes the place of the lock glyph in the middle of the
    // bar.
    if (slider.knobFrozen) {
        const GfxImage& time = clockPictures.statusTime;
        time.DrawWhole(mainDisplay, lockLayout.centreX - static_cast<int>(time.width) / 2,
                       (statusBarHeight - static_cast<int>(time.height)) / 2, DrawColorKey, 32);
        return;
    }
    statusBarPictures.glyphs.DrawPart(mainDisplay, lockLayout.lockGlyphX, 0, lockGlyphWidth, 0, lockGlyphSourceX, 0,
                                      DrawColorKey, 29);
}

void DrawStatusBar()
{
    const StatusBarState& bar = statusBar;
    const GfxImage& name = statusBarPictures.operatorImage;
    name.DrawWhole(mainDisplay, bar.operatorX, (statusBarHeight - static_cast<int>(name.height)) / 2, DrawColorKey, 32);
    const int afterName = bar.operatorX + static_cast<int>(name.width) + scaleUnit;
    const int glyphAlpha = std::min<int>(bar.networkGlyphAlpha, 32);
    const bool registered = bar.operatorX != scaleUnit;
    if (registered && networkType != 0) {
        const int width = lockLayout.networkGlyphWidth;
        // networkType counts from 1 and its glyphs lie side by side, so type 3 with a width of 20
        // is cut from x 40. It takes precedence over the data glyph, which uses the same spot
        // after the name.
        statusBarPictures.networkGlyphs.DrawPart(mainDisplay, afterName, scaleUnit, width, 0, width * (networkType - 1),
                                                 0, DrawColorKey, glyphAlpha);
    } else if (statusIcons[IconData] != 0) {
        DrawGlyph(statusIcons[IconData], afterName, 0, glyphAlpha);
    }
    if (registered) DrawSignalBars();
    DrawBatteryLevel();
    DrawStatusIcons();
}
