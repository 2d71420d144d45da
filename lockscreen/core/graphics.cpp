/*
 * Fills the lock screen's picture objects and derives from them sizes the layout works with: the
 * width of a strip divided by the number of its pictures gives the width of one. So a strip has to
 * be loaded before it is measured, and the curtains' source before the curtain made from it. The
 * brushes get their colours in the display's own pixel format. Two further functions serve
 * buttons: one paints a strip of plain ones, the other draws a single picture of a strip with its
 * label.
 */
#include "lockscreen/core/graphics.h"

#include "foundation/credit_line.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/time.h"

#include <algorithm>

namespace {

// The credit line in its own row below the slider bar, smaller where that
// row is not as high as the small text.
void RenderLockCreditLine()
{
    const bool shadow = lockSettings.shadowFlag != 0;
    const LONG offset = shadow ? std::max<LONG>(lockSettings.shadowOffset, 0) : 0;
    // The text gives up height to its shadow so that both fit the row: at normal density a row of
    // 12 with a shadow offset of 1 gives min(13, 11) = 11. A negative offset counts as 0 here, so
    // it cannot make the text higher than the row.
    const CreditLineStyle style{.height = std::min<LONG>(smallTextHeight, CreditRowHeight() - offset),
                                .color = lockSettings.textColor,
                                .shadow = shadow,
                                .shadowOffset = lockSettings.shadowOffset};
    // Zeroed first, so that the early return for a row without room leaves no width from an
    // earlier rendering.
    lockLayout.creditTailWidth = 0;
    if (style.height <= 0) {
        framePictures.creditLine.Reset(false);
        return;
    }
    lockLayout.creditTailWidth = RenderCreditLine(framePictures.creditLine, mainDisplay, style, lockSettings.CreditURL);
}

void SetBrush(GfxBrush& brush, int red, int green, int blue)
{
    brush.SetColor(mainDisplay.RgbToNative(red, green, blue));
}

}  // namespace

int LoadGfxImage(GfxImage& image, LPCWSTR name)
{
    return LoadProgramPicture(image, mainDisplay, program.programFolder, name);
}

void LoadLockGraphics()
{
    if (logEnabled) LogPrintf(u"Start loading gfx");

    LoadGfxImage(framePictures.topBar, u"topbar.png");
    LoadGfxImage(musicPictures.buttons[MusicPressedPicture], u"ppressed.png");
    LoadGfxImage(statusBarPictures.glyphs, u"system.png");
    LoadGfxImage(unreadRowPictures.icons, u"notice.png");
    // The strip is cut into nine equal icons: 180 pixels give 20 each, and the integer division
    // drops a remainder.
    lockLayout.unreadIconWidth = unreadRowPictures.icons.width / 9;
    LoadGfxImage(unreadRowPictures.bubble, u"RedCircle.png");
    lockLayout.countBubbleWidth = unreadRowPictures.bubble.width / 2;
    LoadGfxImage(infoColumnPictures.appointmentMarker, u"triangle.png");

    if (!lockSettings.NoSoftKey) {
        LoadGfxImage(sliderPictures.knob, u"arrows.png");
        SetKnobWidth();
        LoadGfxImage(sliderPictures.bar, u"sliden.png");
        // Works from topbar.png, so it has to come after that load.
        MakeBottomCurtain(ScaleValue(60));
    }
    RenderLockCreditLine();

    SetBrush(statusBarPictures.curtainBrush, 0, 0, 0);
    SetBrush(statusBarPictures.signalBrush, 230, 230, 230);
    SetBrush(pinPadPictures.pressedKeyBrush, 0, 50, 240);
    SetBrush(pinPadPictures.wrongPinBrush, 255, 0, 0);

    SetSignalLevel(GetSignalStrengthRaw());

    LoadClockStyle();
    // A second clock only where its folder holds a clock style.
    if (lockSettings.Clock2Path[0] != 0 && !HasClockStyle(lockSettings.Clock2Path)) lockSettings.Clock2Path[0] = 0;

    LoadGfxImage(statusBarPictures.networkGlyphs, u"conicon.png");
    lockLayout.networkGlyphWidth = statusBarPictures.networkGlyphs.width / 7;

    if (lockSettings.ShowBattery == 2) LoadChargingImages();
    if (logEnabled) LogPrintf(u"gfx loaded 0x%0X", GetTickCount());
}

void CopyPicture(GfxImage& target, const GfxImage& source)
{
    // Without pixels there is nothing to copy, and the target is reset so that it does not go on
    // showing its former picture.
    if (source.HasPixels()) target.CopyFrom(source, 0, 0, 0, 0, 0);
    else target.Reset(true);
}

void MakeBuiltInButtons(GfxImage& strip, int pictureWidth, std::initializer_list<COLORREF> colors)
{
    const int height = ScaleValue(34);
    const int count = static_cast<int>(colors.size());
    // When the strip cannot be sized, nothing is painted, as the loops below write straight into
    // its pixels.
    if (!strip.SetSize(pictureWidth * count, height)) return;
    strip.alphaBytes = 0;
    const int rimWidth = ScaleValue(1);
    const WORD rim = mainDisplay.RgbToNative(220, 220, 220);
    int picture = 0;
    for (COLORREF color : colors) {
        // A COLORREF keeps red in its lowest byte: 0x00F03200 is red 0, green 50, blue 240.
        const WORD fill = mainDisplay.RgbToNative(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < pictureWidth; ++x) {
                const bool edge =
                    x < rimWidth || y < rimWidth || x >= pictureWidth - rimWidth || y >= height - rimWidth;
                // Rows run across the whole strip, so the row step is the strip's width and not
                // one picture's. With two pictures of 40, pixel (3, 2) of the second is 2 * 80 +
                // 40 + 3 = 203.
                strip.pixels[y * strip.width + picture * pictureWidth + x] = edge ? rim : fill;
            }
        }
        ++picture;
    }
}

void DrawButton(const GfxImage& strip, int pictureWidth, int picture, const ButtonBox& box, const GfxImage* label,
                bool pressed, int alpha)
{
    auto drawLabel = [&] {
        // A null label is allowed and draws nothing. Centring halves the spare room: a label 40
        // wide in a box of 100 starts 30 from the box's left edge.
        if (label != nullptr)
            label->DrawWhole(mainDisplay, box.x + (box.width - label->width) / 2,
                             box.y + (box.height - label->height) / 2, DrawColorKey, alpha);
    };
    if (pressed) drawLabel();
    // The picture keeps its own size and starts at the box's top left corner; the box's width and
    // height only place the label.
    strip.DrawPart(mainDisplay, box.x, box.y, pictureWidth, strip.height, picture * pictureWidth, 0, DrawBlend, alpha);
    if (!pressed) drawLabel();
}
