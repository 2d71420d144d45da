// What the theme workers do: the save of the current look as "theme.kelvo"
// and the load of a picked package. A load unpacks into a staging folder
// beside gfx first and checks it there; only a complete, checked theme is
// swapped in (gfx and the clock folders emptied, the staged files moved
// in, the registry written last), so a refused or stopped package changes
// nothing. A save writes its package under a temporary name and puts it in
// place only once it is whole.
#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>

inline constexpr const WCHAR* ThemePackageName = u"theme.kelvo";
inline constexpr const WCHAR* UnfinishedPackageName = u"theme.kelvo.part";
inline constexpr const WCHAR* StagingFolderName = u"theme.staging";
inline constexpr int ThemeRequiredFileCount = 43;

// The required items, "gfx/topbar.png" first.
extern const WCHAR* const ThemeRequiredFiles[ThemeRequiredFileCount];

// Where an entry lands below the staging folder ("gfx\arrows.png"), or ""
// for an entry the theme has no place for: theme.reg, gfx/<name> and
// gfx/<clock folder>/<name> for the two clock folders given ("clock\", or
// empty for none).
std::u16string LandingPlace(std::u16string_view entry, std::u16string_view clockPath, std::u16string_view clock2Path);

// What the jobs test between files, besides their own flags (the save's
// cancel, the load's stop): a check that may stop the job there, as a Cancel
// or the program's end would. Tests use it to stop a job at each stage.
struct JobStops {
    bool (*save)() = nullptr;
    bool (*load)() = nullptr;
};
extern JobStops jobStops;

// The jobs, run on their workers.
void SaveThemeJob();
void LoadThemeJob();
