// The device profiles the phone can be started with, and the options a
// profile spec may add to them.
#include "device/server/profile.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace dev {

// Turns a profile spec such as "qvga,555" into a DeviceProfile. ParseProfile lets BaseProfile set
// the defaults and the screen size, then hands the options from left to right to ApplyOption, so a
// later option overrides an earlier one. ProfileNamed keeps parsed profiles in a cache under a
// lock and falls back to vga, while IsKnownProfile reports a bad spec instead. The time zone is
// stored by name and looked up in the Zones table by both ApplyOption and TimeZoneOf.
const char* const kProfileOptionsHelp =
    "  profile spec: qvga|vga|wvga[,OPTION...] with the options\n"
    "    555             pixel format 555 instead of 565\n"
    "    no-ddraw        the phone has no ddraw.dll\n"
    "    no-aygshell     the phone has no aygshell.dll (no shell sound functions by name)\n"
    "    no-phone-line   the phone has no cellular line (no calls)\n"
    "    no-rawfb        the display driver refuses the raw frame-buffer escape\n"
    "    pitch=reversed  DirectDraw describes the screen from its last pixel, both pitches negative\n"
    "    gsensor         the G-sensor service of the device maker (kelvo-device gsensor VALUE)\n"
    "    navwheel        the navigation wheel around the D-pad, \"HTCAPI.dll\" (kelvo-device wheel cw|ccw)\n"
    "    smartphone      the platform type is \"Smartphone\" instead of \"PocketPC\"\n"
    "    manila          the shell shows the home screen \"Manila\" over its desktop (wvga has it)\n"
    "    no-manila       the shell shows its desktop as the home screen (qvga and vga do)\n"
    "    locale=LCID     the system and user locale (1033, 2057, 1031, 1036, 1040, 3082, 1043, 1053)\n"
    "    tz=ZONE         the time zone: utc (default), uk, cet, us-eastern, us-pacific\n"
    "    emergency=N+N   the emergency numbers (default 112+911)\n"
    "    oem=TEXT        the OEM information text (the rest of the spec, commas included)\n"
    "    e.g. --profile \"qvga,555,no-ddraw\"  --profile \"vga,oem=Palm Treo 800w\"\n";

namespace {

// Resets the profile completely, so nothing from an earlier use survives. The defaults are already
// those of vga, which therefore needs no branch of its own; wvga changes the height and the home
// screen and keeps the width of 480.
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
        profile.homeScreen = true;
    } else if (name != "vga") {
        return false;
    }
    return true;
}

// The zones a profile may name, with their daylight rules in the
// platform's day-in-month form (month, day of week, week 5 = the last).
struct ZoneRule {
    const char* name;
    // Minutes to add to local time to get UTC: cet has -60 for one hour ahead, us-eastern 300 for
    // five hours behind.
    int bias;
    // Added to bias during daylight time: for us-eastern 300 - 60 = 240, four hours behind UTC.
    int daylightBias;
    std::u16string standardName, daylightName;
    // The words are year, month, day of week, week, hour, minute, second and milliseconds. {0, 10,
    // 0, 5, 2, 0, 0, 0} is the last Sunday in October at 2:00. Empty means no change of clocks.
    std::vector<uint16_t> standardDate, daylightDate;  // SYSTEMTIME words
};

const std::vector<ZoneRule>& Zones()
{
    static const std::vector<ZoneRule> zones = {
        {"utc", 0, 0, u"UTC", u"UTC", {}, {}},
        {"uk", 0, -60, u"GMT Standard Time", u"GMT Daylight Time", {0, 10, 0, 5, 2, 0, 0, 0}, {0, 3, 0, 5, 1, 0, 0, 0}},
        {"cet",
         -60,
         -60,
         u"W. Europe Standard Time",
         u"W. Europe Daylight Time",
         {0, 10, 0, 5, 3, 0, 0, 0},
         {0, 3, 0, 5, 2, 0, 0, 0}},
        {"us-eastern",
         300,
         -60,
         u"Eastern Standard Time",
         u"Eastern Daylight Time",
         {0, 11, 0, 1, 2, 0, 0, 0},
         {0, 3, 0, 2, 2, 0, 0, 0}},
        {"us-pacific",
         480,
         -60,
         u"Pacific Standard Time",
         u"Pacific Daylight Time",
         {0, 11, 0, 1, 2, 0, 0, 0},
         {0, 3, 0, 2, 2, 0, 0, 0}},
    };
    return zones;
}

// Options with a value are matched by prefix and return early; the plain words follow. On failure
// error names the option, and the profile may already be partly changed.
bool ApplyOption(const std::string& option, DeviceProfile& profile, std::string& error)
{
    if (option.rfind("locale=", 0) == 0) {
        // Text with no number at its start gives 0, which matches none of the known locales.
        unsigned lcid = static_cast<unsigned>(std::strtoul(option.c_str() + 7, nullptr, 10));
        for (unsigned known : {1033u, 2057u, 1031u, 1036u, 1040u, 3082u, 1043u, 1053u}) {
            if (lcid == known) {
                profile.systemLocale = profile.userLocale = lcid;
                return true;
            }
        }
        error = "unknown locale in " + option;
        return false;
    }
    if (option.rfind("tz=", 0) == 0) {
        for (const ZoneRule& zone : Zones()) {
            if (option.substr(3) == zone.name) {
                profile.timeZone = option.substr(3);
                return true;
            }
        }
        error = "unknown time zone in " + option;
        return false;
    }
    if (option.rfind("emergency=", 0) == 0) {
        // The given numbers replace the defaults 112 and 911 rather than adding to them.
        profile.emergencyNumbers.clear();
        std::string list = option.substr(10);
        // For "112+911" the first pass takes 112 and moves to position 4, the second finds no
        // plus, takes 911 and stops. The test allows at to equal the size, so that "112+" reaches
        // an empty number and is rejected, as is an empty list.
        for (size_t at = 0; at <= list.size();) {
            size_t plus = list.find('+', at);
            std::string number = list.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
            if (number.empty() || number.find_first_not_of("0123456789*#") != std::string::npos) {
                error = "emergency numbers are digits, * and #, joined by +: " + option;
                return false;
            }
            profile.emergencyNumbers.push_back(WideFromUtf8(number));
            if (plus == std::string::npos) break;
            at = plus + 1;
        }
        return true;
    }
    if (option == "555") {
        profile.pixelFormat = 555;
    } else if (option == "565") {
        profile.pixelFormat = 565;
    } else if (option == "no-ddraw") {
        // Two separate facts change together here: the DirectDraw flag and the list of libraries
        // the phone lacks.
        profile.hasDirectDraw = false;
        profile.missingLibraries.push_back(u"ddraw.dll");
    } else if (option == "no-aygshell") {
        profile.missingLibraries.push_back(u"aygshell.dll");
    } else if (option == "no-phone-line") {
        profile.noPhoneLine = true;
    } else if (option == "no-rawfb") {
        profile.hasRawFrameBuffer = false;
    } else if (option == "pitch=forward") {
        profile.surfaceLayout = SurfaceLayout::Forward;
    } else if (option == "pitch=reversed") {
        profile.surfaceLayout = SurfaceLayout::Reversed;
    } else if (option == "gsensor") {
        profile.gsensor = true;
    } else if (option == "navwheel") {
        profile.navWheel = true;
    } else if (option == "smartphone") {
        profile.platformType = u"Smartphone";
    } else if (option == "manila" || option == "no-manila") {
        profile.homeScreen = option == "manila";
    } else {
        error = "unknown profile option " + option;
        return false;
    }
    return true;
}

}  // namespace

TIME_ZONE_INFORMATION TimeZoneOf(const DeviceProfile& profile)
{
    // Starts zeroed, so a zone name not in the table gives UTC without daylight time.
    TIME_ZONE_INFORMATION tz{};
    auto date = [](const std::vector<uint16_t>& w) {
        return w.size() == 8 ? SYSTEMTIME{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]} : SYSTEMTIME{};
    };
    for (const ZoneRule& zone : Zones()) {
        if (zone.name != profile.timeZone) continue;
        tz.Bias = zone.bias;
        tz.DaylightBias = zone.daylightBias;
        // The names go into fixed arrays of 32 characters with no length check, so a name in the
        // table may have at most 31. The zeroed structure supplies the terminator.
        std::copy(zone.standardName.begin(), zone.standardName.end(), tz.StandardName);
        std::copy(zone.daylightName.begin(), zone.daylightName.end(), tz.DaylightName);
        tz.StandardDate = date(zone.standardDate);
        tz.DaylightDate = date(zone.daylightDate);
    }
    return tz;
}

// For "qvga,555,oem=A,B" the base is qvga, the first option is 555, and the OEM text is "A,B". On
// failure the profile is left partly filled and should not be used.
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
        // The OEM text may contain commas, so it is recognised before the next comma is looked
        // for, and it ends the parsing.
        if (spec.compare(start, 4, "oem=") == 0) {
            std::string text = spec.substr(start + 4);
            if (text.empty() || text.size() > 127) {
                error = "the OEM text takes 1 to 127 characters";
                return false;
            }
            profile.oemInfo = WideFromUtf8(text);
            break;
        }
        // A trailing comma leaves an empty option, which ApplyOption rejects as unknown.
        comma = spec.find(',', start);
        if (!ApplyOption(spec.substr(start, comma == std::string::npos ? std::string::npos : comma - start), profile,
                         error))
            return false;
    }
    return true;
}

// The returned reference stays valid after the lock is released: a std::map does not move its
// entries when others are added, and nothing here erases or changes one.
const DeviceProfile& ProfileNamed(const std::string& spec)
{
    static std::mutex lock;
    static std::map<std::string, DeviceProfile> parsed;
    std::lock_guard<std::mutex> guard(lock);
    auto it = parsed.find(spec);
    if (it != parsed.end()) return it->second;
    DeviceProfile profile;
    std::string error;
    // A bad spec is not cached under its own name, so it is parsed again on the next call. The
    // result then is the shared vga entry, and its name says vga, not the spec asked for.
    if (!ParseProfile(spec, profile, error)) {
        auto fallback = parsed.find("vga");
        if (fallback != parsed.end()) return fallback->second;
        ParseProfile("vga", profile, error);
        return parsed.emplace("vga", profile).first->second;
    }
    return parsed.emplace(spec, profile).first->second;
}

// Parses into a throwaway profile, past the cache and its fallback, so callers can tell a bad spec
// from vga.
bool IsKnownProfile(const std::string& spec)
{
    DeviceProfile profile;
    std::string error;
    return ParseProfile(spec, profile, error);
}

}  // namespace dev
