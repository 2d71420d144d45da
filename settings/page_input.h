// The presses and releases on the option pages, the PIN keypad's release
// aside, the sleep-timer picker and the theme screen.
//
// Not built yet (the option pages come later): each logs once and does
// nothing, so that such a screen is left by the end keys only.
#pragma once

void PagePenDown(int x, int y);
void PagePenUp(int x, int y);
