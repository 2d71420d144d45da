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

void ThemePagePenDown(int /*x*/, int /*y*/) { NotBuiltYet(u"ThemePagePenDown"); }

void ThemePagePenUp(int /*x*/, int /*y*/) { NotBuiltYet(u"ThemePagePenUp"); }
