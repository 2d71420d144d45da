/*
 * Loads the program's words from the language file and draws those shown as values, buttons and
 * questions into images once, so that painting needs no text rendering. ReadSettingsTexts fills
 * settingsTexts through the LangTexts table and lets the choice lists read from the same open
 * file. RenderValueTexts needs those texts and also stored.shadow, so both the texts and the
 * settings must be loaded before it. ResetValueTextImages resets every image it draws.
 */
#include "settings/settings_texts.h"

#include "foundation/lang.h"
#include "foundation/screen_density.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "settings/choice_lists.h"
#include "settings/graphics.h"
#include "settings/program.h"
#include "settings/settings_store.h"

#include <iterator>
#include <type_traits>

// Holds empty strings until ReadSettingsTexts has run.
SettingsTexts settingsTexts;

// Indexed by ValueText.
GfxImage valueTextImages[ValueTextCount];
GfxImage optionNumberImages[OptionNumberCount];
GfxImage saveLabelImage;
GfxImage defaultLabelImage;
GfxImage yesTextImage;
GfxImage noTextImage;
// Indexed by ConfirmMode; the entry for ConfirmNone is never drawn.
GfxImage questionImages[4];

namespace {

// One row of the table: the key with its equals sign, the fallback text, and the target array with
// its length.
struct LangText {
    const WCHAR* key;
    const WCHAR* builtIn;
    WCHAR* (*field)(SettingsTexts&);
    // Counted in characters, not bytes.
    size_t size;
};

// Takes the length from the member's declaration, 50 for on and 10 for option, so resizing an
// array in SettingsTexts needs no change here. The lambda captures nothing and therefore converts
// to the plain function pointer.
template <auto Field> constexpr LangText Text(const WCHAR* key, const WCHAR* builtIn)
{
    using Array = std::remove_reference_t<decltype(std::declval<SettingsTexts&>().*Field)>;
    return {key, builtIn, [](SettingsTexts& texts) -> WCHAR* { return texts.*Field; }, std::extent_v<Array>};
}

using T = SettingsTexts;

// A new text needs a member in SettingsTexts and a row here; without the row the member stays
// empty. A built-in text must fit its array with the terminator.
constexpr LangText LangTexts[] = {
    Text<&T::on>(u"s_On=", u"On"),
    Text<&T::off>(u"s_Off=", u"Off"),
    Text<&T::fullScreen>(u"s_FullScreen=", u"Full Screen"),
    Text<&T::thumbnail>(u"s_Thumbnail=", u"Thumbnail"),
    Text<&T::framed>(u"s_Framed=", u"Framed"),
    Text<&T::unlock>(u"s_Unlock=", u"Unlock"),
    Text<&T::lock>(u"s_Lock=", u"Lock"),
    Text<&T::normal>(u"s_Normal=", u"Normal"),
    Text<&T::glow>(u"s_Glow=", u"Glow"),
    Text<&T::charging>(u"s_Charging=", u"Charging"),
    Text<&T::playerAndBluetooth>(u"s_TunaraBT=", u"Tunara & BT"),
    Text<&T::onlyLocked>(u"s_OnlyLocked=", u"Only Locked"),
    Text<&T::always>(u"s_Always=", u"Always"),
    Text<&T::option>(u"s_Option=", u"option"),
    Text<&T::ok>(u"s_OK=", u"OK"),
    Text<&T::no>(u"s_No=", u"No"),
    Text<&T::yes>(u"s_Yes=", u"Yes"),
    Text<&T::save>(u"s_Save=", u"Save"),
    Text<&T::defaults>(u"s_Default=", u"Default"),
    Text<&T::cancel>(u"s_Cancel=", u"Cancel"),
    Text<&T::enterNewPin>(u"s_EnterNewPw=", u"Enter a new Password"),
    Text<&T::reenterPin>(u"s_ReenterPw=", u"Re-enter the new Password"),
    Text<&T::enterOldPin>(u"s_EnterOldPw=", u"Enter the Password to turn it off"),
    Text<&T::wrongPin>(u"s_EnterWrongPw=", u"Wrong Password, please re-enter"),
    Text<&T::pinWait>(u"s_PinWait=", u"Try again in %d s"),
    Text<&T::sleepTunara>(u"s_SleepTunara=", u"Sleep Tunara"),
    Text<&T::start>(u"s_Start=", u"Start"),
    Text<&T::in>(u"s_In=", u"in"),
    Text<&T::hour>(u"s_Hour=", u"hour"),
    Text<&T::hours>(u"s_Hours=", u"hours"),
    Text<&T::min>(u"s_Min=", u"min"),
    Text<&T::mins>(u"s_Mins=", u"mins"),
    Text<&T::settings>(u"s_Settings=", u"Settings"),
    Text<&T::noService>(u"s_NoService=", u"No Service"),
    Text<&T::flightMode>(u"s_FlightMode=", u"Flight Mode"),
    Text<&T::donate>(u"s_Donate=", u"Donate"),
    Text<&T::saveTheme>(u"s_SaveTheme=", u"Save Theme"),
    Text<&T::loadTheme>(u"s_LoadTheme=", u"Load Theme"),
    Text<&T::savingTheme>(u"s_SavingTheme=", u"Saving the current theme to..."),
    Text<&T::loadingTheme>(u"s_LoadingTheme=", u"Loading theme..."),
    Text<&T::invalidTheme>(u"s_InvalidTheme=", u"Invalid theme, missed file"),
    Text<&T::checkingTheme>(u"s_CheckingTheme=", u"Checking theme..."),
    Text<&T::refusedTheme>(u"s_RefusedTheme=", u"Invalid theme, refused file"),
};

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF Ink = 0x050505;
constexpr COLORREF Ground = 0xC8C8C8;
constexpr COLORREF PinInk = 0x855032;  // (50, 80, 133)
// A COLORREF keeps red in its lowest byte, so this is (26, 32, 35).
constexpr COLORREF BarGround = 0x23201A;
// Red 70, green 130, blue 220.
constexpr COLORREF ValueBoxGround = 0xDC8246;

// Draws one single-line text. The shadow argument only permits a drop shadow; it appears if
// stored.shadow asks for one as well.
void Render(GfxImage& image, LONG height, LONG weight, COLORREF color, COLORREF ground, LPCWSTR text, bool shadow)
{
    image.RenderText(mainDisplay, height, weight, color, text, DT_SINGLELINE, 0, 0, 0, ground,
                     shadow && stored.shadow.dropShadow != 0, stored.shadow.dropShadowOffset);
}

}  // namespace

void ReadSettingsTexts()
{
    FILE* lang = OpenLangFile(settingsProgram.programFolder);
    for (const LangText& text : LangTexts)
        ReadLangString(lang, text.key, text.field(settingsTexts), text.builtIn, text.size);
    // Must come before the file is closed, as the lists are read through the same handle.
    ReadChoiceLists(lang);
    CloseLangFile(lang);
}

// The images keep the texts and shadow of this moment; a later change to either shows only after
// another call.
void RenderValueTexts()
{
    const SettingsTexts& t = settingsTexts;
    const LONG bold = ScaleValue(15), small = ScaleValue(13);
    Render(valueTextImages[ValueOn], bold, FW_BOLD, PinInk, Ground, t.on, false);
    Render(valueTextImages[ValueOff], bold, FW_BOLD, PinInk, Ground, t.off, false);
    // In the order of ValueText from ValueFullScreen on, because the loop adds the index to that
    // value: entry 0 is image 2 and entry 11 is image 13, ValueAlways. A word added here needs its
    // enumerator at the same place.
    const LPCWSTR words[] = {t.fullScreen, t.thumbnail, t.framed,   t.unlock,  t.lock,
                             t.normal,     t.glow,      t.charging, u"Tunara", t.playerAndBluetooth,
                             t.onlyLocked, t.always};
    for (int i = 0; i < static_cast<int>(std::size(words)); ++i)
        Render(valueTextImages[ValueFullScreen + i], small, FW_NORMAL, White, ValueBoxGround, words[i], true);
    for (int n = 0; n < OptionNumberCount; ++n) {
        // An option text of at most 9 characters, a space and one digit take 11, which leaves room
        // for the terminator.
        WCHAR number[20];
        FormatString(number, 20, u"%s %d", t.option, n + 1);
        Render(optionNumberImages[n], small, FW_BOLD, White, ValueBoxGround, number, true);
    }
    Render(saveLabelImage, bold, FW_BOLD, White, BarGround, t.save, true);
    Render(defaultLabelImage, bold, FW_BOLD, White, BarGround, t.defaults, true);
    Render(yesTextImage, bold, FW_BOLD, Ink, Ground, t.yes, false);
    Render(noTextImage, bold, FW_BOLD, Ink, Ground, t.no, false);
    // The null entry stands for ConfirmNone and is never formatted, since the loop starts at
    // ConfirmSave.
    const LPCWSTR asked[4] = {nullptr, t.save, t.defaults, t.cancel};
    for (int mode = ConfirmSave; mode <= ConfirmCancel; ++mode) {
        // The longest case is 49 characters for the Default text, 9 for OK and 3 for the
        // punctuation and space: 61, within the 80.
        WCHAR question[80];
        FormatString(question, 80, u"%s, %s?", asked[mode], t.ok);
        Render(questionImages[mode], bold, FW_BOLD, White, BarGround, question, true);
    }
}

// An image added to RenderValueTexts needs its reset here too.
void ResetValueTextImages()
{
    for (GfxImage& image : valueTextImages) image.Reset(true);
    for (GfxImage& image : optionNumberImages) image.Reset(true);
    for (GfxImage& image : questionImages) image.Reset(true);
    saveLabelImage.Reset(true);
    defaultLabelImage.Reset(true);
    yesTextImage.Reset(true);
    noTextImage.Reset(true);
}
