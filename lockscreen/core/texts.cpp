/*
 * Fills the lock screen's texts from the language file, with built-in English as the fallback, and
 * draws the labels that do not change while it runs. A constant table ties each key to its
 * fallback, its array in LockTexts and the option it depends on; LoadLockTexts walks the table,
 * skips what the settings do not need, and then renders the call labels, the volume labels and the
 * owner line. Rendering comes after the walk because the labels are drawn from the arrays it
 * fills. The owner line can also be refreshed alone through UpdateOwnerLine, which takes its
 * values from the registry.
 */
#include "lockscreen/core/texts.h"

#include "foundation/helpers.h"
#include "foundation/lang.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/panels/incoming_call.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/registry.h"

#include <type_traits>

LockTexts& lockTexts = lockScreen.texts;

namespace {

// Which option a text needs; the others are never shown without it.
enum class TextNeed { Always, CallerId, BusySms, VolumeControl };

// One row of the table. field is a function that returns the array inside a given LockTexts, and
// size is that array's length in characters, not bytes.
struct LangText {
    const WCHAR* key;
    const WCHAR* builtIn;
    WCHAR* (*field)(LockTexts&);
    size_t size;
    TextNeed need;
};

// Builds a row from a member pointer, so the length is taken from the member's own type and cannot
// drift from it: a WCHAR[40] member gives size 40. The member must be an array, because the extent
// of any other type is 0.
template <auto Field> constexpr LangText Text(const WCHAR* key, const WCHAR* builtIn, TextNeed need = TextNeed::Always)
{
    using Array = std::remove_reference_t<decltype(std::declval<LockTexts&>().*Field)>;
    // Field is a template argument, so the lambda captures nothing; that lets it convert to a
    // plain function pointer and the table stay constexpr.
    return {key, builtIn, [](LockTexts& texts) -> WCHAR* { return texts.*Field; }, std::extent_v<Array>, need};
}

// In the order they are looked up.
constexpr LangText LangTexts[] = {
    Text<&LockTexts::inText>(u"s_In=", u"in"),
    Text<&LockTexts::dayText>(u"s_Day=", u"day"),
    Text<&LockTexts::daysText>(u"s_Days=", u"days"),
    Text<&LockTexts::hourText>(u"s_Hour=", u"hour"),
    Text<&LockTexts::hoursText>(u"s_Hours=", u"hours"),
    Text<&LockTexts::minuteText>(u"s_Minute=", u"minute"),
    Text<&LockTexts::minutesText>(u"s_Minutes=", u"minutes"),
    Text<&LockTexts::unknownText>(u"s_Unknown=", u"unknown"),
    Text<&LockTexts::noServiceText>(u"s_NoService=", u"No Service"),
    Text<&LockTexts::flightModeText>(u"s_FlightMode=", u"Flight Mode"),
    Text<&LockTexts::tomorrowText>(u"s_Tomorrow=", u"Tomorrow"),
    Text<&LockTexts::yesterdayText>(u"s_Yesterday=", u"Yesterday"),
    Text<&LockTexts::cancelText>(u"s_Cancel=", u"Cancel"),
    Text<&LockTexts::enterPasswordText>(u"s_EnterPw=", u"Enter Password"),
    Text<&LockTexts::wrongPasswordText>(u"s_WrongPw=", u"Wrong Password"),
    Text<&LockTexts::pinWaitText>(u"s_PinWait=", u"Try again in %d s"),
    Text<&LockTexts::emergencyText>(u"s_Emergency=", u"Emergency Call"),
    Text<&LockTexts::busyText>(u"s_Busy=", u"busy"),
    Text<&LockTexts::invalidText>(u"s_Invalid=", u"invalid"),
    Text<&LockTexts::callingText>(u"s_Calling=", u"calling"),
    Text<&LockTexts::connectedText>(u"s_Connected=", u"connected"),
    Text<&LockTexts::unlockText>(u"s_ZqUText=", u"slide to unlock"),
    Text<&LockTexts::viewText>(u"s_ZqVText=", u"slide to view"),
    Text<&LockTexts::powerOffText>(u"s_ZqPOText=", u"slide to power off"),
    Text<&LockTexts::missedCallText>(u"s_MissedCall=", u"Missed Call", TextNeed::CallerId),
    Text<&LockTexts::lastCallText>(u"s_LastCall=", u"Last Call", TextNeed::CallerId),
    Text<&LockTexts::sendSmsText>(u"s_SendSMS=", u"Send a busy SMS?", TextNeed::BusySms),
    Text<&LockTexts::busySmsBody>(u"s_BusySMSBody=", DefaultBusySmsBody, TextNeed::BusySms),
    Text<&LockTexts::sendText>(u"s_Send=", u"Send", TextNeed::BusySms),
    Text<&LockTexts::answerSliderText>(u"s_ZqAText=", u"slide to answer", TextNeed::CallerId),
    Text<&LockTexts::answerWord>(u"s_ZqEAnswer=", u"answer", TextNeed::CallerId),
    Text<&LockTexts::ignoreWord>(u"s_ZqEEnd=", u"ignore", TextNeed::CallerId),
    Text<&LockTexts::ignoreText>(u"s_Ignore=", u"Ignore", TextNeed::CallerId),
    Text<&LockTexts::holdCallText>(u"s_HoldCall=", u"Hold Call", TextNeed::CallerId),
    // The emergency dialer's End button needs it with or without CallerID.
    Text<&LockTexts::endCallText>(u"s_EndCall=", u"End Call"),
    Text<&LockTexts::answerText>(u"s_Answer=", u"Answer", TextNeed::CallerId),
    Text<&LockTexts::vibrateText>(u"s_Vibrate=", u"Vibrate", TextNeed::VolumeControl),
    Text<&LockTexts::silentText>(u"s_Silent=", u"Silent", TextNeed::VolumeControl),
    Text<&LockTexts::systemText>(u"s_System=", u"System", TextNeed::VolumeControl),
    Text<&LockTexts::ringtoneText>(u"s_Ringtone=", u"Ringtone", TextNeed::VolumeControl),
    Text<&LockTexts::volumeText>(u"s_Volume=", u"Volume", TextNeed::VolumeControl),
    Text<&LockTexts::ownerText>(u"s_Owner=", u"Owner:"),
};

// The busy SMS texts need both options: with SendBusySMS on but CallerID off they are not loaded.
// RenderCallLabels relies on this, as it runs only with CallerID on and then tests SendBusySMS
// alone.
bool IsNeeded(TextNeed need)
{
    switch (need) {
    case TextNeed::Always: return true;
    case TextNeed::CallerId: return lockSettings.CallerID != 0;
    case TextNeed::BusySms: return lockSettings.CallerID != 0 && lockSettings.SendBusySMS != 0;
    case TextNeed::VolumeControl: return lockSettings.VolumeControl != 0;
    }
    // Reached only by a value outside the enum; a new TextNeed without its own case would end here
    // and its texts would never load.
    return false;
}

// The plain renderer with the settings' hard shadow.
void RenderLabel(GfxImage& image, HFONT font, COLORREF color, LPCWSTR text)
{
    image.RenderTextWithFont(mainDisplay, font, color, text, DT_SINGLELINE, 0, 0, 0, 0, lockSettings.shadowFlag != 0,
                             lockSettings.shadowOffset);
}

// Call it only after the table walk and with CallerID on, since otherwise its texts have not been
// read.
void RenderCallLabels()
{
    HFONT font = CreateTahomaFont(ScaleValue(14), FW_NORMAL);
    WCHAR text[40];
    // The image is held by reference, so the loop draws into the real pictures although the array
    // is const.
    const struct {
        GfxImage& image;
        const WCHAR* format;
        const WCHAR* word;
    } labels[] = {{infoColumnPictures.missedCallLabel, u"  %s", lockTexts.missedCallText},
                  {infoColumnPictures.lastCallLabel, u"  %s ", lockTexts.lastCallText}};
    for (const auto& label : labels) {
        FormatString(text, 40, label.format, label.word);
        // These two labels follow TextShadow: a nonzero value is the shadow style itself, and 0
        // draws them with no shadow. The labels made by RenderLabel follow shadowFlag and
        // shadowOffset instead.
        if (lockSettings.TextShadow)
            RenderShadowTextWithFont(label.image, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow),
                                     scaleShift, font, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0);
        else
            label.image.RenderTextWithFont(mainDisplay, font, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0,
                                           false, 0);
    }
    // Deleted before the variable takes the bold font below; otherwise the first handle would be
    // lost and leak.
    if (font != nullptr) DeleteObject(font);
    if (lockSettings.SendBusySMS) {
        font = CreateTahomaFont(ScaleValue(14), FW_BOLD);
        RenderLabel(popupPictures.busySmsSend, font, lockSettings.textColor, lockTexts.sendText);
        RenderLabel(popupPictures.busySmsCancel, font, lockSettings.textColor, lockTexts.cancelText);
        if (font != nullptr) DeleteObject(font);
    }
    BuildCallSliderTexts(lockTexts.answerSliderText, lockTexts.answerWord, lockTexts.ignoreWord);
}

// White is fixed here and does not follow the settings' textColor. One font serves all five labels
// and is freed once the last is drawn.
void RenderVolumeLabels()
{
    HFONT font = CreateTahomaFont(ScaleValue(14), FW_BOLD);
    RenderLabel(volumePictures.vibrateLabel, font, 0xFFFFFF, lockTexts.vibrateText);
    RenderLabel(volumePictures.silentLabel, font, 0xFFFFFF, lockTexts.silentText);
    RenderLabel(volumePictures.systemLabel, font, 0xFFFFFF, lockTexts.systemText);
    RenderLabel(volumePictures.ringtoneLabel, font, 0xFFFFFF, lockTexts.ringtoneText);
    RenderLabel(volumePictures.volumeLabel, font, 0xFFFFFF, lockTexts.volumeText);
    if (font != nullptr) DeleteObject(font);
}

// A control-panel text; "" when it is missing or too long.
void ReadOwnerValue(LPCWSTR name, LPWSTR out, size_t capacity)
{
    // Emptied first, so the early return below leaves a valid empty string when the key cannot be
    // opened.
    out[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Owner", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    ReadRegistryText(key, name, out, capacity);
    RegCloseKey(key);
}

}  // namespace

// Needs program.programFolder and the loaded settings, so InitInstance calls it after both. A text
// whose option is off keeps what its array already held.
void LoadLockTexts()
{
    FILE* file = OpenLangFile(program.programFolder);
    for (const LangText& text : LangTexts) {
        if (!IsNeeded(text.need)) continue;
        ReadLangString(file, text.key, text.field(lockTexts), text.builtIn, text.size);
        // Compares addresses, not contents: it is true only for the unlockText row, once that text
        // has been read. The slider is reset right there, while the rows further down the table
        // are still unread.
        if (text.field(lockTexts) == lockTexts.unlockText) ResetSliderText();
    }
    if (lockSettings.CallerID) RenderCallLabels();
    if (lockSettings.VolumeControl) RenderVolumeLabels();
    // Must follow the loop, because the line starts with ownerText, which is the last row of the
    // table.
    UpdateOwnerLine();
    CloseLangFile(file);
}

// Reads the registry on each call, so calling it again picks up a changed name or telephone. With
// ShowOwnerInfo off it returns at once and leaves the picture and its position as they were.
void UpdateOwnerLine()
{
    if (!lockSettings.ShowOwnerInfo) return;
    WCHAR name[51];
    WCHAR telephone[31];
    ReadOwnerValue(u"Name", name, 51);
    ReadOwnerValue(u"Telephone", telephone, 31);
    // Large enough for the longest case: 50 characters of name, 30 of telephone, 3 for the blank
    // and brackets, and the closing zero make 84.
    WCHAR owner[91];
    // A name N with telephone 123 gives "N (123)", and without a telephone just "N". A telephone
    // alone still gives a text that is not empty, so the line is drawn.
    if (telephone[0] != 0) FormatString(owner, 91, u"%s (%s)", name, telephone);
    else FormatString(owner, 91, u"%s", name);
    if (owner[0] != 0) {
        WCHAR line[MAX_PATH];
        FormatString(line, MAX_PATH, u"%s %s", lockTexts.ownerText, owner);
        framePictures.ownerLine.RenderText(mainDisplay, smallTextHeight, FW_NORMAL, 0xC8C8C8, line, DT_SINGLELINE, 0, 0,
                                           0, 0, lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
    } else {
        // With neither value there is nothing to show, so an earlier picture is dropped instead of
        // staying on screen with old data.
        framePictures.ownerLine.Reset(true);
    }
    // Puts the line into the bottom right corner. It has to come after the rendering, which sets
    // the picture's size: on a screen 480 wide, a picture 130 wide starts at 350.
    lockLayout.ownerX = screenWidth - framePictures.ownerLine.width;
    lockLayout.ownerY = screenHeight - framePictures.ownerLine.height;
}
