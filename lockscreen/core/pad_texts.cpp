#include "lockscreen/core/pad_texts.h"

GfxImage padTitleImage;
GfxImage dialerStatusImage;
BYTE padTitleHeight = 0;

void RenderKeypadTitle(LPCWSTR /*text*/, int /*heightDelta*/, int /*weight*/) {}
void RenderDialerStatus(LPCWSTR /*text*/) {}
