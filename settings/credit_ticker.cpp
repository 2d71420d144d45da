/*
 * Renders the credit text into one image and shifts it left by a small step on each drawn frame.
 * RenderSettingsCreditLine stores the width of the address in creditTicker.tailWidth, and
 * DrawCreditTicker takes its stopping point from it, so rendering comes before drawing. The
 * position is a double because a step can be half a pixel.
 */
#include "settings/credit_ticker.h"

#include "foundation/credit_line.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/suite_options.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/program.h"
#include "settings/settings_store.h"

CreditTicker creditTicker;
GfxImage creditLineImage;

namespace {

constexpr size_t WebAddressLength = 100;

void ReadWebAddress(WCHAR (&address)[WebAddressLength])
{
    address[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    // A failed read leaves the address empty, so the line is rendered without one.
    if (!ReadOption(key, SuiteOption::CreditURL, {.textValue = address, .textCapacity = WebAddressLength}))
        address[0] = 0;
    RegCloseKey(key);
}

}  // namespace

void RenderSettingsCreditLine()
{
    WCHAR address[WebAddressLength];
    ReadWebAddress(address);
    const CreditLineStyle style{.height = ScaleValue(11),
                                .color = 0xFFFFFF,
                                .shadow = stored.shadow.dropShadow != 0,
                                .shadowOffset = stored.shadow.dropShadowOffset};
    creditTicker.tailWidth = RenderCreditLine(creditLineImage, mainDisplay, style, address);
}

void DrawCreditTicker()
{
    CreditTicker& t = creditTicker;
    // The keypad's bottom row of keys reaches the screen's foot, where the
    // line would cover the Cancel key.
    if (settingsProgram.screenState == ScreenPinKeypad) return;
    if (t.position <= -static_cast<double>(screenWidth)) return;
    const LONG x = t.position > 0 ? 0 : static_cast<LONG>(t.position);
    creditLineImage.DrawPart(mainDisplay, x, layout.creditY, 0, 0, 0, 0, DrawColorKey, 28);
    // The rest is the same countdown: at half a pixel a frame, the start value 100 takes 200
    // frames to reach 0. An image 300 wide with a tail of 100 then stops at -200, its last 100
    // pixels in view.
    if (t.position > static_cast<double>(t.tailWidth - creditLineImage.width)) t.position -= ScaleValue(1) / 2.0;
}

void ResetCreditLineImage() { creditLineImage.Reset(true); }
