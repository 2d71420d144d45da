#include "settings/theme_page.h"

#include "foundation/log.h"

bool BuildThemePage()
{
    NotBuiltYet(u"BuildThemePage");
    return false;
}

void DrawThemePage(int /*x0*/, int /*alpha*/) { NotBuiltYet(u"DrawThemePage"); }

void DrawThemeProgress() { NotBuiltYet(u"DrawThemeProgress"); }

void BeginThemeLoad() { NotBuiltYet(u"BeginThemeLoad"); }
