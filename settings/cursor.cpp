#include "settings/cursor.h"

#include "settings/not_built.h"

// The platform has no cursor yet.
void ShowWaitCursor()
{
    static bool logged = false;
    LogNotBuilt(logged, u"ShowWaitCursor");
}

void ShowArrowCursor()
{
    static bool logged = false;
    LogNotBuilt(logged, u"ShowArrowCursor");
}
