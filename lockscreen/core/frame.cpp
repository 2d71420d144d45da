#include "lockscreen/core/frame.h"

#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"

void RedrawScreen(int /*alpha*/, int /*backgroundAlpha*/) {}
void DrawPinPadScreen(int /*entryOffset*/, int /*alpha*/, int /*backgroundAlpha*/) {}
bool IsMusicPanelActive() { return lockScreen.musicPanelActive != 0; }

void MakeBottomCurtain(int height)
{
    if (lockSettings.BottomCurtain) bottomCurtainImage.Scale(mainDisplay, topBarImage, 1, height);
}
