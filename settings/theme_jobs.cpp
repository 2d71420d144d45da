/*
 * Saves the theme in use into one package file and loads such a package over it, reporting
 * progress, stops and results through themeJobs. A save collects the gfx folder, the clock folders
 * and theme.reg in an unfinished package, which takes the old one's place only when complete. A
 * load checks the package's entries and theme.reg first, unpacks into a staging folder, then swaps
 * the files in and writes the registry last. Stops are looked for between files, and in a load no
 * longer once the swap has begun. Both jobs end by setting a timer on the main window.
 */
#include "settings/theme_jobs.h"

#include "foundation/log.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/theme_package.h"
#include "settings/theme_reg.h"
#include "settings/theme_workers.h"
#include "settings/timers.h"

#include <algorithm>
#include <vector>

// Names are spelled as in the package, with "/", and each must begin with "gfx/": StageEntries
// cuts off that many characters to get the bare file name. The list must fill
// ThemeRequiredFileCount, since places left over would be null pointers handed to FindEntry.
const WCHAR* const ThemeRequiredFiles[ThemeRequiredFileCount] = {
    u"gfx/topbar.png",     u"gfx/system.png",    u"gfx/arrows.png",    u"gfx/vcbutton.png",  u"gfx/vcbar.png",
    u"gfx/buttonB.png",    u"gfx/buttonR.png",   u"gfx/buttonL.png",   u"gfx/buttons.png",   u"gfx/zqearrows.png",
    u"gfx/ecasterik.png",  u"gfx/stbg.png",      u"gfx/starrow.png",   u"gfx/sttopbar.png",  u"gfx/stonoff.png",
    u"gfx/stlrL.png",      u"gfx/stlrs.png",     u"gfx/stbutton.png",  u"gfx/stsystem.png",  u"gfx/stbox.png",
    u"gfx/stfirstbox.png", u"gfx/stlastbox.png", u"gfx/sback.png",     u"gfx/exit.png",      u"gfx/ppressed.png",
    u"gfx/ptbox.png",      u"gfx/ptbutton.png",  u"gfx/pwbox.png",     u"gfx/pwkey.png",     u"gfx/pwasterik.png",
    u"gfx/pwback.png",     u"gfx/buttonG.png",   u"gfx/buttonLG.png",  u"gfx/tbaron.png",    u"gfx/tbaroff.png",
    u"gfx/srroll.png",     u"gfx/srcover.png",   u"gfx/subbutton.png", u"gfx/stbuttonL.png", u"gfx/iconfolder.png",
    u"gfx/zoominout.png",  u"gfx/sarrows.png",   u"gfx/smenu.png",
};

JobStops jobStops;

namespace {

// The theme jobs' lines are written only with DebugOn.
template <class... Args> void JobLog(LPCWSTR format, Args... args)
{
    // The arguments are worked out by the caller even with the log off, so they should be cheap
    // and free of side effects.
    if (logEnabled) LogPrintf(format, args...);
}

// A job's stop between files: its flag, or a stop asked by the check put
// in jobStops, which then sets that flag.
bool SaveStopped()
{
    // Once set, the flag stays until the next save clears it, so the check need not ask for a stop
    // twice.
    if (jobStops.save != nullptr && jobStops.save()) themeJobs.saveCancelled = 1;
    return themeJobs.saveCancelled != 0;
}

bool LoadStopped()
{
    // loadFailed is both the request to stop and the job's result, so a stopped load ends as a
    // failed one.
    if (jobStops.load != nullptr && jobStops.load()) themeJobs.loadFailed = 1;
    return themeJobs.loadFailed != 0;
}

// Percentages at which the steps begin or end. In a save the gfx folder takes 0 to 89, the clock
// folders 89 to 93 and 93 to 97, and theme.reg the step to 98.
constexpr double SaveClockStart = 89, SaveClock2Start = 93, SaveThemeRegStart = 97, SaveAdded = 98;
// In a load, checking the entries ends at 20 and staging at 40; swapping the gfx folder is given
// 40 to 46 and the clock folder the stretch up to 98.
constexpr double LoadChecked = 20, LoadStaged = 40, LoadEmptied = 46, LoadMoved = 98;

std::u16string InProgramFolder(std::u16string_view name)
{
    std::u16string path(settingsProgram.programFolder);
    path += u'\\';
    path += name;
    return path;
}

// Takes off the last character without looking at it: "clock\" becomes "clock", but a path without
// the closing backslash would lose a letter.
std::u16string FolderOf(std::u16string_view clockPath)
{
    return clockPath.empty() ? std::u16string() : std::u16string(clockPath.substr(0, clockPath.size() - 1));
}

// Windows file names ignore case, so package names are compared the same way.
bool SameNoCase(std::u16string_view left, std::u16string_view right)
{
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i)
        if (towlower(left[i]) != towlower(right[i])) return false;
    return true;
}

// A clock folder setting that may enter a path: one plain folder name.
std::u16string UsableClockPath(const WCHAR* setting)
{
    const std::u16string clock(setting);
    // An unusable setting becomes an empty path, which the callers take as no clock folder and
    // leave out.
    return IsPlainFolderName(clock) ? clock : std::u16string();
}

// The plain files directly in a folder (a full path ending in "\").
std::vector<std::u16string> PlainFiles(const std::u16string& folder)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile((folder + u"*").c_str(), &data);
    // A folder that does not exist gives an empty list, the same as one without files.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // Subfolders are left out, so the clock folders inside gfx need calls of their own.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(data.cFileName);
    } while (FindNextFile(find, &data));
    FindClose(find);
    return names;
}

// Removes the staging folder and what it holds, two levels deep at most.
void RemoveStaging()
{
    // Works from the deepest level up, because RemoveDirectory takes only an empty folder. Results
    // are ignored: with no staging folder there is simply nothing to remove.
    const std::u16string staging = InProgramFolder(StagingFolderName) + u"\\";
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile((staging + u"gfx\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name(data.cFileName);
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
            const std::u16string folder = staging + u"gfx\\" + name + u"\\";
            for (const std::u16string& file : PlainFiles(folder)) DeleteFile((folder + file).c_str());
            RemoveDirectory((staging + u"gfx\\" + name).c_str());
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    for (const std::u16string& file : PlainFiles(staging + u"gfx\\")) DeleteFile((staging + u"gfx\\" + file).c_str());
    RemoveDirectory((staging + u"gfx").c_str());
    for (const std::u16string& file : PlainFiles(staging)) DeleteFile((staging + file).c_str());
    RemoveDirectory(InProgramFolder(StagingFolderName).c_str());
}

bool WriteWholeFile(const std::u16string& path, const std::vector<BYTE>& bytes)
{
    HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write, as on a full disk, counts as a failure too. The partial file stays behind and
    // goes when the staging folder is removed.
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// --- Save ---

// Adds the plain files of a folder below the program folder ("gfx\" or
// "gfx\clock\"), raising the progress from `from` to `to`; false when a
// file cannot be added.
bool AddFolder(PackageWriter& writer, const std::u16string& folder, double from, double to)
{
    const std::vector<std::u16string> files = PlainFiles(InProgramFolder(folder));
    // An empty or missing folder adds nothing and still succeeds; the test also avoids a division
    // by zero.
    const double step = files.empty() ? 0 : (to - from) / static_cast<double>(files.size());
    // A stop ends the loop but the result is still true, so callers must ask SaveStopped again
    // before going on.
    for (size_t i = 0; i < files.size() && !SaveStopped(); ++i) {
        if (!writer.AddFile(InProgramFolder(folder + files[i]).c_str(), folder + files[i])) {
            JobLog(u"Cannot add %s", files[i].c_str());
            return false;
        }
        // Worked out from the index, not added up, so the last file lands on `to`: 50 files from 0
        // to 89 give 1.78 after the first and 89 after the last.
        themeJobs.progress = from + step * static_cast<double>(i + 1);
    }
    return true;
}

// Puts the finished package in the place of the old one.
bool PlaceFinishedPackage(const std::u16string& finished, const std::u16string& package)
{
    // MoveFile fails if its target exists, so it serves only when there is no old package.
    // DeleteAndRenameFile takes the destination first, the reverse of MoveFile.
    if (GetFileAttributes(package.c_str()) == INVALID_FILE_ATTRIBUTES)
        return MoveFile(finished.c_str(), package.c_str());
    return DeleteAndRenameFile(package.c_str(), finished.c_str());
}

// --- Load ---

void ShowRefusal(LPCWSTR text, std::u16string_view what)
{
    WCHAR line[MAX_PATH];
    FormatString(line, MAX_PATH, u"%s %s", text, std::u16string(what).c_str());
    // State 3 replaces the running load's 2 and keeps the message up after the job has ended. It
    // does not stop the load: callers must still return false.
    themeJobs.busy = 3;
    SetJobTexts(nullptr, nullptr, line);
}

std::u16string PackageFileName(const WCHAR* path)
{
    const WCHAR* last = wcsrchr(path, u'\\');
    // "\Program Files\Kelvo\picked.kelvo" gives "picked.kelvo"; a path without a backslash is
    // returned whole.
    return last != nullptr ? last + 1 : path;
}

// Filled by ReadThemeReg before anything is staged. Creating the folders, placing the entries and
// swapping must all use these same paths, or files would be staged in one folder and looked for in
// another.
struct LoadPlan {
    ThemeRegValues values;
    std::u16string clockPath, clock2Path;  // in force once theme.reg is applied
};

// The required files, in their order; false, with the message, at the
// first one missing.
bool HasRequiredFiles(const std::vector<PackageEntry>& entries)
{
    themeJobs.progress = 1;
    for (const WCHAR* required : ThemeRequiredFiles) {
        if (FindEntry(entries, required) == nullptr) {
            JobLog(u"Missed file: %s", required);
            ShowRefusal(settingsTexts.invalidTheme, required);
            return false;
        }
        // Each file found adds an equal share of the 19 points between 1 and 20. LoadPackage then
        // sets exactly 20, which removes any rounding.
        themeJobs.progress += (LoadChecked - 1) / ThemeRequiredFileCount;
    }
    return true;
}

bool ReadThemeReg(PackageReader& reader, const PackageEntry& entry, InflateBudget& budget, LoadPlan& plan)
{
    std::vector<BYTE> bytes;
    PackageProblem problem;
    // The same budget goes on to StageEntries, so theme.reg and the other entries draw on one
    // allowance.
    if (!reader.Inflate(entry, budget, bytes, problem)) {
        JobLog(u"Cannot read theme.reg");
        ShowRefusal(settingsTexts.refusedTheme, u"theme.reg");
        return false;
    }
    if (!ParseThemeReg(bytes.data(), bytes.size(), plan.values)) {
        JobLog(u"Refused theme.reg: a clock folder is no folder name");
        ShowRefusal(settingsTexts.refusedTheme, u"theme.reg");
        return false;
    }
    const auto& clock = plan.values.texts[ThemeClockPath];
    const auto& clock2 = plan.values.texts[ThemeClock2Path];
    // A clock folder named by the theme wins; otherwise the present setting stays in force, and
    // the package's clock files must go to that folder.
    plan.clockPath = clock ? *clock : UsableClockPath(stored.ClockPath);
    plan.clock2Path = clock2 ? *clock2 : UsableClockPath(stored.Clock2Path);
    return true;
}

bool CreateStaging(const LoadPlan& plan)
{
    const std::u16string staging = InProgramFolder(StagingFolderName);
    // CreateDirectory fails on a folder that exists, so staging left over from an earlier load
    // ends this one instead of mixing with it.
    bool made = CreateDirectory(staging.c_str(), nullptr) && CreateDirectory((staging + u"\\gfx").c_str(), nullptr);
    for (const std::u16string& clock : {plan.clockPath, plan.clock2Path})
        if (made && !clock.empty()) {
            const std::u16string folder = staging + u"\\gfx\\" + FolderOf(clock);
            // Both settings may name the same folder. The second creation then fails, and finding
            // the folder there is enough.
            made = CreateDirectory(folder.c_str(), nullptr) ||
                   GetFileAttributes(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
        }
    return made;
}

// Every entry with a place, inflated into the staging folder; false on a
// stop or a failure.
bool StageEntries(PackageReader& reader, const std::vector<PackageEntry>& entries, InflateBudget& budget,
                  const LoadPlan& plan)
{
    const std::u16string staging = InProgramFolder(StagingFolderName) + u"\\";
    // Needs at least one entry, which HasRequiredFiles has made sure of. With 50 entries each adds
    // 0.4 on the way from 20 to 40.
    const double step = (LoadStaged - LoadChecked) / static_cast<double>(entries.size());
    std::vector<BYTE> bytes;
    for (const PackageEntry& entry : entries) {
        if (LoadStopped()) return false;
        // Added before the entry is judged, so that skipped entries move the bar as well and the
        // total comes out at 40.
        themeJobs.progress += step;
        const std::u16string place = LandingPlace(entry.name, plan.clockPath, plan.clock2Path);
        // theme.reg has been read already and is not staged. An entry without a place is skipped
        // with a log line, not refused.
        if (place.empty() || place == u"theme.reg") {
            if (place.empty()) JobLog(u"Skipped %s", entry.name.c_str());
            continue;
        }
        PackageProblem problem;
        if (!reader.Inflate(entry, budget, bytes, problem)) {
            JobLog(u"Cannot read %s", entry.name.c_str());
            ShowRefusal(settingsTexts.refusedTheme, entry.name);
            return false;
        }
        if (!WriteWholeFile(staging + place, bytes)) {
            JobLog(u"Cannot write %s", place.c_str());
            // No refusal is shown here: the trouble is with the device's storage, not with the
            // package. The load just ends as failed.
            return false;
        }
    }
    // One listing of the staged gfx folder instead of a device request a file.
    const std::vector<std::u16string> staged = PlainFiles(staging + u"gfx\\");
    for (const WCHAR* required : ThemeRequiredFiles) {
        // "gfx/topbar.png" becomes "topbar.png", the form in which PlainFiles lists it. Case is
        // ignored below because a staged file keeps the spelling of its entry.
        const std::u16string_view name = std::u16string_view(required).substr(std::u16string_view(u"gfx/").size());
        if (std::none_of(staged.begin(), staged.end(),
                         [name](const std::u16string& file) { return SameNoCase(file, name); }))
            return false;
    }
    return true;
}

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name)
{
    // Compares case as well. In SwapFolder an old "A.png" thus does not match a staged "a.png"; it
    // is deleted first, and the new file is then moved in as if it had no forerunner.
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Empties a folder of the program folder ("gfx\" or "gfx\clock\") of its
// plain files and moves the staged files of the same folder in. A file of
// the same name is replaced by renaming over it, which costs no device
// request (a delete costs two); the others are deleted.
bool SwapFolder(const std::u16string& folder, double from, double to)
{
    const std::u16string target = InProgramFolder(folder);
    // Needed when the theme brings a clock folder the device does not have yet. If the folder
    // exists the call fails, which is ignored.
    CreateDirectory(target.substr(0, target.size() - 1).c_str(), nullptr);
    const std::u16string staged = InProgramFolder(std::u16string(StagingFolderName) + u"\\" + folder);
    const std::vector<std::u16string> files = PlainFiles(staged), old = PlainFiles(target);
    // Deletes come before moves, so that old files which differ from a new name only in case are
    // out of the way.
    for (const std::u16string& file : old)
        if (!Contains(files, file)) DeleteFile((target + file).c_str());
    const double step = files.empty() ? 0 : (to - from) / static_cast<double>(files.size());
    bool moved = true;
    for (const std::u16string& file : files) {
        const std::u16string source = staged + file, destination = target + file;
        if (Contains(old, file) ? !DeleteAndRenameFile(destination.c_str(), source.c_str())
                                : !MoveFile(source.c_str(), destination.c_str())) {
            JobLog(u"Cannot move %s", file.c_str());
            // One failure does not end the loop: the old files are partly gone by now, so the rest
            // of the new ones still go in. The result only keeps the registry from being written.
            moved = false;
        }
        themeJobs.progress += step;
    }
    return moved;
}

bool SwapIn(const LoadPlan& plan)
{
    themeJobs.progress = LoadStaged;
    // A failure here does not keep the clock folders from being swapped below; the results are
    // only gathered.
    bool swapped = SwapFolder(u"gfx\\", LoadStaged, LoadEmptied);
    for (const std::u16string& clock : {plan.clockPath, plan.clock2Path})
        if (!clock.empty()) swapped &= SwapFolder(u"gfx\\" + clock, LoadEmptied, LoadMoved);
    themeJobs.progress = LoadMoved;
    // The registry last: a theme whose files are not all in is not named.
    return swapped && WriteThemeRegValues(plan.values);
}

bool LoadPackage(const WCHAR* path)
{
    PackageReader reader;
    std::vector<PackageEntry> entries;
    PackageProblem problem;
    const bool opened = reader.OpenFile(path);
    JobLog(u"LoadThemeEvent %d", opened ? 1 : 0);
    if (!opened || !reader.ReadEntries(entries, problem)) {
        JobLog(u"Refused theme: %s", problem.entry.c_str());
        // If no entry is to blame, as when the file cannot be opened, the package's own file name
        // is shown instead.
        ShowRefusal(settingsTexts.refusedTheme, problem.entry.empty() ? PackageFileName(path) : problem.entry);
        return false;
    }
    const PackageEntry* themeReg = FindEntry(entries, u"theme.reg");
    JobLog(u"LoadThemeEvent .REG %d", themeReg != nullptr ? 1 : -1);
    // Without theme.reg the load fails with no message of its own; a missing required file has
    // already been named by HasRequiredFiles.
    if (themeReg == nullptr || !HasRequiredFiles(entries)) return false;
    themeJobs.progress = LoadChecked;
    SetJobTexts(settingsTexts.loadingTheme, nullptr, nullptr);
    InflateBudget budget;
    LoadPlan plan;
    if (!ReadThemeReg(reader, *themeReg, budget, plan)) return false;
    // Clears what an interrupted load may have left, since CreateStaging needs the folder to be
    // absent.
    RemoveStaging();
    const bool staged = CreateStaging(plan) && StageEntries(reader, entries, budget, plan);
    // Nothing is changed before this point; from here the swap runs to its end.
    const bool loaded = staged && !LoadStopped() && SwapIn(plan);
    // Runs after success, failure and stop alike, so staged files that were not moved do not stay
    // on the device.
    RemoveStaging();
    return loaded;
}

}  // namespace

// Maps an entry's name to its path below the program folder, or to an empty text if it has no
// place there. With the clock path "clock\", "gfx/a.png" gives "gfx\a.png" and "GFX/Clock/1.png"
// gives "gfx\clock\1.png": folders take the spelling used here and in the setting, file names keep
// the entry's.
std::u16string LandingPlace(std::u16string_view entry, std::u16string_view clockPath, std::u16string_view clock2Path)
{
    if (SameNoCase(entry, u"theme.reg")) return u"theme.reg";
    constexpr std::u16string_view Gfx = u"gfx/";
    if (entry.size() <= Gfx.size() || !SameNoCase(entry.substr(0, Gfx.size()), Gfx)) return {};
    const std::u16string_view rest = entry.substr(Gfx.size());
    const size_t slash = rest.find(u'/');
    if (slash == std::u16string_view::npos) return u"gfx\\" + std::u16string(rest);
    const std::u16string_view folder = rest.substr(0, slash), name = rest.substr(slash + 1);
    // Drops an entry for the folder itself, such as "gfx/clock/", and one lying deeper than a
    // clock folder.
    if (name.empty() || name.find(u'/') != std::u16string_view::npos) return {};
    for (const std::u16string_view clock : {clockPath, clock2Path})
        if (!clock.empty() && SameNoCase(folder, FolderOf(clock)))
            return u"gfx\\" + std::u16string(clock) + std::u16string(name);
    return {};
}

void SaveThemeJob()
{
    JobLog(u"Start: SaveThemeEvent");
    ArmKeepAwakeTimer();
    // Cleared first, as SaveStopped would otherwise take the last save's cancel for a new one.
    themeJobs.saveCancelled = 0;
    themeJobs.saveFailed = 0;
    themeJobs.busy = 1;
    themeJobs.panelFade = 2;
    themeJobs.progress = 0;
    const std::u16string unfinished = InProgramFolder(UnfinishedPackageName);
    PackageWriter writer;
    bool written = writer.Create(unfinished.c_str()) && AddFolder(writer, u"gfx\\", 0, SaveClockStart);
    // The marks are set even if a folder was skipped or empty, so the bar reaches each stage
    // either way.
    themeJobs.progress = SaveClockStart;
    const std::u16string clock = UsableClockPath(stored.ClockPath), clock2 = UsableClockPath(stored.Clock2Path);
    if (written && !SaveStopped() && !clock.empty())
        written = AddFolder(writer, u"gfx\\" + clock, SaveClockStart, SaveClock2Start);
    themeJobs.progress = SaveClock2Start;
    if (written && !SaveStopped() && !clock2.empty())
        written = AddFolder(writer, u"gfx\\" + clock2, SaveClock2Start, SaveThemeRegStart);
    themeJobs.progress = SaveThemeRegStart;
    if (written && !SaveStopped()) {
        // The file is written afresh just before it is added, so the package does not carry an
        // older theme.reg.
        written = WriteThemeRegFile() && writer.AddFile(InProgramFolder(u"theme.reg").c_str(), u"theme.reg");
        themeJobs.progress = SaveAdded;
        JobLog(u"Theme created %d", written ? 1 : 0);
    }
    // Close stands on the left so that it runs after a failure too; the file must be closed before
    // it is renamed or deleted.
    written = writer.Close() && written;
    if (written && !SaveStopped()) written = PlaceFinishedPackage(unfinished, InProgramFolder(ThemePackageName));
    // A failed or cancelled save leaves no unfinished package. The finished one from an earlier
    // save is not touched here.
    if (!written || themeJobs.saveCancelled) DeleteFile(unfinished.c_str());
    // A save stopped between files still has `written` true, so a cancel is not reported as a
    // failure.
    themeJobs.saveFailed = written ? 0 : 1;
    // busy is not cleared here, and progress stays below 100: ending the job is left to this
    // timer.
    SetTimer(settingsProgram.mainWindow, THEME_SAVED_TIMER, 0, nullptr);
}

void LoadThemeJob()
{
    JobLog(u"Start: LoadThemeEvent %s", themeJobs.loadPath);
    ArmKeepAwakeTimer();
    // Must be 0 before LoadPackage, where LoadStopped would read an old failure as a stop.
    themeJobs.loadFailed = 0;
    themeJobs.busy = 2;
    themeJobs.panelFade = 2;
    themeJobs.progress = 0;
    const bool loaded = LoadPackage(themeJobs.loadPath);
    if (!loaded) themeJobs.loadFailed = 1;
    JobLog(u"Theme loaded %d", static_cast<int>(themeJobs.loadFailed));
    // After a refusal busy is 3 by now and stays so, which lets the message outlast the job.
    SetTimer(settingsProgram.mainWindow, THEME_LOADED_TIMER, 0, nullptr);
}
