#include "settings/page_input.h"

#include "foundation/log.h"

void PagePenDown(int /*x*/, int /*y*/) { NotBuiltYet(u"PagePenDown"); }

void PagePenUp(int /*x*/, int /*y*/) { NotBuiltYet(u"PagePenUp"); }
