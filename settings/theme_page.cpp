#include "settings/theme_page.h"

#include "settings/not_built.h"

bool BuildThemePage()
{
    static bool logged = false;
    LogNotBuilt(logged, u"BuildThemePage");
    return false;
}

void DrawThemePage(int /*x0*/, int /*alpha*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"DrawThemePage");
}

void DrawThemeProgress()
{
    static bool logged = false;
    LogNotBuilt(logged, u"DrawThemeProgress");
}

void BeginThemeLoad()
{
    static bool logged = false;
    LogNotBuilt(logged, u"BeginThemeLoad");
}
