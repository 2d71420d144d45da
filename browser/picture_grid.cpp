/*
 * Lists a folder's pictures, sorts them and lays them out as square cells on one tall surface,
 * gridSurface. LoadPictureList runs the steps in order: list, sort, rows and scroll range,
 * background, title. It leaves the cells without thumbnails, so its callers request a worker pass
 * afterwards. That worker shares the picture list and the surface, so it is stopped before either
 * is rebuilt, and the slide and the cell shift hold gridSurfacePixels while they use the surface.
 * The last functions map between cell numbers and screen points at the current scroll position.
 */
#include "browser/picture_grid.h"

#include "browser/browser_state.h"
#include "browser/folder_list.h"
#include "browser/graphics.h"
#include "browser/texts.h"
#include "browser/thumbnail_worker.h"
#include "browser/transitions.h"
#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/cursor.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/shell_notify.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/timeconv.h"

#include <algorithm>

namespace {

constexpr COLORREF kTitleText = 0x0A0A0A;
constexpr COLORREF kTitleBackground = 0xC8C8C8;

bool IsRoot(LPCWSTR folder) { return folder[0] == u'\\' && folder[1] == 0; }

// The surface begins with half a screen of plain ground and 50 base pixels for the title. On a
// screen 800 high at 192 dpi the first row starts at 100 + 400 = 500.
int SurfaceTop() { return ScaleValue(50) + screenHeight / 2; }

// A cell's top-left corner on the surface.
POINT CellOrigin(int index)
{
    // With 4 columns of 120 at 192 dpi, index 7 is column 3 of row 1: x is 2 + 360 = 362 and y is
    // 120 below SurfaceTop.
    const GridMetrics& m = browser.grid.metrics;
    return POINT{ScaleValue(1) + m.cellSize * (index % m.columns), (index / m.columns) * m.cellSize + SurfaceTop()};
}

// The folder and the name as one path; false when it would not fit.
bool JoinPath(LPCWSTR folder, LPCWSTR name, WCHAR (&path)[MAX_PATH])
{
    // The root already is a backslash, so the general form would double it.
    const HRESULT joined = IsRoot(folder) ? StringCchPrintf(path, MAX_PATH, u"\\%s", name)
                                          : StringCchPrintf(path, MAX_PATH, u"%s\\%s", folder, name);
    return SUCCEEDED(joined);
}

// A time that cannot be converted becomes 0, so the file still gets a place in the order by time.
double LocalOleDate(const FILETIME& written)
{
    FILETIME local{};
    DATE date = 0;
    if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToVariantTime(&local, &date)) return 0.0;
    return date;
}

// Appends to the list, so the caller clears it first. A folder that cannot be read, or whose path
// is too long, adds nothing.
void ListFolder()
{
    PictureGrid& grid = browser.grid;
    const WCHAR* folder = browser.place.gridFolder;
    WCHAR pattern[MAX_PATH];
    if (!JoinPath(folder, u"*.*", pattern)) return;
    if (logEnabled) LogPrintf(u"LoadTN(B) %s", pattern);
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!IsPictureFile(data.cFileName)) continue;
        PictureEntry entry;
        // A name that does not fit is left out: cut, it would name another file.
        if (!JoinPath(folder, data.cFileName, entry.path)) continue;
        entry.time = LocalOleDate(data.ftLastWriteTime);
        grid.pictures.push_back(entry);
    } while (FindNextFile(find, &data));
    FindClose(find);
}

// rows, the lowest position, the scroll bar and the surface's height.
void LayOutRows()
{
    PictureGrid& grid = browser.grid;
    const GridMetrics& m = grid.metrics;
    const int count = static_cast<int>(grid.pictures.size());
    const int h = screenHeight;
    // Rounds up: 9 pictures in 4 columns take 3 rows, and none take 0.
    grid.rows = (m.columns + count - 1) / m.columns;
    // Scroll positions run from 0 down to this value, at which the last row ends 50 base pixels
    // below the middle of the screen.
    const int lowest = h / 2 - grid.rows * m.cellSize;
    const int baseHeight = h + h / 2;
    // With a height of 800, cells of 120 and thumbnails of 116, the limit is 6 - 2 = 4, so 5 rows
    // scroll: lowest is 400 - 600 = -200, the range runs from 200 to -400 and the thumb's value is
    // 640000 / 400 = 1600. The test for 0 guards that division.
    if (m.thumbSize > 0 && grid.rows > h / m.thumbSize - 2) {
        browser.scroll.lowest = lowest;
        grid.scrollRangeTop = h / 4;
        grid.scrollRangeBottom = lowest - h / 4;
        grid.scrollThumb = grid.scrollRangeBottom != 0 ? -(h * h / grid.scrollRangeBottom) : 0;
        grid.surfaceHeight = baseHeight + grid.rows * m.cellSize;
    } else {
        browser.scroll.lowest = 0;
        grid.scrollThumb = 0;
        grid.surfaceHeight = baseHeight;
    }
    // A list that has become shorter can leave the old position outside the new range.
    browser.scroll.position = std::clamp(browser.scroll.position, browser.scroll.lowest, 0);
}

}  // namespace

void ComputeGridMetrics()
{
    GridMetrics& m = browser.grid.metrics;
    const int w = screenWidth, h = screenHeight;
    // At least one column, since the cell size and the cell arithmetic divide by it. A width of
    // 480 at 192 dpi gives 480 / 120 = 4.
    m.columns = std::max(1, w / ScaleValue(60));
    m.cellSize = w / m.columns;
    // Cells are narrower than 256 pixels on every screen (two base cells at
    // most), where the byte arithmetic of the thumbnail size is this.
    m.thumbSize = m.cellSize - ScaleValue(2);
    // Uses the longer side, so the ring has the same size in portrait and landscape: 800 / 56 - 2
    // = 12 at 192 dpi.
    m.ringSize = std::max(w, h) / ScaleValue(28) - 2;
    m.leftZoneEnd = w / 3;
    m.rightZoneStart = w - w / 3;
}

// Names compare without regard to case, and when one is the start of the other the shorter counts
// as less. Whole paths are compared, but ListFolder gives all entries the same folder, so the file
// names decide.
bool LessByNameOrTime(const PictureEntry& a, const PictureEntry& b, BYTE sortByTime, BYTE ascending)
{
    bool less;
    if (sortByTime) {
        less = a.time < b.time;
    } else {
        const size_t lengthA = wcslen(a.path), lengthB = wcslen(b.path);
        const size_t shorter = std::min(lengthA, lengthB);
        size_t i = 0;
        while (i < shorter && towlower(a.path[i]) == towlower(b.path[i])) ++i;
        less = i < shorter ? towlower(a.path[i]) < towlower(b.path[i]) : lengthA < lengthB;
    }
    return less ? ascending != 0 : ascending == 0;
}

void SortPictures(std::vector<PictureEntry>& pictures, BYTE sortByTime, BYTE ascending)
{
    // A bottom-up merge that asks the predicate once per pair and takes the
    // right side only when it goes before the left: defined whatever the
    // predicate answers for equal entries.
    std::vector<PictureEntry> merged(pictures.size());
    // Sorted runs double in length with each round: 5 entries take rounds of width 1, 2 and 4.
    for (size_t width = 1; width < pictures.size(); width *= 2) {
        for (size_t left = 0; left < pictures.size(); left += 2 * width) {
            // Both ends are cut to the list's size, so a last run without a partner is simply
            // copied.
            const size_t middle = std::min(left + width, pictures.size());
            const size_t right = std::min(left + 2 * width, pictures.size());
            size_t i = left, j = middle, out = left;
            while (i < middle && j < right)
                merged[out++] =
                    LessByNameOrTime(pictures[j], pictures[i], sortByTime, ascending) ? pictures[j++] : pictures[i++];
            while (i < middle) merged[out++] = pictures[i++];
            while (j < right) merged[out++] = pictures[j++];
        }
        // After the swap the list holds this round's result and the other buffer is free to be
        // overwritten, so the list ends up sorted whatever the number of rounds.
        pictures.swap(merged);
    }
}

// With resortOnly set the worker is not stopped here, so the caller must have done it: the sort
// moves entries and the surface is made anew in both cases. The title comes last because it is
// drawn onto the new background.
void LoadPictureList(BYTE resortOnly)
{
    PictureGrid& grid = browser.grid;
    if (!resortOnly) {
        // The worker never walks a list that is being rebuilt.
        StopThumbnailWorker();
        grid.pictures.clear();
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        // Registered before the folder is read, so a file added during the listing still raises a
        // notification.
        RegisterFolderWatch();
        ListFolder();
    }
    if (!grid.pictures.empty()) SortPictures(grid.pictures, grid.sortByTime, grid.ascending);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    LayOutRows();
    MakeGridBackground(grid.surfaceHeight);
    RenderGridTitle();
    if (logEnabled) LogPrintf(u"nTB=%d MCY=%d", static_cast<int>(grid.pictures.size()), browser.scroll.lowest);
}

void RenderGridTitle()
{
    const PictureGrid& grid = browser.grid;
    WCHAR title[MAX_PATH + 16];
    if (grid.pictures.empty()) StringCchCopy(title, std::size(title), browser.place.gridFolder);
    else
        FormatString(title, std::size(title), u"%s (%d)", browser.place.gridFolder,
                     static_cast<int>(grid.pictures.size()));
    GfxImage text;
    text.RenderText(mainDisplay, TextHeight(), FW_NORMAL, kTitleText, title, DT_CENTER | DT_WORDBREAK, screenWidth,
                    screenHeight, -10, kTitleBackground, false, 0);
    const int y = (ScaleValue(28) / 2 - text.height) / 2 + ScaleValue(25) + screenHeight / 2;
    gridSurface.Compose(mainDisplay, text, (screenWidth - text.width) / 2, y, 0, 0, 0, 0, DrawColorKey, 32);
    if (grid.pictures.empty())
        gridSurface.Compose(mainDisplay, noPictureLabel, ScaleValue(8), ScaleValue(55) + screenHeight / 2, 0, 0, 0, 0,
                            DrawColorKey, 32);
}

void MakeGridBackground(int height)
{
    GfxImage ground;
    // Scaling is tried only once the picture has loaded; a failure of either step falls through to
    // the blank surface.
    if (LoadGfxPicture(ground, u"pbg.png") && gridSurface.Scale(mainDisplay, ground, screenWidth, height)) return;
    gridSurface.CreateBlank(mainDisplay, screenWidth, height, 0, false, 0);
}

void RegisterFolderWatch()
{
    PictureGrid& grid = browser.grid;
    // Drops the watch on the previous folder first, as the registration belongs to the window and
    // not to a folder.
    UnregisterFolderWatch();
    SHCHANGENOTIFYENTRY entry{};
    entry.dwEventMask = SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE;
    entry.pszWatchDir = browser.place.gridFolder;
    // Changes inside subfolders do not count, as the grid lists only the folder itself.
    entry.fRecursive = FALSE;
    grid.folderWatch = SHChangeNotifyRegister(browser.program.mainWindow, &entry) ? 1 : 0;
    if (logEnabled) LogPrintf(u"RD(%s) %d", browser.place.gridFolder, static_cast<int>(grid.folderWatch));
}

void UnregisterFolderWatch()
{
    PictureGrid& grid = browser.grid;
    if (!grid.folderWatch) return;
    SHChangeNotifyDeregister(browser.program.mainWindow);
    grid.folderWatch = 0;
}

void RefreshGrid()
{
    StopThumbnailWorker();
    LoadPictureList(0);
    // A folder that has become empty keeps its title and note and gets no pass.
    if (!browser.grid.pictures.empty()) RequestThumbnailPass();
}

// From names ascending, row 1 gives names descending and row 2 gives times ascending. A change of
// key starts ascending again, and an empty list leaves the settings as they are.
void ChangeSort(int row)
{
    PictureGrid& grid = browser.grid;
    if (grid.pictures.empty()) return;
    const BYTE byTime = row == 2 ? 1 : 0;
    if (grid.sortByTime == byTime) {
        grid.ascending = grid.ascending ? 0 : 1;
    } else {
        grid.sortByTime = byTime;
        grid.ascending = 1;
    }
    StopThumbnailWorker();
    LoadPictureList(1);
    RequestThumbnailPass();
}

// Loads the folder in grid mode first and then decides by what it found. With pictures the grid
// slides in; with none but with subfolders it goes back to the folder list; with neither it stays
// on the empty grid.
void SlideToGrid()
{
    BrowsePlace& place = browser.place;
    if (logEnabled) LogPrintf(u"Slide to Browse %s", place.listFolder);
    StringCchCopy(place.gridFolder, MAX_PATH, place.listFolder);
    place.mode = BrowseThumbnailGrid;
    browser.scroll.position = 0;
    LoadPictureList(0);
    if (!browser.grid.pictures.empty()) {
        RequestThumbnailPass();
        // The pass has already been requested, so the lock is held for the whole slide. The slide
        // starts half a screen down the surface to skip the ground above the title.
        std::lock_guard<std::mutex> pixels(gridSurfacePixels);
        SlideTransition(capturedScreen, gridSurface, 0, 0, 0, -screenHeight / 2, SlideLeft, false, SlideStepPause,
                        false);
        return;
    }
    if (FolderHasSubfolders(place.gridFolder)) {
        if (logEnabled) LogPrintf(u"Revert to Browse %s", place.listFolder);
        place.mode = BrowseFolderList;
        LoadFolderList();
    }
}

// Also works across a row's end: with 4 columns, cell 4 moves up to the end of the first row as
// cell 3. Each call overwrites cell index, so closing a gap over several cells must go in rising
// order.
void ShiftThumbnailCell(int index)
{
    const int cell = browser.grid.metrics.cellSize;
    const POINT from = CellOrigin(index + 1), to = CellOrigin(index);
    GfxImage square;
    std::lock_guard<std::mutex> pixels(gridSurfacePixels);
    // The left margin pushes the last column past the surface's edge: from x 362 on a surface 480
    // wide only 118 of 120 pixels remain.
    const LONG width = std::min<LONG>(cell, gridSurface.width - from.x);
    if (!square.CopyFrom(gridSurface, width, cell, from.x, from.y, 0)) return;
    gridSurface.Compose(mainDisplay, square, to.x, to.y, 0, 0, 0, 0, DrawCopy, 32);
}

int GridTop() { return browser.scroll.position + ScaleValue(50); }

// Uses the same columns and rows as CellOrigin, but with screen y values. The box is the thumbnail
// without the gap of 2 base pixels to the next cell.
RECT ThumbnailBox(int index)
{
    const GridMetrics& m = browser.grid.metrics;
    const LONG left = ScaleValue(1) + m.cellSize * (index % m.columns);
    const LONG top = GridTop() + (index / m.columns) * m.cellSize;
    return RECT{left, top, left + m.thumbSize, top + m.thumbSize};
}

int ThumbnailAt(int x, int y)
{
    const GridMetrics& m = browser.grid.metrics;
    // Points above the grid must be turned away here: integer division rounds toward zero, so a
    // small negative distance would count as row 0.
    if (x < 0 || y < GridTop() || m.cellSize <= 0) return -1;
    const int column = x / m.cellSize;
    // Pixels left over at the right edge belong to no cell: 482 wide with 4 cells of 120 leaves x
    // 480 and 481.
    if (column >= m.columns) return -1;
    // The result is not limited to the list, so a point below the last picture gives an index past
    // its end, which the caller has to compare with the count.
    return column + ((y - GridTop()) / m.cellSize) * m.columns;
}
