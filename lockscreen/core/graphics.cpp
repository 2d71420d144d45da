#include "lockscreen/core/graphics.h"

#include "foundation/credit_line.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/input.h"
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

namespace {

void RenderLockCreditLine()
{
    const CreditLineStyle style{.height = smallTextHeight,
                                .color = lockSettings.textColor,
                                .shadow = lockSettings.shadowFlag != 0,
                                .shadowOffset = lockSettings.shadowOffset};
    lockLayout.creditTailWidth = RenderCreditLine(creditLineImage, mainDisplay, style, lockSettings.CreditURL);
}

void SetBrush(GfxBrush& brush, int red, int green, int blue)
{
    brush.SetColor(mainDisplay.RgbToNative(red, green, blue));
}

}  // namespace

int LoadGfxImage(GfxImage& image, LPCWSTR name)
{
    return LoadProgramPicture(image, mainDisplay, lockScreen.programFolder, name);
}

void LoadLockGraphics()
{
    if (logEnabled) LogPrintf(u"Start loading gfx");
    RenderLockCreditLine();

    LoadGfxImage(topBarImage, u"topbar.png");
    LoadGfxImage(musicImages[MusicPressedPicture], u"ppressed.png");
    LoadGfxImage(statusGlyphs, u"system.png");
    LoadGfxImage(unreadIconsImage, u"notice.png");
    lockLayout.unreadIconWidth = unreadIconsImage.width / 9;
    LoadGfxImage(countBubbleImage, u"RedCircle.png");
    lockLayout.countBubbleWidth = countBubbleImage.width / 2;
    LoadGfxImage(appointmentMarkerImage, u"triangle.png");

    if (!lockSettings.NoSoftKey) {
        LoadGfxImage(knobImage, u"arrows.png");
        SetKnobWidth();
        LoadGfxImage(sliderBarImage, u"sliden.png");
        MakeBottomCurtain(ScaleValue(60));
    }

    SetBrush(statusCurtainBrush, 0, 0, 0);
    SetBrush(signalBrush, 230, 230, 230);
    SetBrush(pinPadBrush, 0, 50, 240);
    SetBrush(wrongPinBrush, 255, 0, 0);

    SetSignalLevel(GetSignalStrengthRaw());

    LoadClockStyle();
    // A second clock only where its folder holds a clock style.
    if (lockSettings.Clock2Path[0] != 0 && !HasClockStyle(lockSettings.Clock2Path)) lockSettings.Clock2Path[0] = 0;

    LoadGfxImage(networkGlyphs, u"conicon.png");
    lockLayout.networkGlyphWidth = networkGlyphs.width / 7;

    if (lockSettings.ShowBattery == 2) LoadChargingImages();
    if (logEnabled) LogPrintf(u"gfx loaded 0x%0X", GetTickCount());
}
