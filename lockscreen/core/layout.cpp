#include "lockscreen/core/layout.h"

void LayoutLockScreen() {}
void LayoutInfoColumn() {}
