// Device profiles: what kind of phone the device plays. A profile fixes the
// screen (size, density, pixel format), the locales, the time zone, the
// emergency numbers and which of the platform's libraries exist.
#pragma once

#include <string>
#include <vector>

namespace dev {

struct DeviceProfile {
    std::string name;
    int width = 480;
    int height = 640;
    int dpi = 192;
    unsigned systemLocale = 1033;
    unsigned userLocale = 1033;
    int timeZoneBias = 0;   // minutes, UTC = local + bias
    std::vector<std::u16string> emergencyNumbers = {u"112", u"911"};
    std::vector<std::u16string> missingLibraries;
    unsigned memoryTotal = 128u << 20;
    unsigned memoryAvailable = 48u << 20;
};

// The profile of that name; unknown names fall back to the default "vga".
const DeviceProfile& ProfileNamed(const std::string& name);
bool IsKnownProfile(const std::string& name);

}  // namespace dev
