// The two texts of the PIN pad that other code changes: the title line and
// the emergency dialer's call status, each rendered into its picture of the
// pad (pinPadPictures.title and .dialerStatus) at the pad's title height;
// the title's text is kept (pinPad.titleText) for a new height.
#pragma once

#include "platform/types.h"

void RenderKeypadTitle(LPCWSTR text, int heightDelta, int weight);
void RenderDialerStatus(LPCWSTR text);
