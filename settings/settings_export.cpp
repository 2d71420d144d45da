#include "settings/settings_export.h"

#include "settings/not_built.h"

bool WriteSettingsExport(HKEY /*key*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"WriteSettingsExport");
    return false;
}
