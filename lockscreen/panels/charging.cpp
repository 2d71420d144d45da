#include "lockscreen/panels/charging.h"

#include "foundation/log.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"

ChargingPictures& chargingPictures = lockScreen.chargingPictures;

void LoadChargingImages()
{
    constexpr const WCHAR* names[ChargingImageCount] = {u"battery1.png", u"battery2.png", u"battery3.png",
                                                        u"batteryg.png", u"batteryc.png"};
    for (int i = 0; i < ChargingImageCount; ++i) LoadGfxImage(chargingPictures.images[i], names[i]);
}

void FreeChargingImages()
{
    for (GfxImage& image : chargingPictures.images) image.Reset(true);
}

bool IsChargingOverlayShown()
{
    NotBuiltYet(u"IsChargingOverlayShown");
    return false;
}
void DrawChargingOverlay(int /*alpha*/) { NotBuiltYet(u"DrawChargingOverlay"); }
bool IsChargingOverlayFading()
{
    NotBuiltYet(u"IsChargingOverlayFading");
    return false;
}
