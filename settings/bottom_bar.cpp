/*
 * Paints the bar at the foot of the settings screen and supplies the rectangles that touches are
 * tested against. DrawBottomBar picks one of two states from touch.confirmMode: the four slots, or
 * a question with Yes and No. Both states take their places from the public Rect functions, so a
 * change there moves the picture and its touch area together. The offset x0 shifts the drawing
 * alone, not those rectangles.
 */
#include "settings/bottom_bar.h"

#include "foundation/screen_density.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/program.h"
#include "settings/settings_texts.h"
#include "settings/theme_workers.h"
#include "settings/touch.h"

namespace {

// The size of the bar's pictures when a theme lacks one.
constexpr int BuiltInSlotSide = 32;

const GfxImage& SlotImage(BarSlot slot)
{
    switch (slot) {
    case SlotBack: return backButtonImage;
    case SlotSave: return saveLabelImage;
    case SlotDefault: return defaultLabelImage;
    default: return exitButtonImage;
    }
}

// Shows a slot as unavailable by quartering its alpha, 255 becoming 63. This affects the look
// alone; the hit rectangles do not depend on it.
int SlotAlpha(BarSlot slot, int alpha)
{
    const SettingsScreen screen = settingsProgram.screenState;
    if (slot == SlotBack && (screen == ScreenMainMenu || themeJobs.busy != 0)) return alpha / 4;
    if ((slot == SlotSave || slot == SlotDefault) && (screen == ScreenSleepTimer || screen == ScreenTheme))
        return alpha / 4;
    return alpha;
}

// A width of 0 means the whole image. For a two-state sheet, pass the width of one state, since
// centring uses it too: a part 40 wide in a place from 0 to 100 lands at 30.
void DrawCentredOn(const GfxImage& image, const RECT& place, int x0, int alpha, LONG srcX = 0, LONG width = 0)
{
    const LONG w = width != 0 ? width : image.width;
    const LONG x = place.left + (place.right - place.left - w) / 2 + x0;
    const LONG y = place.top + (place.bottom - place.top - image.height) / 2;
    image.DrawPart(mainDisplay, x, y, w, 0, srcX, 0, DrawColorKey, alpha);
}

void DrawButtons(int x0, int alpha)
{
    bottomBarStrip.Draw(mainDisplay, x0, layout.barTop, screenWidth, 0, DrawBlend, alpha);
    for (int s = 0; s < BarSlotCount; ++s) {
        const BarSlot slot = static_cast<BarSlot>(s);
        const RECT place = BarSlotRect(slot);
        SlotImage(slot).DrawPart(mainDisplay, place.left + x0, place.top, 0, 0, 0, 0, DrawColorKey,
                                 SlotAlpha(slot, alpha));
        // The pressed mark goes on after the slot's picture, so it lies over it, and at the full
        // alpha passed in even on a dimmed slot.
        if (touch.barPressed[s]) DrawCentredOn(barPressedImage, place, x0, alpha);
    }
}

void DrawConfirmation(int x0, int alpha)
{
    const int raised = layout.barTop - ScaleValue(20);
    bottomBarStrip.Draw(mainDisplay, x0, raised, screenWidth, 0, DrawBlend, alpha);
    const int w = pictureSizes.buttonWidth;
    const RECT yes = YesButtonRect(), no = NoButtonRect();
    // The pressed state begins one buttonWidth into the sheet, so that width must match both the
    // sheet and the button rectangles.
    DrawCentredOn(dialogButtonImage, yes, x0, alpha, touch.yesPressed ? w : 0, w);
    DrawCentredOn(dialogButtonImage, no, x0, alpha, touch.noPressed ? w : 0, w);
    DrawCentredOn(yesTextImage, yes, x0, alpha);
    DrawCentredOn(noTextImage, no, x0, alpha);
    // confirmMode serves as the index here, so this function is for a mode other than ConfirmNone,
    // as DrawBottomBar ensures.
    const GfxImage& question = questionImages[touch.confirmMode];
    question.DrawPart(mainDisplay, (screenWidth - question.width) / 2 + x0,
                      raised - ScaleValue(15) - question.height / 2, 0, 0, 0, 0, DrawColorKey, alpha);
}

}  // namespace

RECT BarSlotRect(BarSlot slot)
{
    const GfxImage& image = SlotImage(slot);
    const int side = ScaleValue(BuiltInSlotSide);
    const LONG w = image.HasPixels() ? image.width : side, h = image.HasPixels() ? image.height : side;
    const int quarter = layout.quarter;
    // Centres the picture in its quarter, then shifts it left. With a quarter of 120, a picture 32
    // wide and a scale of 1, slot 1 starts at 120 + 44 - 10 = 154.
    const LONG left = slot * quarter + (quarter - w) / 2 - ScaleValue(10);
    const LONG top = layout.barTop + (ScaleValue(40) - h) / 2;
    return RECT{left, top, left + w, top + h};
}

RECT BarSlotHitRect(BarSlot slot)
{
    const RECT place = BarSlotRect(slot);
    // Sideways the area is as narrow as the picture, so a press between two slots hits neither.
    return RECT{place.left, layout.barTop, place.right, screenHeight};
}

RECT YesButtonRect()
{
    const PictureSizes& s = pictureSizes;
    return RECT{layout.yesX, layout.buttonY, layout.yesX + s.buttonWidth, layout.buttonY + s.buttonHeight};
}

RECT NoButtonRect()
{
    const PictureSizes& s = pictureSizes;
    return RECT{layout.noX, layout.buttonY, layout.noX + s.buttonWidth, layout.buttonY + s.buttonHeight};
}

// Right and bottom edges are outside, so two rectangles that touch never both claim a point.
bool IsInside(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

void DrawBottomBar(int x0, int alpha)
{
    if (touch.confirmMode != ConfirmNone) DrawConfirmation(x0, alpha);
    else DrawButtons(x0, alpha);
}
