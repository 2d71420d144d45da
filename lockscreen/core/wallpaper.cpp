/*
 * Chooses, steps through and loads the lock screen's background picture, with a separate choice
 * for portrait and landscape. InitWallpaperChoice turns the two settings into either a single file
 * or an open folder search kept in WallpaperSide. NextWallpaper moves that search on and stores
 * the new path in the side's file, and LoadWallpaper reads the path for the current layout and
 * fills framePictures.wallpaper and the GIF counters. The settings have to be read before the
 * choice is made, and the choice made before the picture is loaded, which is the order
 * WallpaperPathChanged keeps.
 */
#include "lockscreen/core/wallpaper.h"

#include "foundation/helpers.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/suite_options.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/core/timers.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/time.h"

#include <cstdlib>

WallpaperState& wallpaper = lockScreen.wallpaper;

namespace {

// The value a side is chosen from; it is rewritten with the fallback picture
// or the folder's trailing backslash.
struct SideValue {
    WallpaperSide& side;
    // Points into lockSettings and is edited in place, so that NextWallpaper and LoadWallpaper
    // later find the fallback path or the folder with its separator there. It needs room for
    // WallpaperPathLength characters.
    WCHAR* value;
    const WCHAR* fallback;
    const WCHAR* logFormat;
};

bool HasExtension(LPCWSTR name, const char16_t (&extension)[4])
{
    const size_t length = name != nullptr ? wcslen(name) : 0;
    // A null name counts as length 0 and leaves here too; without this test the tail pointer would
    // lie before the start of the name.
    if (length < 4) return false;
    const WCHAR* tail = name + length - 4;
    if (tail[0] != u'.') return false;
    // The name's letters are raised to capitals but the extension's are not, so callers must pass
    // capitals: "a.jpg" has the tail ".jpg" and matches "JPG".
    for (int i = 0; i < 3; ++i)
        if (towupper(tail[i + 1]) != extension[i]) return false;
    return true;
}

bool IsLandscapeLayout() { return layoutRotation == ScreenRotation90 || layoutRotation == ScreenRotation270; }

void CloseSearch(WallpaperSide& side)
{
    // Two values mean that nothing is open: null before a search, and INVALID_HANDLE_VALUE after
    // FindFirstFile failed. Neither may go to FindClose.
    if (side.search != nullptr && side.search != INVALID_HANDLE_VALUE) FindClose(side.search);
    side.search = nullptr;
}

// Opens the folder's search again at its first picture; false when it
// cannot be opened.
bool OpenSearch(WallpaperSide& side, LPCWSTR folder, WIN32_FIND_DATA& found)
{
    CloseSearch(side);
    WCHAR pattern[MAX_PATH];
    bool truncated = false;
    // No separator is added, so the folder must already end in one: "\Pics\" gives "\Pics\*.jpg".
    FormatStringChecked(pattern, MAX_PATH, &truncated, u"%s*.jpg", folder);
    if (truncated) return false;
    side.search = FindFirstFile(pattern, &found);
    return side.search != INVALID_HANDLE_VALUE;
}

// Steps the open search count times; true when the last step found a picture.
bool StepSearch(WallpaperSide& side, DWORD count, WIN32_FIND_DATA& found)
{
    bool last = false;
    // With count 0 the loop does not run and the result is false. Each step reads into next, so a
    // step past the end leaves found at the last picture reached.
    for (DWORD i = 0; i < count; ++i) {
        WIN32_FIND_DATA next{};
        last = FindNextFile(side.search, &next) != 0;
        if (last) found = next;
    }
    return last;
}

// 0 to 9 steps from the tick count and the random generator seeded with it.
DWORD RandomSteps()
{
    const DWORD tick = GetTickCount();
    // Seeding on each call ties the draw to the tick count alone, so two calls within the same
    // tick give the same number of steps.
    std::srand(tick);
    return ((tick & 10) + static_cast<DWORD>(std::rand())) % 10;
}

void SetCurrentFile(WallpaperSide& side, LPCWSTR folder, const WIN32_FIND_DATA& found)
{
    bool truncated = false;
    FormatStringChecked(side.file, MAX_PATH, &truncated, u"%s%s", folder, found.cFileName);
    // A cut path would name some other file.
    if (truncated) side.file[0] = 0;
}

// Settles one orientation: an empty value gets the fallback picture, a value with a picture
// extension is left as a single file, and anything else is tried as a folder. folderMode is set to
// 1 here but not cleared, so the caller has to clear it first.
void ChooseSide(const SideValue& choice, bool landscape)
{
    WallpaperSide& side = choice.side;
    WCHAR* value = choice.value;
    // A new choice: the search of the last one is of no more use.
    CloseSearch(side);
    if (value[0] == 0) {
        FormatString(value, WallpaperPathLength, u"%s\\gfx\\%s", program.programFolder, choice.fallback);
        // The landscape fallback is finished here. The portrait one goes on to the next test,
        // where its .jpg ending stops it as a single file.
        if (landscape) return;
    }
    if (IsBmpName(value) || IsJpgName(value) || IsPngName(value) || IsGifName(value)) return;

    const size_t length = wcslen(value);
    // The length test keeps room for both the backslash and the closing zero. Without the
    // separator the folder's name would run into the pattern and into the file names.
    if (length > 0 && value[length - 1] != u'\\' && value[length - 1] != u'/' && length + 1 < WallpaperPathLength) {
        value[length] = u'\\';
        value[length + 1] = 0;
    }
    WIN32_FIND_DATA found{};
    bool open = OpenSearch(side, value, found);
    if (open && lockSettings.WallpaperRandom) {
        const DWORD steps = RandomSteps();
        // Too many steps for the folder lead back to its first picture: with three pictures and 5
        // steps, the third step already fails, so the search opens again. Zero steps also mean the
        // first picture.
        if (steps == 0 || !StepSearch(side, steps, found)) open = OpenSearch(side, value, found);
    }
    // With no picture found, folderMode stays 0 and LoadWallpaper takes the setting itself as the
    // path.
    if (!open) return;
    side.folderMode = 1;
    SetCurrentFile(side, value, found);
    if (logEnabled) LogPrintf(choice.logFormat, side.file, static_cast<int>(side.folderMode));
}

}  // namespace

bool IsBmpName(LPCWSTR name) { return HasExtension(name, u"BMP"); }
bool IsJpgName(LPCWSTR name) { return HasExtension(name, u"JPG"); }
bool IsPngName(LPCWSTR name) { return HasExtension(name, u"PNG"); }
bool IsGifName(LPCWSTR name) { return HasExtension(name, u"GIF"); }

void InitWallpaperChoice()
{
    // Cleared before choosing, or a side that was a folder before would keep cycling after a
    // change to a single file.
    wallpaper.portrait.folderMode = 0;
    wallpaper.landscape.folderMode = 0;
    ChooseSide({wallpaper.portrait, lockSettings.Wallpaper, u"wallpaper.jpg", u"P Directory:%s %d"}, false);
    ChooseSide({wallpaper.landscape, lockSettings.WallpaperL, u"wallpaperL.jpg", u"L Directory:%s %d"}, true);
}

// Puts the registry's values over the ones ChooseSide edited, so InitWallpaperChoice has to run
// afterwards to restore the fallback path or the trailing backslash.
void ReloadWallpaperValues()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    ReadOption(key, SuiteOption::Wallpaper,
               OptionFieldOf<SuiteOption::Wallpaper, &LockSettings::Wallpaper>(lockSettings));
    ReadOption(key, SuiteOption::WallpaperL,
               OptionFieldOf<SuiteOption::WallpaperL, &LockSettings::WallpaperL>(lockSettings));
    RegCloseKey(key);
}

void NextWallpaper()
{
    if (lockState.screenMode != ModeLock || IsMusicPanelActive()) return;
    const bool landscape = IsLandscapeLayout();
    WallpaperSide& side = landscape ? wallpaper.landscape : wallpaper.portrait;
    LPCWSTR folder = landscape ? lockSettings.WallpaperL : lockSettings.Wallpaper;
    // A single file has no next picture, so the request ends without a reload.
    if (!side.folderMode) return;
    // Adding 1 gives 1 to 10 steps, so a random draw of 0 still moves the search on.
    const DWORD steps = lockSettings.WallpaperRandom ? RandomSteps() + 1 : 1;

    WIN32_FIND_DATA found{};
    bool open = true;
    if (!StepSearch(side, steps, found)) {
        // Past the last picture: from the first again, by the same count.
        open = OpenSearch(side, folder, found);
        // A folder with one picture fails both steps and is opened a third time, which leaves that
        // same picture as the current one.
        if (open && !StepSearch(side, steps, found)) open = OpenSearch(side, folder, found);
    }
    if (open) {
        SetCurrentFile(side, folder, found);
    } else {
        CloseSearch(side);
        // The folder can no longer be opened or holds no pictures. Later requests now return early
        // until InitWallpaperChoice sets folder mode again.
        side.folderMode = 0;
    }
    LoadWallpaper();
    if (logEnabled) LogPrintf(u"Change Wallpaper");
    EnsureScreenTimer(0);
}

void LoadCentredOnBlack(LPCWSTR path)
{
    // The long side fitted to the screen's; a picture too large to decode
    // within the program's memory stays empty and leaves black.
    GfxLoadScreenPicture(framePictures.wallpaper, mainDisplay, path, 1, 0, 0);
    // The frame is composed whether or not the display shows it now.
    mainDisplay.BeginDraw();
    mainDisplay.Clear(0);
    // Half of the space left over goes on either side: a picture 320 wide on a screen 480 wide
    // starts at x 80.
    framePictures.wallpaper.DrawWhole(mainDisplay, (screenWidth - framePictures.wallpaper.width) / 2,
                                      (screenHeight - framePictures.wallpaper.height) / 2, DrawCopy, 32);
    // The same picture object is drawn above and loaded again here, so these two calls must keep
    // their order.
    framePictures.wallpaper.Load(mainDisplay, nullptr, 0, 0, 0, false);
    mainDisplay.EndDraw();
}

void LoadWallpaper()
{
    // The old picture and its frame count go first, because a missing file in folder mode takes
    // neither branch below and must not leave the previous ones behind.
    framePictures.wallpaper.Reset(false);
    wallpaper.gifFrameCount = 0;
    const bool landscape = IsLandscapeLayout();
    const WallpaperSide& side = landscape ? wallpaper.landscape : wallpaper.portrait;
    LPCWSTR source = side.folderMode ? side.file : landscape ? lockSettings.WallpaperL : lockSettings.Wallpaper;
    if (logEnabled) {
        LPCWSTR format = landscape ? (side.folderMode ? u"Cycle WallpaperL: %s" : u"WallpaperL: %s")
                                   : (side.folderMode ? u"Cycle Wallpaper: %s" : u"Wallpaper: %s");
        LogPrintf(format, source);
    }
    if (FileExists(source)) {
        const size_t length = wcslen(source);
        // The last letter alone picks the animation loader. The index relies on FileExists being
        // false for an empty path, which SetCurrentFile stores when a path is cut.
        if (source[length - 1] == u'F' || source[length - 1] == u'f') {
            int frames = 0;
            GfxLoadScreenAnimation(framePictures.wallpaper, mainDisplay, source, &frames);
            wallpaper.gifFrameCount = frames > 0 ? static_cast<DWORD>(frames) : 0;
        } else {
            LoadCentredOnBlack(source);
        }
    } else if (!side.folderMode) {
        // White, and of the back buffer's size as every loaded picture is,
        // so that it covers the screen in either orientation.
        framePictures.wallpaper.CreateBlank(mainDisplay, 0, 0, 0xFF, false, 0);
    }
    // Frames lie side by side in one strip: 1920 pixels with 4 frames make 480 each. A still
    // picture has count 0 and must not reach the division.
    wallpaper.gifFrameWidth =
        wallpaper.gifFrameCount != 0
            ? static_cast<int>(static_cast<DWORD>(framePictures.wallpaper.width) / wallpaper.gifFrameCount)
            : 0;
    if (!logEnabled) return;
    LogPrintf(u"WP FC=%d WD=%d CX=%d CY=%d", static_cast<int>(wallpaper.gifFrameCount), wallpaper.gifFrameWidth,
              static_cast<int>(framePictures.wallpaper.width), static_cast<int>(framePictures.wallpaper.height));
    if (wallpaper.gifFrameCount >= 2)
        for (DWORD frame = 1; frame <= wallpaper.gifFrameCount; ++frame)
            LogPrintf(u"Frame %d delay %d", static_cast<int>(frame),
                      static_cast<int>(framePictures.wallpaper.GetFrameDelay(static_cast<int>(frame))));
}

void RestartGifWallpaper() { wallpaper.gifPosition = 1.0; }

// The three steps before the load depend on each other's results: fresh values, then the choice
// made from them, then the GIF position back at 1 before the new strip replaces the old one.
void WallpaperPathChanged()
{
    ReloadWallpaperValues();
    InitWallpaperChoice();
    RestartGifWallpaper();
    LoadWallpaper();
}
