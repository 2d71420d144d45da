// The release on an option page, the sleep-timer picker and the theme
// screen: a tap on a row changes its value by its kind (a switch turns,
// an arrow steps, a choice takes its text), opens the PIN keypad or the
// sleep picker, asks the content browser for a file or clears a sound;
// the bottom bar goes back or asks to save, restore the defaults or leave.
#pragma once

#include "platform/types.h"
#include "settings/option_table.h"

void PenUpOnPage(int x, int y);

// The value an arrow gives: the seconds, minutes and days kinds step
// coarser as they grow, every other kind by one within its range.
BYTE StepValue(OptionKind kind, BYTE value, bool increase);
