// The desktop ("DesktopExplorerWindow" titled "Desktop", the whole screen
// behind every window, which shows the time, the date and the row of
// program icons when the phone has no other home screen) and the home
// screen ("Manila", the screen under the taskbar: a flip clock, the date
// and a tab strip of the same icons). The desktop refuses to close; the
// home screen closes on request.
#include "device/standins/shell.h"
#include "device/standins/paint.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace shell {

using namespace standin;

namespace {

// DrawIcon switches on this to pick the glyph. A new value needs a row in kIcons and a case there;
// without the case only the bare tile is drawn.
enum class App { Phone, Messages, Calendar, Settings };

// The tile colour has a second use: the messages and settings glyphs paint their dots and hub in
// it, so that these look cut through to the tile.
struct AppIcon {
    App app;
    const char16_t* label;
    COLORREF tile;
};

// The order is the order on screen from left to right. An icon and its rectangle in Tiles share
// the index, for drawing and for taps alike.
constexpr AppIcon kIcons[] = {
    {App::Phone, u"Phone", RGB(68, 170, 96)},
    {App::Messages, u"Messages", kAccent},
    {App::Calendar, u"Calendar", RGB(222, 88, 76)},
    {App::Settings, u"Settings", RGB(112, 124, 146)},
};
constexpr size_t kIconCount = std::size(kIcons);

using Tiles = std::array<RECT, kIconCount>;

// Four tiles of the size, each centred in a quarter of the width.
Tiles TilesOf(int width, int top, int size)
{
    Tiles tiles;
    // Whole pixels only: a width of 240 gives slots of 60 with centres at 30, 90, 150 and 210. A
    // width of 250 gives slots of 62 and leaves two pixels over at the right.
    int slot = width / static_cast<int>(kIconCount);
    for (size_t i = 0; i < kIconCount; ++i) {
        int centre = slot * static_cast<int>(i) + slot / 2;
        // The right edge is counted from the left one, not from the centre, so that an odd size
        // keeps its full width: 45 runs from centre - 22 to centre + 23.
        tiles[i] = RECT{centre - size / 2, top, centre - size / 2 + size, top + size};
    }
    return tiles;
}

// The icon row of each window, in client coordinates of that size.
Tiles DesktopTiles(int width, int height, int s) { return TilesOf(width, height - 26 * s - 76 * s, 46 * s); }
constexpr int kStripHeight = 66;  // the home screen's tab strip, above the soft-key bar
// DrawHome and HomeTiles both take the strip's top from here, so the icons move with the strip. At
// height 320 and scale 1 the strip starts at 228, the tiles take 235 to 271 and their labels end
// at 290, above the 26 pixels kept for the bar.
int StripTop(int height, int s) { return height - 26 * s - kStripHeight * s; }
Tiles HomeTiles(int width, int height, int s) { return TilesOf(width, StripTop(height, s) + 7 * s, 36 * s); }

// ---- icons ---------------------------------------------------------------------

// A rounded box centred at (cx, cy), its length turned by the angle.
float TurnedBoxDistance(float x, float y, float cx, float cy, float halfLength, float halfWidth, float radians,
                        float radius)
{
    float dx = x - cx, dy = y - cy;
    // Turns the point back by the angle instead of turning the box: u then runs along the box's
    // length and v across it. A rotation keeps distances, so the upright box's distance holds for
    // the turned one.
    float u = dx * std::cos(radians) + dy * std::sin(radians), v = -dx * std::sin(radians) + dy * std::cos(radians);
    return RoundBoxDistance(u, v, -halfLength, -halfWidth, halfLength, halfWidth, radius);
}

void DrawPhoneGlyph(Canvas& c, const RECT& tile, float size)
{
    // A handset from the earpiece at the top left to the mouthpiece at the
    // bottom right, bowed towards the bottom left; the pads stand in from
    // the bow towards its centre.
    constexpr float kPi = 3.14159265f;
    // The bow is part of a ring around a centre at the upper right. On a tile of 100 the centre is
    // (68, 32) and the ring reaches from radius 28 to 44.
    float cx = static_cast<float>(tile.left) + 0.68f * size, cy = static_cast<float>(tile.top) + 0.32f * size;
    float radius = 0.36f * size, half = 0.08f * size;
    // With y growing downwards, 90 degrees points straight down and 180 to the left, so the bow
    // covers the lower left quarter and 4 degrees more at both ends.
    constexpr float kFrom = 86, kTo = 184;  // degrees of the bow
    auto pad = [&](float x, float y, float degrees) {
        // The smaller radius moves the pad inwards. Its outer edge, 0.31 + 0.13 = 0.44 of the
        // size, still meets the outer edge of the bow at 0.36 + 0.08.
        float a = degrees * kPi / 180, r = radius - 0.05f * size;
        return TurnedBoxDistance(x, y, cx + r * std::cos(a), cy + r * std::sin(a), 0.1f * size, 0.13f * size,
                                 a + kPi / 2, 0.05f * size);
    };
    FillShape(c, tile, kWhite, [&](float x, float y) {
        float angle = std::atan2(y - cy, x - cx) * 180 / kPi;
        // atan2 gives -180 to 180, which would break the bow's range at the left: 184 degrees
        // arrives as -176 and becomes 184 again here.
        if (angle < 0) angle += 360;
        // Outside its angles the bow counts as very far away, which cuts its ends off straight.
        // The pads, centred at 90 and 180 degrees, cover both cuts.
        float bow = angle >= kFrom && angle <= kTo ? std::fabs(std::hypot(x - cx, y - cy) - radius) - half : 1e9f;
        return std::min(bow, std::min(pad(x, y, kFrom + 4), pad(x, y, kTo - 4)));
    });
}

void DrawMessagesGlyph(Canvas& c, const RECT& tile, float size, COLORREF tileColor)
{
    auto x0 = static_cast<float>(tile.left), y0 = static_cast<float>(tile.top);
    FillShape(c, tile, kWhite, [&](float x, float y) {
        float bubble = RoundBoxDistance(x, y, x0 + 0.2f * size, y0 + 0.24f * size, x0 + 0.8f * size, y0 + 0.66f * size,
                                        0.13f * size);
        float tail = CapsuleDistance(x, y, x0 + 0.38f * size, y0 + 0.58f * size, x0 + 0.28f * size, y0 + 0.78f * size,
                                     0.055f * size);
        // The smaller of two distances joins the shapes, so bubble and tail are filled as one
        // outline.
        return std::min(bubble, tail);
    });
    // The dots come after the white bubble, since they are painted over it and not left out of it.
    for (float u : {0.36f, 0.5f, 0.64f}) {
        FillShape(c, tile, tileColor, [&](float x, float y) {
            return CircleDistance(x, y, x0 + u * size, y0 + 0.45f * size, 0.05f * size);
        });
    }
}

void DrawCalendarGlyph(Canvas& c, const RECT& tile, float size)
{
    auto x0 = static_cast<float>(tile.left), y0 = static_cast<float>(tile.top);
    auto page = [&](float x, float y) {
        return RoundBoxDistance(x, y, x0 + 0.22f * size, y0 + 0.24f * size, x0 + 0.78f * size, y0 + 0.8f * size,
                                0.08f * size);
    };
    FillShape(c, tile, kWhite, page);
    // The larger of two distances keeps only what lies in both shapes: the page and everything
    // above 0.4 of the size. The coloured head thus has the page's round upper corners and a
    // straight lower edge.
    FillShape(c, tile, RGB(168, 52, 44),
              [&](float x, float y) { return std::max(page(x, y), y - (y0 + 0.4f * size)); });
    for (float u : {0.38f, 0.62f}) {
        FillShape(c, tile, RGB(236, 238, 242), [&](float x, float y) {
            return CapsuleDistance(x, y, x0 + u * size, y0 + 0.17f * size, x0 + u * size, y0 + 0.3f * size,
                                   0.035f * size);
        });
    }
    // Read anew at each drawing, so the icon shows the day of its last paint; nothing here
    // repaints it at midnight.
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::u16string day = WideFromUtf8(std::to_string(now.wDay));
    RECT numbers{tile.left, tile.top + static_cast<LONG>(0.4f * size), tile.right,
                 tile.top + static_cast<LONG>(0.8f * size)};
    // The height is negative as in GDI fonts, where that means the height of the characters
    // without the leading that a positive cell height includes.
    DrawLabel(c, day, numbers, -static_cast<int>(0.3f * size), FW_BOLD, RGB(40, 44, 54),
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawSettingsGlyph(Canvas& c, const RECT& tile, float size, COLORREF tileColor)
{
    float cx = static_cast<float>(tile.left) + size / 2, cy = static_cast<float>(tile.top) + size / 2;
    constexpr float kPi = 3.14159265f;
    FillShape(c, tile, kWhite, [&](float x, float y) {
        float gear = CircleDistance(x, y, cx, cy, 0.23f * size);
        for (int tooth = 0; tooth < 8; ++tooth) {
            float a = static_cast<float>(tooth) * kPi / 4;
            // A tooth starts at 0.2 of the size, inside the disc of 0.23, so no gap opens between
            // them. With its round end it reaches 0.355. The eight teeth stand 45 degrees apart.
            gear = std::min(
                gear, CapsuleDistance(x, y, cx + 0.2f * size * std::cos(a), cy + 0.2f * size * std::sin(a),
                                      cx + 0.3f * size * std::cos(a), cy + 0.3f * size * std::sin(a), 0.055f * size));
        }
        return gear;
    });
    FillShape(c, tile, tileColor, [&](float x, float y) { return CircleDistance(x, y, cx, cy, 0.1f * size); });
}

void DrawIcon(Canvas& c, const AppIcon& icon, const RECT& tile)
{
    // The width stands for both sides: the glyphs place their parts by this one size and so need a
    // square tile, as TilesOf makes them.
    auto size = static_cast<float>(tile.right - tile.left);
    FillRoundBox(c, tile, static_cast<int>(size * 0.22f), icon.tile);
    switch (icon.app) {
    case App::Phone: DrawPhoneGlyph(c, tile, size); break;
    case App::Messages: DrawMessagesGlyph(c, tile, size, icon.tile); break;
    case App::Calendar: DrawCalendarGlyph(c, tile, size); break;
    case App::Settings: DrawSettingsGlyph(c, tile, size, icon.tile); break;
    }
}

// The tiles must have been laid out for this canvas's width, because the slots for the labels are
// worked out again from it.
void DrawIconRow(Canvas& c, const Tiles& tiles, int labelHeight)
{
    int s = c.scale;
    for (size_t i = 0; i < kIconCount; ++i) {
        DrawIcon(c, kIcons[i], tiles[i]);
        int slot = c.width / static_cast<int>(kIconCount);
        // A label gets the whole slot, not just the tile's width. At width 240 and scale 1 the
        // second desktop tile spans 67 to 113 and its label 60 to 120.
        RECT label{slot * static_cast<int>(i), tiles[i].bottom + 3 * s, slot * static_cast<int>(i + 1),
                   tiles[i].bottom + 3 * s + labelHeight + 4 * s};
        DrawLabel(c, kIcons[i].label, label, labelHeight, FW_NORMAL, kDimText, DT_CENTER | DT_TOP | DT_SINGLELINE);
    }
}

// ---- time and date ---------------------------------------------------------------

struct ClockText {
    std::u16string time;    // without the AM/PM marker
    std::u16string marker;  // empty on a 24-hour clock
    std::u16string date;
};

// A field whose call fails stays empty, and the drawing code copes with empty texts. The buffer is
// shared, so it is copied only after a call that succeeded.
ClockText ClockNow()
{
    ClockText text;
    WCHAR buffer[80] = {};
    if (GetTimeFormat(LOCALE_USER_DEFAULT, TIME_NOSECONDS | TIME_NOTIMEMARKER, nullptr, nullptr, buffer, 80) > 0)
        text.time = buffer;
    WCHAR clock[4] = {};
    // LOCALE_ITIME is "0" for a 12-hour clock and "1" for a 24-hour one. Only for the first is the
    // marker fetched, by the picture "tt", which yields nothing else.
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_ITIME, clock, 4) > 0 && clock[0] == u'0' &&
        GetTimeFormat(LOCALE_USER_DEFAULT, 0, nullptr, u"tt", buffer, 80) > 0)
        text.marker = buffer;
    if (GetDateFormat(LOCALE_USER_DEFAULT, DATE_LONGDATE, nullptr, nullptr, buffer, 80) > 0) text.date = buffer;
    return text;
}

// The time large and centred with its marker small beside it, the date
// below and a short accent rule under it, all within top..bottom (a turned
// screen leaves less height: the time gets smaller).
void DrawTimeAndDate(Canvas& c, int top, int bottom)
{
    int s = c.scale;
    ClockText text = ClockNow();
    // The margin shrinks with the space, so that a low screen does not lose its height to it.
    int margin = std::min(22 * s, (bottom - top) / 8);
    top += margin;
    // 34 * s is kept for the date and the rule, which end 31 * s below the time. At scale 1, a
    // space from 26 to 218 gives 85, held to 58; one from 26 to 138 gives 37. The lower bound also
    // catches a space too small to leave anything positive.
    int big = -std::clamp((bottom - top - margin - 34 * s) * 3 / 4, 12 * s, 58 * s), small = 18 * s;
    SIZE time = MeasureLabel(c, text.time, big, FW_NORMAL);
    SIZE marker = text.marker.empty() ? SIZE{0, 0} : MeasureLabel(c, text.marker, small, FW_NORMAL);
    int gap = text.marker.empty() ? 0 : 4 * s;
    // Time, gap and marker are centred as one group, so the time alone sits left of the middle
    // when there is a marker.
    int left = (c.width - time.cx - gap - marker.cx) / 2;
    DrawLabel(c, text.time, RECT{left, top, left + time.cx, top + time.cy}, big, FW_NORMAL, kWhite,
              DT_LEFT | DT_TOP | DT_SINGLELINE);
    if (!text.marker.empty()) {
        // Lifts the marker by a fifth of the time's height, to bring it near the foot of the
        // digits: text boxes reach below the baseline. With heights of 70 and 20 it starts 36
        // below the top.
        int markerTop = top + time.cy - marker.cy - time.cy / 5;
        DrawLabel(c, text.marker, RECT{left + time.cx + gap, markerTop, c.width, markerTop + marker.cy}, small,
                  FW_NORMAL, kDimText, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    int dateTop = top + time.cy;
    DrawLabel(c, text.date, RECT{4 * s, dateTop, c.width - 4 * s, dateTop + 22 * s}, 17 * s, FW_NORMAL, kDimText,
              DT_CENTER | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
    int rule = dateTop + 28 * s;
    FillRoundBox(c, RECT{c.width / 2 - 20 * s, rule, c.width / 2 + 20 * s, rule + 3 * s}, s, kAccent);
}

// The hours and the minutes each on a dark flip card, the date below,
// a third of the way down the space above the tab strip; the cards are
// as large as the space lets them be.
void DrawFlipClock(Canvas& c, int space)
{
    int s = c.scale;
    ClockText text = ClockNow();
    // Splits at the first character that is not a digit, whatever separator the locale uses, and
    // drops that one character: "10:45" gives "10" and "45". Without a separator the second card
    // stays blank.
    size_t split = 0;
    while (split < text.time.size() && text.time[split] >= u'0' && text.time[split] <= u'9') ++split;
    std::u16string parts[2] = {text.time.substr(0, split),
                               split < text.time.size() ? text.time.substr(split + 1) : std::u16string()};
    int gap = 12 * s;
    // At width 240, scale 1 and a space of 228, the width allows cards 100 wide, so the height is
    // 110, below the 166 that the space offers. std::clamp needs its lower bound not above the
    // upper, which holds from a width of 76 * s.
    int cardHeight = std::clamp(space - 62 * s, 22 * s, std::min((c.width - 3 * gap) / 2, 100 * s) * 11 / 10);
    int card = cardHeight * 10 / 11;
    int left = (c.width - 2 * card - gap) / 2;
    // 34 * s is the date's line with the gap above it. In the same example (228 - 110 - 34) / 3
    // puts the cards at 28.
    int top = std::max(14 * s, (space - cardHeight - 34 * s) / 3);
    for (int i = 0; i < 2; ++i) {
        RECT r{left + i * (card + gap), top, left + i * (card + gap) + card, top + cardHeight};
        auto l = static_cast<float>(r.left), t = static_cast<float>(r.top), rr = static_cast<float>(r.right),
             b = static_cast<float>(r.bottom), radius = static_cast<float>(8 * s);
        int middle = r.top + cardHeight / 2;
        FillShape(c, r, RGB(16, 20, 28), [&](float x, float y) { return RoundBoxDistance(x, y, l, t, rr, b, radius); });
        // Lightens the upper half only: the card's shape is cut at the middle, which keeps its
        // round upper corners.
        FillShape(c, r, RGB(25, 30, 42), [&](float x, float y) {
            return std::max(RoundBoxDistance(x, y, l, t, rr, b, radius), y - static_cast<float>(middle));
        });
        int digits = -cardHeight * 62 / 100;
        DrawLabel(c, parts[i], r, digits, FW_BOLD, kWhite, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // Drawn after the digits, so that the hinge runs across them as on a real flip card.
        FillBox(c, RECT{r.left, middle - s, r.right, middle + s}, RGB(8, 10, 14));
        // The marker in the hours card's corner, where it clears the digits.
        if (i == 0 && !text.marker.empty()) {
            // The free width on one side of the digits must hold the marker, its inset of 6 * s
            // and 4 * s of air. At scale 1, on a card of 100 with a marker 18 wide, digits 70 wide
            // leave 15 and the marker is dropped; a digit 36 wide leaves 32 and it is drawn.
            int beside = (card - MeasureLabel(c, parts[i], digits, FW_BOLD).cx) / 2;
            if (beside >= MeasureLabel(c, text.marker, 12 * s, FW_NORMAL).cx + 10 * s)
                DrawLabel(c, text.marker, RECT{r.left + 6 * s, r.bottom - 18 * s, r.right, r.bottom - 4 * s}, 12 * s,
                          FW_NORMAL, kDimText, DT_LEFT | DT_TOP | DT_SINGLELINE);
        }
    }
    int dateTop = top + cardHeight + 10 * s;
    DrawLabel(c, text.date, RECT{4 * s, dateTop, c.width - 4 * s, dateTop + 24 * s}, 18 * s, FW_NORMAL, kWhite,
              DT_CENTER | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void DrawDesktop(Canvas& c)
{
    int s = c.scale;
    FillGradient(c, RECT{0, 0, c.width, c.height}, kDesktopTop, kDesktopBottom);
    // The tiles come first because their top is the lower limit for the time and date.
    Tiles tiles = DesktopTiles(c.width, c.height, s);
    DrawTimeAndDate(c, 26 * s, tiles[0].top);
    DrawIconRow(c, tiles, 13 * s);
}

void DrawHome(Canvas& c)
{
    int s = c.scale;
    FillGradient(c, RECT{0, 0, c.width, c.height}, kHomeTop, kHomeBottom);
    int strip = StripTop(c.height, s);
    DrawFlipClock(c, strip);
    // The strip's colour goes on to the bottom edge, past the strip's own height, so no gradient
    // shows below it. The lighter line must follow, as it lies on top of this box.
    FillBox(c, RECT{0, strip, c.width, c.height}, RGB(14, 20, 34));
    FillBox(c, RECT{0, strip, c.width, strip + s}, RGB(52, 64, 88));
    DrawIconRow(c, HomeTiles(c.width, c.height, s), 12 * s);
}

// ---- the windows -------------------------------------------------------------------

void RecordTap(const char* name, const Tiles& tiles, LPARAM lParam)
{
    // The halves of lParam are signed: through SHORT, 0xFFFF becomes -1 and not 65535.
    int x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
    for (size_t i = 0; i < kIconCount; ++i) {
        const RECT& t = tiles[i];
        // Left and top belong to the tile, right and bottom do not, as usual for a RECT. A tap on
        // a label or between tiles records nothing.
        if (x >= t.left && x < t.right && y >= t.top && y < t.bottom) {
            Record("%s icon %s pressed", name, Utf8FromWide(kIcons[i].label).c_str());
            return;
        }
    }
}

// Works the tiles out again with the function that the drawing uses, so that taps hit what is seen
// even after the window changed its size. A client rectangle starts at 0, 0, so its right and
// bottom are the width and height.
Tiles TilesOfWindow(HWND hwnd, Tiles (*tilesOf)(int, int, int))
{
    RECT client;
    GetClientRect(hwnd, &client);
    return tilesOf(client.right, client.bottom, Scale());
}

RECT DesktopPlace(const Layout& layout) { return layout.desktop; }
RECT HomePlace(const Layout& layout) { return layout.home; }

LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const char* name = "DesktopExplorerWindow";
    // Comes before the switch: a message that CommonMessage reports as handled goes no further.
    if (CommonMessage(hwnd, name, message, wParam, DesktopPlace)) return 0;
    switch (message) {
    case WM_PAINT: PaintWindow(hwnd, DrawDesktop); return 0;
    case WM_KEYDOWN: Record("%s key 0x%02X", name, static_cast<unsigned>(wParam)); return 0;
    case WM_LBUTTONUP: RecordTap(name, TilesOfWindow(hwnd, DesktopTiles), lParam); return 0;
    // Must not reach DefWindowProc, which would destroy the window.
    case WM_CLOSE:
        Record("%s close refused", name);  // the desktop stays while the phone runs
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT HomeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const char* name = "Manila";
    if (CommonMessage(hwnd, name, message, wParam, HomePlace)) return 0;
    switch (message) {
    case WM_PAINT: PaintWindow(hwnd, DrawHome); return 0;
    case WM_KEYDOWN: Record("%s key 0x%02X", name, static_cast<unsigned>(wParam)); return 0;
    case WM_LBUTTONUP: RecordTap(name, TilesOfWindow(hwnd, HomeTiles), lParam); return 0;
    case WM_CLOSE:
        Record("%s closing", name);
        // Sends WM_DESTROY before it returns, so "closing" is recorded ahead of "closed".
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        Record("%s closed", name);
        // The handle is dead from here on, so the shared record of the shell's windows must drop
        // it. No quit message is posted: the thread's message loop goes on without the home
        // screen.
        ShellWindows().home = nullptr;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool Register(HINSTANCE instance, LPCWSTR className, WNDPROC procedure)
{
    // The members left at zero include the background brush, so the system erases nothing and the
    // paint code has to cover the whole window. Both screens do so with their gradient.
    WNDCLASS wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    return RegisterClass(&wc) != 0;
}

}  // namespace

HWND CreateDesktop(HINSTANCE instance, const Layout& layout)
{
    if (!Register(instance, kDesktopClass, DesktopProc)) return nullptr;
    const RECT& r = layout.desktop;
    HWND hwnd = CreateWindowEx(0, kDesktopClass, u"Desktop", WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return nullptr;
    PlaceWindow(hwnd, r);
    // A new window starts above the others of its kind, so the desktop is sent to the bottom once
    // it exists. The flags make the call ignore the zero position and size and leave the
    // activation alone.
    SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return hwnd;
}

HWND CreateHome(HINSTANCE instance, const Layout& layout)
{
    if (!Register(instance, kHomeClass, HomeProc)) return nullptr;
    const RECT& r = layout.home;
    HWND hwnd = CreateWindowEx(0, kHomeClass, u"Home", WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               nullptr, nullptr, instance, nullptr);
    // Unlike the desktop, the home screen is not sent to the bottom, where it would end up behind
    // the desktop. A failed creation is passed on as nullptr.
    if (hwnd != nullptr) PlaceWindow(hwnd, r);
    return hwnd;
}

}  // namespace shell
