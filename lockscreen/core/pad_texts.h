// The two texts of the PIN pad that other code changes: the title line and
// the emergency dialer's call status, each rendered into its own picture.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

extern GfxImage padTitleImage;
extern GfxImage dialerStatusImage;
extern BYTE padTitleHeight;

void RenderKeypadTitle(LPCWSTR text, int heightDelta, int weight);
void RenderDialerStatus(LPCWSTR text);
