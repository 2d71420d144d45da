// Fuzz target: an input read as a theme package, as a load reads one: every
// entry's name, kind and size checked, then each entry inflated into memory
// within the package's limits and given its landing place.
#include "settings/theme_jobs.h"
#include "settings/theme_package.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PackageReader reader;
    if (!reader.OpenMemory(data, size)) return 0;
    std::vector<PackageEntry> entries;
    PackageProblem problem;
    if (!reader.ReadEntries(entries, problem)) return 0;
    InflateBudget budget;
    std::vector<BYTE> bytes;
    for (const PackageEntry& entry : entries) {
        LandingPlace(entry.name, u"clock\\", u"clockA\\");
        if (!reader.Inflate(entry, budget, bytes, problem)) break;
    }
    FindEntry(entries, u"theme.reg");
    return 0;
}
