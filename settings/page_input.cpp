#include "settings/page_input.h"

#include "settings/not_built.h"

void PagePenDown(int /*x*/, int /*y*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"PagePenDown");
}

void PagePenUp(int /*x*/, int /*y*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"PagePenUp");
}
