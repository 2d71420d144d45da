#include "lockscreen/core/frame.h"

#include "lockscreen/core/lock_screen_state.h"

void RedrawScreen(int /*alpha*/, int /*backgroundAlpha*/) {}
bool IsMusicPanelActive() { return lockScreen.musicPanelActive != 0; }
