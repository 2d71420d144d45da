// Device profiles: what kind of phone the device plays. A profile fixes the
// screen (size, density, pixel format, how DirectDraw describes the frame
// buffer, whether ddraw.dll and the raw frame-buffer escape exist), the OEM
// and platform texts, the OS version, the locales, the time zone, the
// emergency numbers, which of the platform's libraries exist and whether
// the shell shows its home screen over the desktop.
//
// A profile is named by a spec: a base profile, then options separated by
// commas, e.g. "vga", "qvga,555,no-ddraw", "wvga,pitch=reversed,oem=My Phone".
// The spec is what `start --profile` takes and what the root remembers.
#pragma once

#include "platform/protocol.h"
#include "platform/timeconv.h"

#include <string>
#include <vector>

namespace dev {

// How the DirectDraw primary surface describes the frame buffer memory:
// Forward from the first pixel (x pitch 2, y pitch the row length),
// Reversed from the last pixel (both pitches negative).
using SurfaceLayout = proto::SurfaceLayout;

struct DeviceProfile {
    std::string name;  // the whole spec, options included
    std::string base;  // qvga, vga or wvga
    int width = 480;   // portrait, at rotation 0
    int height = 640;
    int dpi = 192;
    unsigned pixelFormat = 565;  // or 555
    // Matches none of the device-model rows the graphics engine knows.
    std::u16string oemInfo = u"Kelvo Phone";
    std::u16string platformType = u"PocketPC";
    unsigned osMajor = 5, osMinor = 2, osBuild = 21234;
    SurfaceLayout surfaceLayout = SurfaceLayout::Forward;
    bool hasDirectDraw = true;
    bool hasRawFrameBuffer = true;
    // The shell shows the home screen "Manila" over its desktop.
    bool homeScreen = false;
    // The phone has no cellular line: telephony finds no line device.
    bool noPhoneLine = false;
    unsigned systemLocale = 1033;
    unsigned userLocale = 1033;
    std::string timeZone = "utc";
    std::vector<std::u16string> emergencyNumbers = {u"112", u"911"};
    std::vector<std::u16string> missingLibraries;
    // The device maker's G-sensor service and navigation wheel ("HTCAPI.dll").
    bool gsensor = false;
    bool navWheel = false;
    unsigned memoryTotal = 128u << 20;
    unsigned memoryAvailable = 48u << 20;
};

// Reads a profile spec; false with a message naming the bad part.
bool ParseProfile(const std::string& spec, DeviceProfile& profile, std::string& error);
// The profile of that spec; an unknown or malformed spec falls back to the
// default "vga".
const DeviceProfile& ProfileNamed(const std::string& spec);
bool IsKnownProfile(const std::string& spec);

// The profile's time zone with its daylight rules.
TIME_ZONE_INFORMATION TimeZoneOf(const DeviceProfile& profile);

// The spec options, for the command's help text.
extern const char* const kProfileOptionsHelp;

}  // namespace dev
