/*
 * Renders the pad's title and the dialer's call status through one helper, which picks halo or
 * plain text; the title also records its text, height change and weight so that a new layout can
 * draw it again.
 */
#include "lockscreen/core/pad_texts.h"

#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/pin_pad.h"

namespace {

// Halo text with TextShadow, so that it stays readable on any wallpaper;
// plain text on black otherwise.
void RenderPadText(GfxImage& image, LPCWSTR text, LONG height, LONG weight)
{
    if (lockSettings.TextShadow) {
        RenderShadowText(image, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow), height, weight,
                         lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0);
    } else {
        image.RenderText(mainDisplay, height, weight, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0, false,
                         0);
    }
}

}  // namespace

void RenderKeypadTitle(LPCWSTR text, int heightDelta, int weight)
{
    // The pointer is kept, not the characters, so the text must stay valid for as long as the
    // title may be rendered again.
    pinPad.titleText = text;
    pinPad.titleHeightDelta = heightDelta;
    pinPad.titleWeight = weight;
    RenderPadText(pinPadPictures.title, text, pinPad.titleHeight + heightDelta, weight);
}

void RenderDialerStatus(LPCWSTR text)
{
    RenderPadText(pinPadPictures.dialerStatus, text, pinPad.titleHeight - ScaleValue(2), FW_NORMAL);
}
