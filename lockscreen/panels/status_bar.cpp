#include "lockscreen/panels/status_bar.h"

#include "lockscreen/core/graphics.h"
#include "platform/registry.h"

BYTE batteryAlpha = 29;
BYTE networkGlyphAlpha = 29;

void UpdateBattery(int /*percent*/, int /*power*/) {}
void SetSignalLevel(DWORD /*raw*/) {}
void UpdateOperatorName() {}
void DrawStatusBarBack(int /*alpha*/) {}
void DrawStatusBarCentre() {}
void DrawStatusBar() {}

DWORD GetSignalStrengthRaw()
{
    DWORD raw = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", &raw))) return 0;
    return raw;
}

void LoadChargingImages()
{
    constexpr const WCHAR* names[ChargingImageCount] = {u"battery1.png", u"battery2.png", u"battery3.png",
                                                        u"batteryg.png", u"batteryc.png"};
    for (int i = 0; i < ChargingImageCount; ++i) LoadGfxImage(chargingImages[i], names[i]);
}
