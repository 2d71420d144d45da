// Installing and removing the keyboard hook, and its key rules.
#include "service/keyboard_hook.h"

void SwitchKeyboardHook(BYTE) {}
