/*
 * Owns the display, the theme pictures, the sizes measured from them and the shared brushes.
 * LoadSettingsGraphics fills them in one pass: pictures, then sizes, then colours, then the signal
 * level and the messages to the service. The display and the main window have to exist before it
 * runs, and ComputeLayout, which reads pictureSizes, belongs after it. ResetSettingsPictures
 * empties the pictures and sizes again.
 */
#include "settings/graphics.h"

#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "settings/about_page.h"
#include "settings/choice_lists.h"
#include "settings/credit_ticker.h"
#include "settings/list_drawing.h"
#include "settings/menu_image.h"
#include "settings/other_programs.h"
#include "settings/program.h"
#include "settings/settings_texts.h"
#include "settings/pin_setup.h"
#include "settings/sleep_timer.h"
#include "settings/theme_page.h"
#include "settings/title_bar.h"

GfxDisplay mainDisplay;

GfxImage rowArrowImage;
GfxImage topBarImage;
GfxImage switchImage;
GfxImage valueBoxImage;
GfxImage arrowPressImage;
GfxImage dialogButtonImage;
GfxImage statusGlyphImage;
GfxImage networkGlyphImage;
GfxImage chargeMarkImage;
GfxImage backButtonImage;
GfxImage exitButtonImage;
GfxImage barPressedImage;
GfxImage boxImage;
GfxImage firstBoxImage;
GfxImage lastBoxImage;
GfxImage bottomBarStrip;

PictureSizes pictureSizes;

GfxBrush highlightBrush;
GfxBrush barBrush;
GfxBrush darkBlueBrush;
GfxBrush redBrush;
GfxBrush shadeBrush;
WORD lineColor = 0;

namespace {

// The built-in sizes of a theme without the row or button pictures.
constexpr int BuiltInRowHeight = 38;
constexpr int BuiltInButtonWidth = 72;
constexpr int BuiltInButtonHeight = 30;

void SetBrush(GfxBrush& brush, int red, int green, int blue)
{
    // The colour is converted to the display's own pixel format, so brushes can be set once
    // mainDisplay is ready, not before.
    brush.SetColor(mainDisplay.RgbToNative(red, green, blue));
}

void MeasurePictures()
{
    PictureSizes& s = pictureSizes;
    // A picture 39 high gives rows of 38. One that is 1 high would give rows of 0, so it falls
    // back to the built-in height like a missing one.
    s.rowHeight = boxImage.HasPixels() && boxImage.height > 1 ? boxImage.height - 1 : ScaleValue(BuiltInRowHeight);
    // The states of a control lie side by side in one picture, so the width of a state is the
    // picture's width divided by their number: a switch picture 80 wide holds two states of 40.
    s.switchWidth = switchImage.width / 2;
    s.switchHeight = switchImage.height;
    s.valueBoxWidth = valueBoxImage.width / 2;
    s.arrowWidth = arrowPressImage.width / 2;
    s.arrowHeight = arrowPressImage.height;
    // Below a width of 3 the division by three states would give a button 0 wide, so the built-in
    // size is taken instead.
    const bool buttons = dialogButtonImage.HasPixels() && dialogButtonImage.width >= 3;
    s.buttonWidth = buttons ? dialogButtonImage.width / 3 : ScaleValue(BuiltInButtonWidth);
    s.buttonHeight = buttons ? dialogButtonImage.height : ScaleValue(BuiltInButtonHeight);
    s.networkGlyphWidth = networkGlyphImage.width / 7;
    s.chargeMarkWidth = chargeMarkImage.width / 2;
}

}  // namespace

int LoadSettingsPicture(GfxImage& image, LPCWSTR name)
{
    return LoadProgramPicture(image, mainDisplay, settingsProgram.programFolder, name);
}

void LoadSettingsGraphics()
{
    if (logEnabled) LogPrintf(u"Start loading gfx");
    LoadSettingsPicture(rowArrowImage, u"starrow.png");
    LoadSettingsPicture(topBarImage, u"sttopbar.png");
    LoadSettingsPicture(switchImage, u"stonoff.png");
    LoadSettingsPicture(valueBoxImage, u"stlrL.png");
    LoadSettingsPicture(arrowPressImage, u"stlrs.png");
    LoadSettingsPicture(dialogButtonImage, u"stbutton.png");
    LoadSettingsPicture(statusGlyphImage, u"stsystem.png");
    LoadSettingsPicture(networkGlyphImage, u"stconicon.png");
    LoadSettingsPicture(chargeMarkImage, u"stcharge.png");
    LoadSettingsPicture(backButtonImage, u"sback.png");
    LoadSettingsPicture(exitButtonImage, u"exit.png");
    LoadSettingsPicture(barPressedImage, u"ppressed.png");
    LoadSettingsPicture(boxImage, u"stbox.png");
    // Has to follow the loads above, since it reads the width and height of the loaded pictures.
    MeasurePictures();

    SetBrush(barBrush, 240, 240, 240);
    SetBrush(highlightBrush, 82, 112, 246);
    SetBrush(darkBlueBrush, 0, 50, 240);
    SetBrush(redBrush, 255, 0, 0);
    SetBrush(shadeBrush, 128, 128, 128);
    lineColor = mainDisplay.RgbToNative(170, 170, 170);

    SetSignalLevel(ReadSignalStrengthRaw());
    // The window handle travels as the message's WPARAM, so mainWindow must be set by now.
    const WPARAM window = reinterpret_cast<WPARAM>(settingsProgram.mainWindow);
    PostToTarnel(suite::WM_RequestBattery, window);
    PostToTarnel(suite::WM_RegisterClient, window);

    // Made from topBarImage, so it has to come after that picture's load.
    bottomBarStrip.Scale(mainDisplay, topBarImage, 1, ScaleValue(70));
    if (logEnabled) LogPrintf(u"gfx loaded");
}

void FillWith(GfxBrush& brush, int x1, int y1, int x2, int y2, int alpha)
{
    // The brush stays selected in mainDisplay after the fill; code that fills directly must select
    // its own.
    mainDisplay.Select(&brush);
    mainDisplay.FillRect(x1, y1, x2, y2, alpha, mainDisplay.rotation);
}

void ResetSettingsPictures()
{
    GfxImage* pictures[] = {&rowArrowImage,   &topBarImage,       &switchImage,      &valueBoxImage,
                            &arrowPressImage, &dialogButtonImage, &statusGlyphImage, &networkGlyphImage,
                            &chargeMarkImage, &backButtonImage,   &exitButtonImage,  &barPressedImage,
                            &boxImage,        &firstBoxImage,     &lastBoxImage,     &bottomBarStrip};
    for (GfxImage* image : pictures) image->Reset(true);
    // The sizes return to zero together with the pictures, so a layout needs a new load first. The
    // brushes and lineColor keep their values.
    pictureSizes = PictureSizes();
    ResetMenuImages();
    ResetTitleBarImages();
    ResetCreditLineImage();
    ResetValueTextImages();
    ResetRowTextImages();
    ResetRowNumberImages();
    sleepTextImage.Reset(true);
    UnloadKeypadImages();
    ResetThemePageImages();
    donateButtonImage.Reset(true);
    donateWordImage.Reset(true);
}
