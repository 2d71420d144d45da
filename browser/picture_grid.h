// The thumbnail grid: the pictures of gridFolder listed, sorted by name or
// time and laid out as square cells on one tall surface under a title line,
// which the thumbnail worker fills while the window thread scrolls and shows
// it; the shell's change notification on the folder refreshes it. The window
// thread changes the list or the surface only while no pass runs.
#pragma once

#include "platform/types.h"

#include <vector>

struct PictureEntry {
    WCHAR path[MAX_PATH] = {};
    double time = 0.0;  // last write, local, as an OLE date
    BYTE drawn = 0;     // drawn from the thumbnail cache in this pass
};

struct GridMetrics {
    int columns = 1;
    int cellSize = 0;
    int thumbSize = 0;
    int ringSize = 0;        // the rows of the lists' row ring
    int leftZoneEnd = 0;     // the picture view's left third
    int rightZoneStart = 0;  // and right third
};

struct PictureGrid {
    std::vector<PictureEntry> pictures;  // in display order
    BYTE sortByTime = 0;
    BYTE ascending = 1;
    GridMetrics metrics;
    int rows = 0;
    int surfaceHeight = 0;
    // The scroll bar: its range and its thumb's value.
    int scrollRangeTop = 0;
    int scrollRangeBottom = 0;
    int scrollThumb = 0;
    BYTE folderWatch = 0;   // the shell's change notification is registered
    BYTE workerResume = 0;  // a pass is owed when the grid is first reached
};

void ComputeGridMetrics();
// With resortOnly 0 lists gridFolder anew, with 1 sorts the list again;
// then lays out the surface and its title. The caller asks for a pass when
// there are pictures.
void LoadPictureList(BYTE resortOnly);
// Whether a goes before b in the list's order. Not a strict order: with the
// order descending, equal entries answer true both ways, so the list is
// sorted by a merge that never asks twice.
bool LessByNameOrTime(const PictureEntry& a, const PictureEntry& b, BYTE sortByTime, BYTE ascending);
void SortPictures(std::vector<PictureEntry>& pictures, BYTE sortByTime, BYTE ascending);
void RegisterFolderWatch();
void UnregisterFolderWatch();
// Lists the folder again and asks for a pass; also for a grid that had no
// pictures.
void RefreshGrid();
// The grid menu's sort rows: 1 by name, 2 by time; the same row again flips
// the order.
void ChangeSort(int row);
// Opens listFolder as the grid, sliding it in.
void SlideToGrid();
// After a deletion: the thumbnail of cell index + 1 into cell index.
void ShiftThumbnailCell(int index);
// gridSurface as "pbg.png" stretched to the screen's width and height
// pixels, or black without it.
void MakeGridBackground(int height);
// The title line over the grid: "folder (count)", or the folder alone
// with "no picture here." under it.
void RenderGridTitle();
// The screen y of the surface's row at scroll position 0.
int GridTop();
// Where thumbnail index sits on the screen at the current scroll position.
RECT ThumbnailBox(int index);
// The thumbnail under a point of the screen, or -1.
int ThumbnailAt(int x, int y);
