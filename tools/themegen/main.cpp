// kelvo-themegen: draws the suite's default theme (every picture of the
// four programs at 96 and 192 dpi, the tones of the program folder) and
// writes the default lang.ini, plus a contact sheet and screen mock-ups for
// looking it over.
//
//   kelvo-themegen SOURCE_DIR SHEET_DIR
//
// writes SOURCE_DIR/gfx/dpi96, SOURCE_DIR/gfx/dpi192 (both replaced),
// SOURCE_DIR/lang/lang.ini and the sheets into SHEET_DIR.
#include "tools/themegen/lang_ini.h"
#include "tools/themegen/theme.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct DensitySet {
    const char* folder;
    int scale;
};

constexpr DensitySet kDensities[] = {{"dpi96", 1}, {"dpi192", 2}};

bool DrawDensity(const std::filesystem::path& source, const std::filesystem::path& sheets, DensitySet density,
                 std::string* error)
{
    const std::filesystem::path root = source / "gfx" / density.folder;
    std::error_code failure;
    std::filesystem::remove_all(root, failure);
    if (failure) {
        *error = "cannot clear " + root.string() + ": " + failure.message();
        return false;
    }
    Theme theme = StartTheme(root, density.scale);
    DrawLockScreenArt(theme);
    DrawCallScreenArt(theme);
    DrawSettingsArt(theme);
    DrawBrowserArt(theme);
    DrawClockStyles(theme);
    DrawWeatherIcons(theme);
    DrawWallpapers(theme);
    WriteTones(theme);
    bool ok = theme.error.empty();
    if (!ok) *error = theme.error;
    if (ok) ok = WriteContactSheet(theme, sheets / (std::string("sheet-") + density.folder + ".png"), error);
    if (ok) ok = WriteScreenMockups(theme, sheets, error);
    std::printf("%s: %zu pictures\n", density.folder, theme.pictures.size());
    EndTheme(theme);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE_DIR SHEET_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const std::filesystem::path sheets = argv[2];
    std::string error;
    std::error_code failure;
    std::filesystem::create_directories(sheets, failure);
    if (failure) {
        std::fprintf(stderr, "cannot make %s: %s\n", sheets.c_str(), failure.message().c_str());
        return 1;
    }
    if (!LoadFonts(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (const DensitySet& density : kDensities) {
        if (!DrawDensity(source, sheets, density, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    if (!WriteLangIni(source / "lang" / "lang.ini", &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
