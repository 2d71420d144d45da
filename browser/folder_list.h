// The folder list and the sound and theme list: the sub-folders of
// listFolder, each marked when it has sub-folders of its own, and every
// sound (or, in theme mode, every theme package) found below gridFolder,
// grouped by folder. Both can be far longer than the screen: their rows
// are rendered into a small ring of row pictures refilled as they scroll.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// A ring never holds more row pictures than this.
inline constexpr int MaxRingRows = 16;

struct ListRow {
    std::u16string text;  // the sub-folder's name with its "\", or the file's path
    BYTE hasSubFolders = 0;
};

struct FolderLists {
    std::vector<std::u16string> subFolderNames;  // each with a leading "\"
    std::vector<std::u16string> soundFolders;    // folders that hold a match directly
    std::vector<std::u16string> soundFiles;      // full paths in display order
    std::vector<ListRow> rows;                   // the list shown
    int shownRows = 0;                           // row pictures in the ring
    int ringFirstRow = 0;                        // the row in slot ringStart
    int ringStart = -1;                          // the slot of the top row; -1 empty
    BYTE ringHasSubFolders[MaxRingRows] = {};
    int rendered = 0;       // rows rendered since the list was built
    int lastPosition = 0;   // the position last drawn
    int currentSound = -1;  // the row the pickers act on
};

// The ring's size for the screen: the rows a screen side holds, at most
// MaxRingRows.
int RingSizeForScreen();
bool LoadFolderList();
bool DrawFolderList(int position);
bool DrawSoundList(int position);
// The sound or theme list of gridFolder: searched, titled and built.
bool ScanSoundFiles();
// After a rotation: the scroll range for the rows and the ring for the
// screen's new side.
bool RecomputeSoundListRange();
bool FolderHasSubfolders(LPCWSTR path);
// The scroll range of n rows, the position back at the top when they fit.
void ScrollRangeFromCount(int count);
// Whether a goes before b: lower-cased characters over the shorter length,
// a prefix first.
bool LessByName(const std::u16string& a, const std::u16string& b);
// Every folder below root that holds a match, depth first; their count.
int FindSoundFolders(const std::u16string& folder);
// The matches below root grouped by folder, the groups and each group's
// names in name order; their count.
int SearchAndListSoundFiles(const std::u16string& root);
// Brings the ring to the rows from first on.
void RenderRows(int first);
bool EnterSoundList();
bool LeaveSoundList();
bool GoUpOneFolder();
bool FolderListPenDown(int x, int y);
bool FolderListPenUp(int x, int y);
bool SoundListPenDown(int x, int y);
bool SoundListPenUp(int x, int y);
// The current sound's or theme's path; empty without one.
LPCWSTR CurrentSoundPath();
