// The lock screen's texts from lang.ini beside the program, each with a
// built-in English text, the label pictures made from them at start-up, and
// the owner line.
#pragma once

#include "platform/types.h"

// The texts shown. Texts of the call screens (CallerID, the busy SMS) and of
// the volume overlay are looked up only with their option on; otherwise they
// stay empty.
struct LockTexts {
    WCHAR inText[10] = {};
    WCHAR dayText[10] = {};
    WCHAR daysText[10] = {};
    WCHAR hourText[10] = {};
    WCHAR hoursText[10] = {};
    WCHAR minuteText[10] = {};
    WCHAR minutesText[10] = {};
    WCHAR unknownText[20] = {};
    WCHAR noServiceText[20] = {};
    WCHAR flightModeText[20] = {};
    WCHAR tomorrowText[10] = {};
    WCHAR yesterdayText[10] = {};
    WCHAR cancelText[10] = {};
    WCHAR enterPasswordText[30] = {};
    WCHAR wrongPasswordText[30] = {};
    WCHAR pinWaitText[40] = {};  // "%d" stands for the seconds left
    WCHAR emergencyText[30] = {};
    WCHAR busyText[20] = {};
    WCHAR invalidText[20] = {};
    WCHAR callingText[20] = {};
    WCHAR connectedText[20] = {};
    WCHAR unlockText[30] = {};
    WCHAR viewText[30] = {};
    WCHAR powerOffText[30] = {};
    WCHAR missedCallText[30] = {};
    WCHAR lastCallText[30] = {};
    WCHAR sendSmsText[30] = {};
    WCHAR busySmsBody[260] = {};
    WCHAR sendText[10] = {};
    WCHAR answerSliderText[30] = {};
    WCHAR answerWord[30] = {};
    WCHAR ignoreWord[30] = {};
    WCHAR ignoreText[10] = {};
    WCHAR holdCallText[20] = {};
    WCHAR endCallText[20] = {};
    WCHAR answerText[20] = {};
    WCHAR vibrateText[30] = {};
    WCHAR silentText[30] = {};
    WCHAR systemText[30] = {};
    WCHAR ringtoneText[30] = {};
    WCHAR volumeText[30] = {};
    WCHAR ownerText[30] = {};
};

extern LockTexts& lockTexts;

// The busy SMS's text when lang.ini has none, or one the messaging program
// could not be given.
inline constexpr WCHAR DefaultBusySmsBody[] = u"I'm busy right now. I'll call you back later.";

// Reads every text once at start-up and makes the label pictures.
void LoadLockTexts();
// The owner's name and telephone from the control panel, after the "s_Owner="
// text; no line without both. Run at start-up and when the owner changes.
void UpdateOwnerLine();
