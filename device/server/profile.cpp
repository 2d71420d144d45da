// The device profiles the phone can be started with, and the options a
// profile spec may add to them.
#include "device/server/profile.h"
#include "platform/text.h"

#include <map>
#include <mutex>

namespace dev {

const char* const kProfileOptionsHelp =
    "  profile spec: qvga|vga|wvga[,OPTION...] with the options\n"
    "    555             pixel format 555 instead of 565\n"
    "    no-ddraw        the phone has no ddraw.dll\n"
    "    no-rawfb        the display driver refuses the raw frame-buffer escape\n"
    "    pitch=reversed  DirectDraw describes the screen from its last pixel, both pitches negative\n"
    "    smartphone      the platform type is \"Smartphone\" instead of \"PocketPC\"\n"
    "    oem=TEXT        the OEM information text (the rest of the spec, commas included)\n"
    "    e.g. --profile \"qvga,555,no-ddraw\"  --profile \"vga,oem=Palm Treo 800w\"\n";

namespace {

bool BaseProfile(const std::string& name, DeviceProfile& profile)
{
    profile = DeviceProfile{};
    profile.base = name;
    if (name == "qvga") {
        profile.width = 240;
        profile.height = 320;
        profile.dpi = 96;
    } else if (name == "wvga") {
        profile.height = 800;
    } else if (name != "vga") {
        return false;
    }
    return true;
}

bool ApplyOption(const std::string& option, DeviceProfile& profile, std::string& error)
{
    if (option == "555") {
        profile.pixelFormat = 555;
    } else if (option == "565") {
        profile.pixelFormat = 565;
    } else if (option == "no-ddraw") {
        profile.hasDirectDraw = false;
        profile.missingLibraries.push_back(u"ddraw.dll");
    } else if (option == "no-rawfb") {
        profile.hasRawFrameBuffer = false;
    } else if (option == "pitch=forward") {
        profile.surfaceLayout = SurfaceLayout::Forward;
    } else if (option == "pitch=reversed") {
        profile.surfaceLayout = SurfaceLayout::Reversed;
    } else if (option == "smartphone") {
        profile.platformType = u"Smartphone";
    } else {
        error = "unknown profile option " + option;
        return false;
    }
    return true;
}

}  // namespace

bool ParseProfile(const std::string& spec, DeviceProfile& profile, std::string& error)
{
    size_t comma = spec.find(',');
    std::string base = spec.substr(0, comma);
    if (!BaseProfile(base, profile)) {
        error = "unknown profile " + base + " (qvga, vga or wvga)";
        return false;
    }
    profile.name = spec;
    while (comma != std::string::npos) {
        size_t start = comma + 1;
        if (spec.compare(start, 4, "oem=") == 0) {
            std::string text = spec.substr(start + 4);
            if (text.empty() || text.size() > 127) {
                error = "the OEM text takes 1 to 127 characters";
                return false;
            }
            profile.oemInfo = WideFromUtf8(text);
            break;
        }
        comma = spec.find(',', start);
        if (!ApplyOption(spec.substr(start, comma == std::string::npos ? std::string::npos : comma - start), profile,
                         error))
            return false;
    }
    return true;
}

const DeviceProfile& ProfileNamed(const std::string& spec)
{
    static std::mutex lock;
    static std::map<std::string, DeviceProfile> parsed;
    std::lock_guard<std::mutex> guard(lock);
    auto it = parsed.find(spec);
    if (it != parsed.end()) return it->second;
    DeviceProfile profile;
    std::string error;
    if (!ParseProfile(spec, profile, error)) {
        auto fallback = parsed.find("vga");
        if (fallback != parsed.end()) return fallback->second;
        ParseProfile("vga", profile, error);
        return parsed.emplace("vga", profile).first->second;
    }
    return parsed.emplace(spec, profile).first->second;
}

bool IsKnownProfile(const std::string& spec)
{
    DeviceProfile profile;
    std::string error;
    return ParseProfile(spec, profile, error);
}

}  // namespace dev
