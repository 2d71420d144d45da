/*
 * Fills in what the status bar shows. The operator and clock texts are rendered ahead into
 * operatorImage and clockImage, while battery, power and signal values are just stored in
 * browser.status. The operator line is built anew on each call, from the phone's registry state
 * and the pictures in the gfx folder, with a text when no picture is used. The clock keeps its
 * last text in browser.status and skips the rendering while that text still holds.
 */
#include "browser/status_line.h"

#include "browser/browser_state.h"
#include "browser/graphics.h"
#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <iterator>

namespace {

constexpr DWORD kFlightMode = 0x10;
constexpr size_t kOperatorCharacters = 130;  // 260 bytes

void RenderStatusText(GfxImage& image, LPCWSTR text)
{
    image.RenderText(mainDisplay, ScaleValue(13), FW_NORMAL, 0x0A0A0A, text, DT_SINGLELINE, 0, 0, 0, 0xC8C8C8, false,
                     0);
}

// A picture of the gfx folder as the operator image: false when the file is
// not there or does not load.
bool LoadOperatorPicture(LPCWSTR path)
{
    return FileExists(path) && operatorImage.LoadFile(mainDisplay, path, 0, 0, 0);
}

bool ReadOperatorName(WCHAR (&name)[kOperatorCharacters])
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    // The result is kept in a local so that the key is closed on success and on failure alike.
    const bool read = ReadRegistryText(key, u"Current Operator Name", name, kOperatorCharacters) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read;
}

}  // namespace

void UpdateOperatorLine()
{
    StatusLine& status = browser.status;
    status.operatorX = ScaleValue(1);
    // The single space is what gets rendered when no branch below puts a text in its place.
    WCHAR text[kOperatorCharacters + 4] = u" ";
    DWORD phone = 0;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &phone);
    WCHAR path[MAX_PATH];
    if (phone & kFlightMode) {
        if (SUCCEEDED(StringCchPrintf(path, MAX_PATH, u"%s\\gfx\\stflight.png", browser.place.programFolder))) {
            if (!FileExists(path)) StringCchCopy(text, std::size(text), browser.texts.flightMode);
            else if (operatorImage.LoadFile(mainDisplay, path, 0, 0, 0)) return;
        }
    } else {
        WCHAR name[kOperatorCharacters] = {};
        if (!ReadOperatorName(name)) {
            StringCchCopy(text, std::size(text), browser.texts.noService);
        } else {
            // A found operator name starts further right, at 22 instead of the 1 used for flight
            // mode and no service.
            status.operatorX = ScaleValue(22);
            const WCHAR* trimmed = TrimWhitespace(name);
            // The name comes from the network: it names a logo only as one plain file name.
            if (IsOperatorLogoName(trimmed) && SUCCEEDED(StringCchPrintf(path, MAX_PATH, u"%s\\gfx\\operator\\%s.png",
                                                                         browser.place.programFolder, trimmed))) {
                if (logEnabled) LogPrintf(u"Operator Logo: %s", path);
                // Leaving here keeps the loaded logo; going on to the end would render the text
                // over it in the same image.
                if (LoadOperatorPicture(path)) return;
            }
            // The longest name shown whole. At 9, a 14-character name becomes its first 7
            // characters and three dots, while one of exactly 9 stays as it is.
            const size_t limit = statusIcons[4] != 0 || networkType != 0 ? 9 : 12;
            if (wcslen(trimmed) > limit)
                FormatString(text, std::size(text), u"%.*s...", static_cast<int>(limit - 2), trimmed);
            else StringCchCopy(text, std::size(text), trimmed);
        }
    }
    RenderStatusText(operatorImage, text);
}

void UpdateClock()
{
    StatusLine& status = browser.status;
    const WCHAR* picture = browser.settings.TimeFormat;
    // As large as clockText, so the comparison and the copy below work on the whole text.
    WCHAR text[std::size(StatusLine{}.clockText)] = {};
    if (picture[0] != 0) GetTimeFormat(LOCALE_USER_DEFAULT, 0, nullptr, picture, text, std::size(text));
    else
        GetTimeFormat(LOCALE_USER_DEFAULT, TIME_NOSECONDS | TIME_NOTIMEMARKER, nullptr, nullptr, text, std::size(text));
    // An equal text is not enough: once the image has lost its pixels, the same minute has to be
    // rendered again.
    if (_wcsicmp(text, status.clockText) == 0 && clockImage.HasPixels()) return;
    StringCchCopy(status.clockText, std::size(status.clockText), text);
    RenderStatusText(clockImage, text);
}

void UpdateBattery(int percent, int power)
{
    browser.status.batteryPercent = static_cast<BYTE>(percent);
    // Without external power the charge does not matter. With it, 99 gives 1 and 100 gives 2.
    browser.status.power = power == 0 ? 0 : percent >= 100 ? 2 : 1;
}

void SetSignalLevel(DWORD raw) { browser.status.signalBars = SignalBars(raw); }
