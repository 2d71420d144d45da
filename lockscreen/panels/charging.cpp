/*
 * Draws a large battery in the middle of a black screen and animates it. There is no timer of its
 * own here: each call of DrawChargingOverlay paints the current state and then moves the fill and
 * the fade one step on, so the speed follows the frame rate. That state lives in statusBar, the
 * positions in lockLayout. The pictures must be loaded first, since without the three outline
 * parts the overlay counts as not shown.
 */
#include "lockscreen/panels/charging.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/panels/status_bar.h"

#include <algorithm>

ChargingPictures& chargingPictures = lockScreen.chargingPictures;

namespace {

// The order is that of the file names in LoadChargingImages; both have to change together.
enum ChargingPicture { OutlineLeft, OutlineBody, OutlineRight, Fill, ChargingSign };

// The overlay needs its three outline parts; the fill and the sign are
// drawn when they are there.
bool HasBatteryOutline()
{
    const GfxImage* images = chargingPictures.images;
    return images[OutlineLeft].HasPixels() && images[OutlineBody].HasPixels() && images[OutlineRight].HasPixels();
}

// With ShowBattery 2 the overlay is wanted even on battery power.
bool OverlayWanted() { return statusBar.chargingOverlayOn || lockSettings.ShowBattery == 2; }

void DrawFill(int alpha)
{
    const StatusBarState& bar = statusBar;
    const GfxImage& fill = chargingPictures.images[Fill];
    const int bodyWidth = static_cast<int>(chargingPictures.images[OutlineBody].width);
    // The fill width grows in fractions of a pixel; only whole columns are drawn, and never more
    // than the body holds.
    const int columns = std::min(static_cast<int>(bar.chargingFillWidth), bodyWidth);
    if (columns <= 0 || bar.batteryPercent > 100) return;
    // The low-battery fill lies right of the normal one.
    const int sourceX = bar.batteryPercent > 20 ? 0 : bodyWidth;
    // The fill picture holds both fills side by side. With a body of 100 and 15 percent, 10
    // columns are read from 100 to 109, so a picture narrower than 110 is not drawn.
    if (sourceX + columns > fill.width) return;
    fill.DrawPart(mainDisplay, lockLayout.chargingX2, lockLayout.chargingY, columns, fill.height, sourceX, 0, DrawBlend,
                  alpha);
}

// Charging, the fill grows and starts over; on battery with "Always" it
// stands at the charge.
void StepFill()
{
    StatusBarState& bar = statusBar;
    const double bodyWidth = chargingPictures.images[OutlineBody].width;
    if (bar.batteryPercent > 100) {
        bar.chargingFillWidth = 0.0;
    } else if (bar.powerState != 0 || lockSettings.ShowBattery != 2) {
        // A fuller battery fills faster: at 50 percent by scaleUnit per frame, at 100 by twice
        // that. Past the charge's share of the body it starts again from 0, while a full battery
        // stays filled.
        bar.chargingFillWidth += bar.batteryPercent * scaleUnit / 50.0;
        if (bar.chargingFillWidth > bar.batteryPercent * bodyWidth / 100.0)
            bar.chargingFillWidth = bar.batteryPercent == 100 ? bodyWidth : 0.0;
    } else {
        bar.chargingFillWidth = bar.batteryPercent == 100 ? bodyWidth : bar.batteryPercent * bodyWidth / 100.0;
    }
}

void StepFade()
{
    StatusBarState& bar = statusBar;
    // Fading in takes 8 frames from 0 to 32, fading out 4. The sums are made in int, so the
    // subtraction cannot wrap round in the BYTE.
    if (OverlayWanted()) bar.chargingAlpha = static_cast<BYTE>(std::min(32, bar.chargingAlpha + 4));
    else bar.chargingAlpha = static_cast<BYTE>(std::max(0, bar.chargingAlpha - 8));
    if (!bar.chargingOverlayOn && bar.chargingAlpha == 0 && lockSettings.ShowBattery == 1) FreeChargingImages();
}

}  // namespace

void LoadChargingImages()
{
    constexpr const WCHAR* names[ChargingImageCount] = {u"battery1.png", u"battery2.png", u"battery3.png",
                                                        u"batteryg.png", u"batteryc.png"};
    for (int i = 0; i < ChargingImageCount; ++i) LoadGfxImage(chargingPictures.images[i], names[i]);
    LayoutChargingOverlay();
}

void FreeChargingImages()
{
    for (GfxImage& image : chargingPictures.images) image.Reset(true);
}

void LayoutChargingOverlay()
{
    const GfxImage* images = chargingPictures.images;
    // Without the left part there is nothing to measure, and the old positions stay.
    if (!images[OutlineLeft].HasPixels()) return;
    LockScreenLayout& l = lockLayout;
    l.chargingY = (screenHeight - images[OutlineLeft].height) / 2;
    // On a screen 480 wide, parts of 20, 200 and 10 start at 125, 145 and 345.
    l.chargingX1 =
        (screenWidth - images[OutlineLeft].width - images[OutlineBody].width - images[OutlineRight].width) / 2;
    l.chargingX2 = l.chargingX1 + images[OutlineLeft].width;
    l.chargingX3 = l.chargingX2 + images[OutlineBody].width;
}

bool IsChargingOverlayShown() { return HasBatteryOutline() && (OverlayWanted() || statusBar.chargingAlpha != 0); }

void DrawChargingOverlay(int alpha)
{
    const GfxImage* images = chargingPictures.images;
    const LockScreenLayout& l = lockLayout;
    mainDisplay.Clear(0);
    // Any alpha other than 32 replaces the overlay's own fade.
    const int a = alpha == 32 ? statusBar.chargingAlpha : alpha;
    images[OutlineLeft].DrawWhole(mainDisplay, l.chargingX1, l.chargingY, DrawBlend, a);
    images[OutlineBody].DrawWhole(mainDisplay, l.chargingX2, l.chargingY, DrawBlend, a);
    images[OutlineRight].DrawWhole(mainDisplay, l.chargingX3, l.chargingY, DrawBlend, a);
    // The sign stands left of the outline and is not part of the centring.
    if (statusBar.powerState != 0)
        images[ChargingSign].DrawWhole(mainDisplay, l.chargingX1 - images[ChargingSign].width, l.chargingY, DrawBlend,
                                       a);
    // Drawing comes before the steps, and StepFade last, because it may free the pictures used
    // above.
    DrawFill(a);
    StepFill();
    StepFade();
}

bool IsChargingOverlayFading()
{
    // The fade moves only while the overlay is drawn, so without an outline it would be reported
    // as unfinished for ever.
    if (!HasBatteryOutline()) return false;
    return OverlayWanted() ? statusBar.chargingAlpha < 32 : statusBar.chargingAlpha > 0;
}
