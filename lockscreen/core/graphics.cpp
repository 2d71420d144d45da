#include "lockscreen/core/graphics.h"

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

// The program's name and version, then the web address when one is set: in
// its own row below the slider bar, smaller where that row is not as high as
// the small text.
void RenderCreditLine()
{
    const BYTE shadow = lockSettings.shadowFlag;
    const LONG offset = shadow != 0 ? std::max<LONG>(lockSettings.shadowOffset, 0) : 0;
    const LONG height = std::min<LONG>(smallTextHeight, CreditRowHeight() - offset);
    lockLayout.creditTailWidth = 0;
    if (height <= 0) {
        framePictures.creditLine.Reset(false);
        return;
    }
    WCHAR text[MAX_PATH];
    if (lockSettings.CreditURL[0] != 0) {
        GfxImage tail;
        if (tail.RenderText(mainDisplay, height, FW_NORMAL, lockSettings.textColor, lockSettings.CreditURL,
                            DT_SINGLELINE, 0, 0, 0, 0, shadow != 0, offset))
            lockLayout.creditTailWidth = tail.width;
        FormatString(text, MAX_PATH, u"%s %s", ProgramVersion, lockSettings.CreditURL);
    } else {
        FormatString(text, MAX_PATH, u"%s", ProgramVersion);
    }
    framePictures.creditLine.RenderText(mainDisplay, height, FW_NORMAL, lockSettings.textColor, text, DT_SINGLELINE, 0,
                                        0, 0, 0, shadow != 0, offset);
}

void SetBrush(GfxBrush& brush, int red, int green, int blue)
{
    brush.SetColor(mainDisplay.RgbToNative(red, green, blue));
}

}  // namespace

int LoadGfxImage(GfxImage& image, LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    bool truncated = false;
    FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\%s", program.programFolder, name);
    if (truncated) {
        image.Reset(false);
        return 0;
    }
    return image.Load(mainDisplay, path, LoadOwnSize, 0, 0, false);
}

void LoadLockGraphics()
{
    if (logEnabled) LogPrintf(u"Start loading gfx");

    LoadGfxImage(framePictures.topBar, u"topbar.png");
    LoadGfxImage(musicPictures.buttons[MusicPressedPicture], u"ppressed.png");
    LoadGfxImage(statusBarPictures.glyphs, u"system.png");
    LoadGfxImage(unreadRowPictures.icons, u"notice.png");
    lockLayout.unreadIconWidth = unreadRowPictures.icons.width / 9;
    LoadGfxImage(unreadRowPictures.bubble, u"RedCircle.png");
    lockLayout.countBubbleWidth = unreadRowPictures.bubble.width / 2;
    LoadGfxImage(infoColumnPictures.appointmentMarker, u"triangle.png");

    if (!lockSettings.NoSoftKey) {
        LoadGfxImage(sliderPictures.knob, u"arrows.png");
        SetKnobWidth();
        LoadGfxImage(sliderPictures.bar, u"sliden.png");
        MakeBottomCurtain(ScaleValue(60));
    }
    RenderCreditLine();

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
    if (source.HasPixels()) target.CopyFrom(source, 0, 0, 0, 0, 0);
    else target.Reset(true);
}
