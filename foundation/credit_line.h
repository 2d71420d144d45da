// The credit line that the lock screen and the settings program scroll
// along their bottom edge: the suite's name and version, then the web
// address of the suite value "CreditURL" when one is set.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

// The name and the version, as the credit lines and the logs show them.
inline constexpr const WCHAR* kSuiteVersion = u"Kelvo 1.0";

struct CreditLineStyle {
    LONG height = 0;
    COLORREF color = 0;
    COLORREF background = 0;
    bool shadow = false;
    LONG shadowOffset = 0;
};

// Renders the line into image; returns the width of the web address alone
// (0 without one), the part of the line that stays in view at its end.
LONG RenderCreditLine(GfxImage& image, const GfxDisplay& display, const CreditLineStyle& style, LPCWSTR webAddress);
