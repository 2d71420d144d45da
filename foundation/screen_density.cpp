// Density shift, screen capabilities, the rotation query and the remapping of
// keys and points between the device's and the layout's rotation.
#include "foundation/screen_density.h"
#include "foundation/log.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/input.h"

BYTE scaleShift = 0;
ScreenRotation deviceRotation = ScreenRotation0;
ScreenRotation layoutRotation = ScreenRotation0;
int screenWidth = 0;
int screenHeight = 0;

BYTE ScaleShiftForDpi(int dpi) { return dpi >= 192 ? 1 : 0; }

int ScaleValue(int value) { return value << scaleShift; }

int GetScreenDpi()
{
    static const int dpi = GetScreenDeviceCaps(LOGPIXELSX);
    return dpi;
}

int GetScreenDeviceCaps(int index)
{
    HDC screen = GetDC(nullptr);
    if (!screen) return -1;
    const int value = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return value;
}

ScreenRotation GfxQueryRotation()
{
    DEVMODE mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr);
    switch (mode.dmDisplayOrientation) {
    case DMDO_90: return ScreenRotation90;
    case DMDO_180: return ScreenRotation180;
    case DMDO_270: return ScreenRotation270;
    default: return ScreenRotation0;
    }
}

ScreenRotation GetDisplayRotation()
{
    const ScreenRotation rotation = GfxQueryRotation();
    if (logEnabled) LogPrintf(u"Angle=%d", static_cast<int>(rotation));
    return rotation;
}

int QuarterTurns(ScreenRotation rotation)
{
    switch (rotation) {
    case ScreenRotation90: return 1;
    case ScreenRotation180: return 2;
    case ScreenRotation270: return 3;
    default: return 0;
    }
}

namespace {
// Quarter turns from the device's rotation to the layout's, 0 to 3.
int TurnsToLayout() { return (QuarterTurns(layoutRotation) - QuarterTurns(deviceRotation) + 4) % 4; }
}  // namespace

void RemapArrowKey(UINT& virtualKey)
{
    // The virtual-key numbers run Left, Up, Right, Down: a quarter turn is one
    // step along them.
    if (virtualKey < VK_LEFT || virtualKey > VK_DOWN) return;
    virtualKey = VK_LEFT + (virtualKey - VK_LEFT + static_cast<UINT>(TurnsToLayout())) % 4;
}

void RemapPoint(int& x, int& y)
{
    const int px = x, py = y;
    switch (TurnsToLayout()) {
    case 1:
        x = screenWidth - py;
        y = px;
        break;
    case 2:
        x = screenWidth - px;
        y = screenHeight - py;
        break;
    case 3:
        x = py;
        y = screenHeight - px;
        break;
    default: break;
    }
}
