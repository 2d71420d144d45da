/*
 * Keeps the state behind the title bar and paints the bar from it. ReadOperator turns the phone's
 * registry values into a ready image, and SetBattery and SetSignalLevel only store numbers, so a
 * change shows at the next DrawTitleBar. The operator's position doubles as a flag: while
 * operatorX equals unit no operator name is shown, and the signal bars and the network type glyph
 * stay away. The name's length limit depends on statusIcons[4] and networkType, so ReadOperator
 * has to run again after either changes.
 */
#include "settings/title_bar.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/program.h"
#include "settings/settings_texts.h"

#include <iterator>

TitleBarState titleBar;
GfxImage operatorImage;
GfxImage titleClockImage;

namespace {

constexpr const WCHAR* PhoneStateKey = u"System\\State\\Phone";
constexpr DWORD FlightModeBit = 0x10;
constexpr COLORREF Ink = 0x050505;
constexpr COLORREF OperatorGround = 0xC8C8C8;
constexpr COLORREF BarGround = 0xF0F0F0;
constexpr int OperatorLimit = 12;
constexpr int BusyOperatorLimit = 9;
constexpr BYTE LowBattery = 21;

// A glyph of stsystem.png: source x and width, base values.
struct Glyph {
    int x;
    int width;
};
constexpr Glyph Glyphs[10] = {{0, 21},   {23, 18},  {45, 18},  {66, 18},  {89, 13},
                              {110, 21}, {152, 17}, {170, 18}, {188, 17}, {206, 17}};
constexpr int BatteryFillSourceX = 132;
constexpr int DataGlyph = 7;

void DrawGlyph(int glyph, int x, int y)
{
    statusGlyphImage.DrawPart(mainDisplay, x, y, ScaleValue(Glyphs[glyph].width), 0, ScaleValue(Glyphs[glyph].x), 0,
                              DrawColorKey, 32);
}

void Fill(const GfxBrush& brush, int x1, int y1, int x2, int y2)
{
    mainDisplay.Select(const_cast<GfxBrush*>(&brush));
    mainDisplay.FillRect(x1, y1, x2, y2, 32, mainDisplay.rotation);
}

// The result speaks for the name only: status can hold its bits although false is returned, and is
// 0 when the key does not open.
bool ReadPhoneState(DWORD& status, WCHAR (&name)[MAX_PATH])
{
    status = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PhoneStateKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    ReadRegistryFixed(key, u"Status", &status, sizeof status);
    const bool named = ReadRegistryText(key, u"Current Operator Name", name, MAX_PATH / 2) == ERROR_SUCCESS;
    RegCloseKey(key);
    return named;
}

// A path that did not fit is refused, since the cut text could name another file.
bool LoadLogo(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    bool truncated = false;
    FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\operator\\%s.png", settingsProgram.programFolder, name);
    if (truncated) return false;
    LogPrintf(u"Operator Logo: %s", path);
    return FileExists(path) && operatorImage.Load(mainDisplay, path, 0, 0, 0, false);
}

// The first limit - 2 characters stay and the dots follow: with the limit at 12, a name of 15
// characters keeps its first 10. A name exactly at the limit is left whole.
void ShortenName(WCHAR* name)
{
    const bool busy = statusIcons[4] != 0 || networkType != 0;
    const size_t limit = busy ? BusyOperatorLimit : OperatorLimit;
    if (wcslen(name) <= limit) return;
    name[limit - 2] = 0;
    StringCchCat(name, MAX_PATH, u"...");
}

// Bars are 3u wide at a pitch of 4u, so the fifth ends at 20u. A filled one grows with its index,
// from 2u high for bar 0 (10u to 12u) to 10u for bar 4 (2u to 12u); an unfilled one is a stub 1u
// high.
void DrawSignalBars()
{
    const int u = unit;
    for (int bar = 0; bar < 5; ++bar) {
        const int x = u + 4 * u * bar;
        const int top = bar < titleBar.signalLevel ? (10 - 2 * bar) * u : 11 * u;
        Fill(darkBlueBrush, x, top, x + 3 * u, 12 * u);
    }
}

// The network type wins over the data glyph. It counts from 1 while the picture's parts count from
// 0, so type 3 is cut at 2w. Without an operator the type is passed over, and the data glyph may
// still show.
void DrawNetworkGlyph()
{
    const int x = titleBar.operatorX + operatorImage.width + unit;
    if (titleBar.operatorX != unit && networkType != 0) {
        const int w = pictureSizes.networkGlyphWidth;
        networkGlyphImage.DrawPart(mainDisplay, x, unit, w, 0, w * (networkType - 1), 0, DrawColorKey, 32);
    } else if (statusIcons[4] != 0) {
        DrawGlyph(DataGlyph, x, 0);
    }
}

void DrawBattery()
{
    DrawGlyph(0, layout.glyphRowX, 0);
    const int level = titleBar.batteryPercent;
    // An unknown level ends here with the empty battery, without the charge mark too.
    if (level > 100) return;
    const int u = unit;
    // The fill is 16u wide at full charge: level 48 gives 50 * 8u / 50 = 8u, half of it. At level
    // 0 and a small unit the division gives 0, and the draw is skipped, because a width of 0 is
    // what DrawTitleBar passes for a whole picture.
    const int fill = (level + 2) * 8 * u / 50;
    // Level 20 and below take the fill from the row 8u further down in the picture.
    if (fill > 0)
        statusGlyphImage.DrawPart(mainDisplay, layout.batteryFillX, 4 * u, fill, 8 * u, ScaleValue(BatteryFillSourceX),
                                  level < LowBattery ? 8 * u : 0, DrawColorKey, 32);
    if (titleBar.powerState == 0) return;
    const int mark = pictureSizes.chargeMarkWidth;
    chargeMarkImage.DrawPart(mainDisplay, layout.batteryFillX + (16 * u - mark) / 2, 4 * u, mark, 0,
                             level >= 100 ? mark : 0, 0, DrawColorKey, 32);
}

// Runs leftward from the battery: x drops by a glyph's width plus one before the glyph is drawn,
// so an empty slot leaves no gap. Values past the table are skipped, as they would index outside
// Glyphs. Slot 4 is left to DrawNetworkGlyph.
void DrawStatusGlyphs()
{
    int x = layout.glyphRowX;
    for (int slot = 0; slot < 4; ++slot) {
        const BYTE glyph = statusIcons[slot];
        if (glyph == 0 || glyph >= std::size(Glyphs)) continue;
        x -= ScaleValue(Glyphs[glyph].width + 1);
        DrawGlyph(glyph, x, 0);
    }
}

}  // namespace

void ReadOperator()
{
    titleBar.operatorX = unit;
    StringCchCopy(titleBar.operatorText, MAX_PATH, u" ");
    operatorImage.Reset(false);
    DWORD status = 0;
    WCHAR name[MAX_PATH] = {};
    const bool named = ReadPhoneState(status, name);
    bool logo = false;
    // Flight mode is asked before the name, so a name still in the registry does not show while
    // the bit is set.
    if (status & FlightModeBit) {
        logo = LoadSettingsPicture(operatorImage, u"stflight.png") != 0;
        if (!logo) StringCchCopy(titleBar.operatorText, MAX_PATH, settingsTexts.flightMode);
    } else if (!named) {
        StringCchCopy(titleBar.operatorText, MAX_PATH, settingsTexts.noService);
    } else {
        titleBar.operatorX = ScaleValue(22);
        TrimWhitespace(name);
        StringCchCopy(titleBar.operatorText, MAX_PATH, name);
        // The name comes from the network: only one plain name may pick a file.
        logo = IsOperatorLogoName(name) && LoadLogo(name);
        // Shortened only after the logo was tried, because the logo's file carries the full name.
        if (!logo) ShortenName(titleBar.operatorText);
    }
    if (!logo)
        operatorImage.RenderText(mainDisplay, ScaleValue(13), FW_NORMAL, Ink, titleBar.operatorText, DT_SINGLELINE, 0,
                                 0, 0, OperatorGround, false, 0);
}

void SetBattery(BYTE percent, BYTE powerState)
{
    titleBar.batteryPercent = percent;
    titleBar.powerState = powerState;
}

void SetSignalLevel(DWORD raw)
{
    titleBar.signalLevel = SignalBars(raw);
    if (logEnabled) LogPrintf(u"Phone Signal: %d(%d)", titleBar.signalLevel, static_cast<int>(raw));
}

DWORD ReadSignalStrengthRaw()
{
    DWORD raw = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, PhoneStateKey, u"Signal Strength Raw", &raw))) return 0;
    return raw;
}

void RenderTitleClock(LPCWSTR time)
{
    titleClockImage.RenderText(mainDisplay, ScaleValue(13), FW_NORMAL, Ink, time, DT_SINGLELINE, 0, 0, 0, BarGround,
                               false, 0);
}

void DrawTitleBar()
{
    const int w = screenWidth, h = statusBarHeight;
    Fill(barBrush, 0, 0, w, h);
    mainDisplay.Line(0, h - 1, w, h - 1, mainDisplay.rotation, lineColor, 32);
    operatorImage.DrawPart(mainDisplay, titleBar.operatorX, (h - operatorImage.height) / 2, 0, 0, 0, 0, DrawColorKey,
                           32);
    // The bars fill the space left of S(22), which the flight-mode and no-service texts use
    // themselves by starting at unit.
    if (titleBar.operatorX != unit) DrawSignalBars();
    DrawNetworkGlyph();
    DrawStatusGlyphs();
    DrawBattery();
    titleClockImage.DrawPart(mainDisplay, (w - titleClockImage.width) / 2, (h - titleClockImage.height) / 2, 0, 0, 0, 0,
                             DrawColorKey, 32);
}

void ResetTitleBarImages()
{
    operatorImage.Reset(true);
    titleClockImage.Reset(true);
}
