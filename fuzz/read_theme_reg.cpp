// Fuzz target: an input read as the theme.reg of a package.
#include "settings/theme_reg.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ThemeRegValues values;
    ParseThemeReg(data, size, values);
    return 0;
}
