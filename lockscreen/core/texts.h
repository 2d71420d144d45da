// The lock screen's texts from lang.ini beside the program, each with a
// built-in English text, and the owner line.
#pragma once

#include "platform/types.h"

// The texts shown, each holding the built-in text until lang.ini says otherwise.
struct LockTexts {
    WCHAR unlockText[30] = u"slide to unlock";
    WCHAR callingText[20] = u"calling";
    WCHAR connectedText[20] = u"connected";
    WCHAR busyText[20] = u"busy";
};

extern LockTexts lockTexts;

void LoadLockTexts();
void UpdateOwnerLine();
