/*
 * Renders the version text, with the web address appended when there is one, into the caller's
 * image, and measures the address by rendering it alone first.
 */
#include "foundation/credit_line.h"

#include "platform/format.h"
#include "platform/gdi.h"

LONG RenderCreditLine(GfxImage& image, const GfxDisplay& display, const CreditLineStyle& style, LPCWSTR webAddress)
{
    LONG tailWidth = 0;
    WCHAR text[MAX_PATH];
    if (webAddress != nullptr && webAddress[0] != 0) {
        // This throwaway image uses the same style as the full line, so its width fits there; a
        // failed render leaves the result 0.
        GfxImage tail;
        if (tail.RenderText(display, style.height, FW_NORMAL, style.color, webAddress, DT_SINGLELINE, 0, 0, 0,
                            style.background, style.shadow, style.shadowOffset))
            tailWidth = tail.width;
        FormatString(text, MAX_PATH, u"%s %s", kSuiteVersion, webAddress);
    } else {
        FormatString(text, MAX_PATH, u"%s", kSuiteVersion);
    }
    image.RenderText(display, style.height, FW_NORMAL, style.color, text, DT_SINGLELINE, 0, 0, 0, style.background,
                     style.shadow, style.shadowOffset);
    return tailWidth;
}
