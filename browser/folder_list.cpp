/*
 * Fills the sub-folder list or the sound and theme list from the file system, paints it through a
 * ring of reusable row pictures and turns taps on it into moves between folders, lists and the
 * grid. A load reads the folder named in browser.place, sets the scroll range, builds the rows and
 * marks the ring empty; the next draw renders the pictures and later draws refill those that
 * scrolled out. Row text depends on browser.place.mode, so the mode is set before anything is
 * drawn. A slide needs the old screen captured before the rows are replaced.
 */
#include "browser/folder_list.h"

#include "browser/browser_state.h"
#include "browser/frame.h"
#include "browser/graphics.h"
#include "browser/picture_grid.h"
#include "browser/pickers.h"
#include "browser/popups.h"
#include "browser/startup.h"
#include "browser/texts.h"
#include "browser/touch.h"
#include "browser/transitions.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/cursor.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/text.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr COLORREF kRowText = 0x0A0A0A;
constexpr COLORREF kRowBackground = 0xFFFFFF;
constexpr int kRowFontWeight = 500;
constexpr int kTitleBarAlpha = 24;

FolderLists& Lists() { return browser.lists; }

// Drawing, hit testing and the scroll range share this height, so a tap lands on the row it points
// at.
int RowHeight() { return ScaleValue(28); }

bool IsRoot(const std::u16string& folder) { return folder == u"\\"; }

// The folder's entries as find data; nothing when it cannot be listed.
template <typename Visit> void ListEntries(const std::u16string& folder, Visit visit)
{
    const std::u16string pattern = IsRoot(folder) ? std::u16string(u"\\*") : folder + u"\\*";
    if (pattern.size() >= MAX_PATH) return;
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // Files and hidden entries are passed on too; each visitor filters for itself.
        visit(data);
    } while (FindNextFile(find, &data));
    FindClose(find);
}

bool IsVisibleFolder(const WIN32_FIND_DATA& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}

// The folder and a name as one path, or empty when it would not fit: cut,
// it would name another file.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    std::u16string path = IsRoot(folder) ? u"\\" + name : folder + u"\\" + name;
    return path.size() < MAX_PATH ? path : std::u16string();
}

bool Matches(LPCWSTR name) { return browser.place.themeMode ? IsThemePackageFile(name) : IsSoundFile(name); }

void SortByName(std::vector<std::u16string>& names) { std::stable_sort(names.begin(), names.end(), LessByName); }

// What a row shows: a folder's name without its "\", a file's name.
std::u16string RowText(const ListRow& row)
{
    if (browser.place.mode == BrowseFolderList) return row.text.size() > 1 ? row.text.substr(1) : row.text;
    // A full path begins with its separator, so its first character is what to search for:
    // "\Sounds\Bell" gives "Bell".
    const size_t last = row.text.find_last_of(row.text.empty() ? u'\\' : row.text[0]);
    return last == std::u16string::npos ? row.text : row.text.substr(last + 1);
}

// slot is the place in the ring, row the index in the list. The sub-folder flag is stored by slot
// too, so it stays with its picture when the ring turns.
void RenderRow(int slot, int row)
{
    FolderLists& lists = Lists();
    const ListRow& entry = lists.rows[static_cast<size_t>(row)];
    rowRing[slot].RenderText(mainDisplay, ScaleValue(14), kRowFontWeight, kRowText, RowText(entry).c_str(), 0,
                             screenWidth, RowHeight(), 0, kRowBackground, false, 0);
    lists.ringHasSubFolders[slot] = entry.hasSubFolders;
    ++lists.rendered;
}

// The ring emptied for the rows just built.
void ResetRing()
{
    FolderLists& lists = Lists();
    // -1 makes the next draw render every slot, since the old pictures may show another list or
    // another width.
    lists.ringStart = -1;
    lists.ringFirstRow = 0;
    // Zero only when there are no rows, as the ring size is at least 1; drawing and refilling both
    // test for it before they take a remainder by it.
    lists.shownRows = std::min(RingSizeForScreen(), static_cast<int>(lists.rows.size()));
    lists.rendered = 0;
}

void BuildFolderRows()
{
    FolderLists& lists = Lists();
    const std::u16string folder = browser.place.listFolder;
    lists.rows.clear();
    for (const std::u16string& name : lists.subFolderNames) {
        // The name brings its own separator, so joining adds none, and at the root the name alone
        // is the path.
        const std::u16string path = IsRoot(folder) ? name : folder + name;
        lists.rows.push_back(ListRow{name, static_cast<BYTE>(FolderHasSubfolders(path.c_str()) ? 1 : 0)});
    }
    ResetRing();
    if (logEnabled) LogPrintf(u"ALmx=%d", lists.shownRows);
}

void BuildSoundRows()
{
    FolderLists& lists = Lists();
    lists.rows.clear();
    for (const std::u16string& path : lists.soundFiles) lists.rows.push_back(ListRow{path, 0});
    ResetRing();
}

void RenderListTitle(LPCWSTR text) { RenderTitle(listTitle, text); }

// position is 0 at the top and negative further down. With 40 rows of 28 pixels and 16 in the
// ring, -100 puts row 3 at the ring's top and shifts the block by -16.
void DrawRows(int position, bool folders)
{
    FolderLists& lists = Lists();
    const int rowHeight = RowHeight();
    const int count = static_cast<int>(lists.rows.size());
    if (lists.shownRows > 0) {
        if (lists.ringStart < 0) RenderRows(0);
        const int hidden = rowHeight * (count - lists.shownRows);
        int p = position;
        // Beyond the last full ring the pictures stay on the final rows and the block itself
        // moves: in that example hidden is 672, so -700 leaves p at -28.
        if (p < -hidden) {
            p += hidden;
            if (lists.ringFirstRow < count - lists.shownRows) RenderRows(count - lists.shownRows);
        } else if (p < 1) {
            RenderRows(-p / rowHeight);
            p %= rowHeight;
        }
        int y = p + ScaleValue(48);
        for (int k = 0; k < lists.shownRows; ++k) {
            const int slot = (lists.ringStart + k) % lists.shownRows;
            const GfxImage& row = rowRing[slot];
            const int top = y + (rowHeight - row.height) / 2;
            // Advanced before the skip below, so a row hidden by the title still takes up its
            // height.
            y += rowHeight;
            // Under the title bar.
            if (top <= ScaleValue(32)) continue;
            if (!folders) {
                row.DrawWhole(mainDisplay, ScaleValue(6), top, DrawColorKey, 32);
                continue;
            }
            folderIcon.DrawWhole(mainDisplay, ScaleValue(6), top + (row.height - folderIcon.height) / 2, DrawColorKey,
                                 32);
            row.DrawWhole(mainDisplay, ScaleValue(6) + folderIcon.width, top, DrawColorKey, 32);
            if (lists.ringHasSubFolders[slot])
                subFolderMarker.DrawWhole(mainDisplay, screenWidth - ScaleValue(10) - subFolderMarker.width,
                                          top + (row.height - subFolderMarker.height) / 2, DrawColorKey, 32);
        }
    }
    barImage.Draw(mainDisplay, 0, ScaleValue(16), screenWidth, ScaleValue(32), DrawBlend, kTitleBarAlpha);
    listTitle.DrawWhole(mainDisplay, (screenWidth - listTitle.width) / 2,
                        (ScaleValue(28) / 2 - listTitle.height) / 2 + ScaleValue(24), DrawColorKey, 32);
    lists.lastPosition = position;
}

// The list as it is drawn now, for a slide.
void CaptureList(GfxImage& image)
{
    if (!mainDisplay.BeginDraw()) return;
    DrawModeContent();
    CaptureLayout(image);
}

// From the folder list: the new list comes in from the right or the left.
void SlideFolderList(GfxImage& before, SlideDirection direction)
{
    GfxImage after;
    // The new rows must be loaded by now; they are captured from the top, which is where the slide
    // comes to rest.
    browser.scroll.position = 0;
    CaptureList(after);
    if (direction == SlideLeft) SlideTransition(before, after, 0, 0, 0, 0, SlideLeft, false, SlideStepPause, false);
    else SlideTransition(after, before, 0, 0, 0, 0, SlideRight, false, SlideStepPause, false);
}

// Division truncates towards zero, so a point less than one row above the list also gives row 0;
// the pen handlers compare y with the scroll position as well. At base scale and position -100, y
// 120 gives 170 / 28, row 6.
int RowAt(int y) { return (y - ScaleValue(50) - browser.scroll.position) / RowHeight(); }

RECT RowBand(int row, int left, int right)
{
    const LONG top = ScaleValue(50) + browser.scroll.position + row * RowHeight();
    return RECT{left, top, right, top + RowHeight()};
}

bool InListBand(int y, int top) { return y >= top && y < screenHeight - ScaleValue(50); }

// The row's folder under listFolder, which becomes listFolder; false when
// the path would not fit.
bool OpenFolderRow(int row)
{
    BrowsePlace& place = browser.place;
    const std::u16string& name = Lists().rows[static_cast<size_t>(row)].text;
    const std::u16string folder = place.listFolder;
    const std::u16string path = IsRoot(folder) ? name : folder + name;
    // Checked before either copy, so a path that is refused leaves place as it was.
    if (path.size() >= MAX_PATH) return false;
    StringCchCopy(place.returnFolder, MAX_PATH, place.listFolder);
    StringCchCopy(place.listFolder, MAX_PATH, path.c_str());
    return true;
}

}  // namespace

int RingSizeForScreen() { return std::clamp(browser.grid.metrics.ringSize, 1, MaxRingRows); }

// Equal names compare false both ways, as std::stable_sort requires. "ab" goes before "ABC": the
// first two characters match without regard to case and the length decides.
bool LessByName(const std::u16string& a, const std::u16string& b)
{
    const size_t shorter = std::min(a.size(), b.size());
    for (size_t i = 0; i < shorter; ++i) {
        const wint_t left = towlower(a[i]), right = towlower(b[i]);
        if (left != right) return left < right;
    }
    return a.size() < b.size();
}

void ScrollRangeFromCount(int count)
{
    ScrollState& scroll = browser.scroll;
    const int h = screenHeight, rowHeight = RowHeight();
    // A screen 320 high with 40 rows of 28 gives 160 - 1120 = -960, which lets the end of the list
    // rise to near the middle of the screen.
    const int lowest = h / 2 - count * rowHeight;
    if (count < h / rowHeight - 3) {
        scroll.position = 0;
        scroll.lowest = 0;
    } else {
        scroll.lowest = lowest;
        scroll.position = std::clamp(scroll.position, lowest, 0);
    }
    if (logEnabled) LogPrintf(u"nF=%d mc=%d", count, lowest);
}

bool FolderHasSubfolders(LPCWSTR path)
{
    if (_wcsicmp(path, u"\\windows") == 0) return true;
    bool found = false;
    ListEntries(path, [&](const WIN32_FIND_DATA& data) { found = found || IsVisibleFolder(data); });
    return found;
}

bool LoadFolderList()
{
    FolderLists& lists = Lists();
    const std::u16string folder = browser.place.listFolder;
    lists.subFolderNames.clear();
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ListEntries(folder, [&](const WIN32_FIND_DATA& data) {
        if (!IsVisibleFolder(data)) return;
        const std::u16string name = std::u16string(u"\\") + data.cFileName;
        // A folder whose full path would not fit is left out here, so no row is made that could
        // not be opened.
        if (!JoinPath(folder, data.cFileName).empty()) lists.subFolderNames.push_back(name);
    });
    SortByName(lists.subFolderNames);
    RenderListTitle(browser.place.listFolder);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ScrollRangeFromCount(static_cast<int>(lists.subFolderNames.size()));
    BuildFolderRows();
    if (logEnabled) LogPrintf(u"loaded folder");
    return true;
}

// Appends to soundFolders without clearing it, as each level of the recursion adds to the same
// list; the outermost caller has to empty it first.
int FindSoundFolders(const std::u16string& folder)
{
    FolderLists& lists = Lists();
    if (logEnabled) LogPrintf(u"ds:%s", (IsRoot(folder) ? std::u16string(u"\\*") : folder + u"\\*").c_str());
    int count = 0;
    bool matched = false;
    std::vector<std::u16string> below;
    ListEntries(folder, [&](const WIN32_FIND_DATA& data) {
        // The first match records the folder once; later matching files fall through to the folder
        // test and drop out there.
        if (!matched && Matches(data.cFileName)) {
            lists.soundFolders.push_back(folder);
            if (logEnabled) LogPrintf(u"sf:%s", folder.c_str());
            ++count;
            matched = true;
        } else if (IsVisibleFolder(data)) {
            const std::u16string path = JoinPath(folder, data.cFileName);
            if (!path.empty()) below.push_back(path);
        }
    });
    // Depth first, once this folder's listing is closed.
    for (const std::u16string& path : below) {
        if (logEnabled) LogPrintf(u"s:%s", path.c_str());
        count += FindSoundFolders(path);
    }
    return count;
}

// Works in two passes: first the folders that hold a match, then a listing of each for its files.
// soundFiles is appended to, so the caller empties it.
int SearchAndListSoundFiles(const std::u16string& root)
{
    FolderLists& lists = Lists();
    lists.soundFolders.clear();
    FindSoundFolders(root);
    SortByName(lists.soundFolders);
    int count = 0;
    for (const std::u16string& folder : lists.soundFolders) {
        if (logEnabled) LogPrintf(u"search:%s", folder.c_str());
        std::vector<std::u16string> group;
        ListEntries(folder, [&](const WIN32_FIND_DATA& data) {
            if (!Matches(data.cFileName)) return;
            const std::u16string path = JoinPath(folder, data.cFileName);
            if (path.empty()) return;
            if (logEnabled) LogPrintf(u"mf:%s", path.c_str());
            group.push_back(path);
        });
        SortByName(group);
        lists.soundFiles.insert(lists.soundFiles.end(), group.begin(), group.end());
        count += static_cast<int>(group.size());
    }
    return count;
}

bool ScanSoundFiles()
{
    FolderLists& lists = Lists();
    lists.soundFiles.clear();
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int count = SearchAndListSoundFiles(browser.place.gridFolder);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ScrollRangeFromCount(count);
    WCHAR title[MAX_PATH + 16];
    FormatString(title, std::size(title), u"%s (%d)", browser.place.gridFolder, count);
    RenderListTitle(title);
    if (logEnabled) LogPrintf(u"nBM=%d mc=%d", count, browser.scroll.lowest);
    browser.scroll.position = 0;
    if (count > 0) {
        BuildSoundRows();
    } else {
        lists.rows.clear();
        ResetRing();
    }
    return true;
}

bool RecomputeSoundListRange()
{
    // The files are not searched again; only the pictures are given up, since they were rendered
    // for the old screen width.
    ScrollRangeFromCount(static_cast<int>(Lists().rows.size()));
    ResetRing();
    return true;
}

// Moves the ring one row at a time and renders just the rows that come into view. With 4 slots and
// first going from 0 to 2, row 4 replaces slot 0 and row 5 slot 1, and ringStart ends at 2.
void RenderRows(int first)
{
    FolderLists& lists = Lists();
    const int shown = lists.shownRows, count = static_cast<int>(lists.rows.size());
    if (shown <= 0) return;
    // An empty ring takes the rows from 0 on, whatever first asks for; another call is needed to
    // move it further.
    if (lists.ringStart < 0) {
        for (int slot = 0; slot < shown; ++slot) RenderRow(slot, slot);
        lists.ringStart = 0;
        lists.ringFirstRow = 0;
        return;
    }
    int j = lists.ringFirstRow;
    const int n = std::abs(first - j);
    if (n < shown && j < first) {
        while (j < first && j + shown < count) {
            RenderRow(lists.ringStart, j + shown);
            ++j;
            lists.ringStart = (lists.ringStart + 1) % shown;
        }
    } else if (n < shown && first < j) {
        while (first < j && j > 0) {
            --j;
            // Adding shown keeps the remainder from going negative when ringStart is 0.
            lists.ringStart = (lists.ringStart + shown - 1) % shown;
            RenderRow(lists.ringStart, j);
        }
    } else if (n >= shown) {
        j = std::clamp(first, 0, count - shown);
        for (int slot = 0; slot < shown; ++slot) RenderRow(slot, j + slot);
        lists.ringStart = 0;
    }
    lists.ringFirstRow = j;
}

bool DrawFolderList(int position)
{
    DrawRows(position, true);
    return true;
}

bool DrawSoundList(int position)
{
    DrawRows(position, false);
    return true;
}

bool EnterSoundList()
{
    BrowsePlace& place = browser.place;
    GfxImage before;
    // Captured while mode still names the old list, since the capture draws by mode.
    CaptureList(before);
    StringCchCopy(place.gridFolder, MAX_PATH, place.listFolder);
    place.mode = BrowseSoundList;
    ScanSoundFiles();
    browser.scroll.position = 0;
    GfxImage after;
    CaptureList(after);
    SlideTransition(before, after, 0, 0, 0, 0, SlideLeft, false, SlideStepPause, false);
    ClearFling();
    return true;
}

bool LeaveSoundList()
{
    BrowsePlace& place = browser.place;
    ClearFling();
    GfxImage before;
    CaptureList(before);
    place.mode = BrowseFolderList;
    StringCchCopy(place.listFolder, MAX_PATH, place.returnFolder);
    LoadFolderList();
    SlideFolderList(before, SlideRight);
    browser.frame.buttonBarShown = 1;
    ClosePopup();
    browser.frame.scrollFade = 0;
    return true;
}

bool GoUpOneFolder()
{
    BrowsePlace& place = browser.place;
    ClearFling();
    WCHAR* last = wcsrchr(place.listFolder, u'\\');
    // "\A\B" is cut to "\A", while "\A" becomes the root instead of an empty path, and the root
    // stays the root.
    if (last == nullptr || last == place.listFolder) StringCchCopy(place.listFolder, MAX_PATH, u"\\");
    else *last = 0;
    GfxImage before;
    // listFolder has changed but the rows and the title picture have not, so this still shows the
    // folder being left.
    CaptureList(before);
    LoadFolderList();
    SlideFolderList(before, SlideRight);
    return true;
}

bool FolderListPenDown(int x, int y)
{
    PenState& pen = browser.pen;
    if (!InListBand(y, ScaleValue(16))) {
        // FolderListPenUp measures from pen.down, so a press outside the list must not leave an
        // earlier point there.
        pen.down = POINT{0, 0};
        return false;
    }
    if (y < browser.scroll.position + ScaleValue(20)) return false;
    // The title strip runs from 16 to 44 base pixels. A press on it returns before StartDrag, so
    // it starts no scrolling.
    if (y < ScaleValue(16) + ScaleValue(28)) {
        pen.down = POINT{x, y};
        pen.titlePressed = 1;
        pen.highlight = RECT{0, ScaleValue(21), screenWidth, ScaleValue(44)};
        return true;
    }
    StartDrag(x, y);
    const int row = RowAt(y);
    if (row >= 0 && row < static_cast<int>(Lists().rows.size()) && x < screenWidth - ScaleValue(40)) {
        pen.pressedFolderRow = row;
        pen.highlight = RowBand(row, ScaleValue(5), screenWidth - ScaleValue(10) - subFolderMarker.width);
    }
    return true;
}

bool FolderListPenUp(int x, int y)
{
    PenState& pen = browser.pen;
    BrowsePlace& place = browser.place;
    if (!IsNearPenDown(pen.down, x, y, 10)) return false;
    // With listInput set a tap leads to the sound list, otherwise to the picture grid.
    const bool listSet = pen.listInput != 0;
    if (pen.titlePressed && y >= ScaleValue(16) && y < ScaleValue(44)) {
        StringCchCopy(place.returnFolder, MAX_PATH, place.listFolder);
        if (listSet) return EnterSoundList();
        CaptureList(capturedScreen);
        SlideToGrid();
        return true;
    }
    if (!PressedLongerThan80() || y < browser.scroll.position + ScaleValue(20)) return false;
    const int row = RowAt(y);
    const int count = static_cast<int>(Lists().rows.size());
    if (!listSet && logEnabled) LogPrintf(u"pressed folder %d(%d)", row, count);
    if (row < 0 || row >= count) return false;
    // Read now, because LoadFolderList replaces the rows.
    const bool hadSubFolders = Lists().rows[static_cast<size_t>(row)].hasSubFolders != 0;
    const bool rightStrip = x >= screenWidth - ScaleValue(40);
    GfxImage before;
    CaptureList(before);
    if (!OpenFolderRow(row)) return false;
    LoadFolderList();
    if (listSet) {
        if (!rightStrip) {
            place.mode = BrowseFolderList;
            return EnterSoundList();
        }
        SlideFolderList(before, SlideLeft);
        return true;
    }
    // Without sub-folders the strip acts like the rest of the row and leads to the grid.
    if (rightStrip && hadSubFolders) {
        SlideFolderList(before, SlideLeft);
        return true;
    }
    capturedScreen = std::move(before);
    SlideToGrid();
    return true;
}

bool SoundListPenDown(int x, int y)
{
    PenState& pen = browser.pen;
    if (!InListBand(y, ScaleValue(56))) return false;
    StartDrag(x, y);
    const int row = RowAt(y);
    // The first test keeps RowAt from being negative here, so only the upper bound is left to
    // check.
    if (y >= browser.scroll.position + ScaleValue(50) && row < static_cast<int>(Lists().rows.size())) {
        pen.pressedSoundRow = row;
        pen.highlight = RowBand(row, 0, screenWidth);
    }
    return true;
}

bool SoundListPenUp(int x, int y)
{
    PenState& pen = browser.pen;
    FolderLists& lists = Lists();
    if (!IsNearPenDown(pen.down, x, y, 10) || !PressedLongerThan80() || y < browser.scroll.position + ScaleValue(50))
        return false;
    const int row = RowAt(y);
    if (row < 0 || row >= static_cast<int>(lists.rows.size()) || row != pen.pressedSoundRow) return false;
    // Set before the popup opens: the frame marks this row while a popup is up, and
    // CurrentSoundPath reads it.
    lists.currentSound = row;
    if (browser.place.themeMode) OpenThemeConfirm();
    else OpenSoundMenu();
    return true;
}

// The pointer belongs to the row's string and holds only until the rows are rebuilt. The index is
// tested against the present rows because a reload here does not reset it.
LPCWSTR CurrentSoundPath()
{
    const FolderLists& lists = Lists();
    if (lists.currentSound < 0 || lists.currentSound >= static_cast<int>(lists.rows.size())) return u"";
    return lists.rows[static_cast<size_t>(lists.currentSound)].text.c_str();
}
