#include "settings/settings_export.h"

#include "foundation/log.h"

bool WriteSettingsExport(HKEY /*key*/)
{
    NotBuiltYet(u"WriteSettingsExport");
    return false;
}
