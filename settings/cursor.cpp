#include "settings/cursor.h"

#include "foundation/log.h"

// The platform has no cursor yet.
void ShowWaitCursor() { NotBuiltYet(u"ShowWaitCursor"); }

void ShowArrowCursor() { NotBuiltYet(u"ShowArrowCursor"); }
