// The device profiles the phone can be started with.
#include "device/server/profile.h"

namespace dev {

namespace {

const std::vector<DeviceProfile>& Profiles()
{
    static const std::vector<DeviceProfile> profiles = [] {
        DeviceProfile qvga;
        qvga.name = "qvga";
        qvga.width = 240;
        qvga.height = 320;
        qvga.dpi = 96;
        DeviceProfile vga;
        vga.name = "vga";
        DeviceProfile wvga;
        wvga.name = "wvga";
        wvga.height = 800;
        return std::vector<DeviceProfile>{qvga, vga, wvga};
    }();
    return profiles;
}

}  // namespace

const DeviceProfile& ProfileNamed(const std::string& name)
{
    for (const DeviceProfile& p : Profiles())
        if (p.name == name) return p;
    return Profiles()[1];
}

bool IsKnownProfile(const std::string& name)
{
    for (const DeviceProfile& p : Profiles())
        if (p.name == name) return true;
    return false;
}

}  // namespace dev
