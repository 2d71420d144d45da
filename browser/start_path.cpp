/*
 * Classifies paths by extension and turns the start path into the folders, mode and selected file
 * in browser.place. CopyStartPath fills pickPath from the command line, then ResetFolderParam
 * interprets it. With an empty pickPath the listFolder already set is used, so ReadBrowserSettings
 * must have run before. The folder found becomes gridFolder, and listFolder moves up to its
 * parent.
 */
#include "browser/start_path.h"

#include "browser/browser_state.h"
#include "foundation/log.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

bool EndsWith(LPCWSTR path, LPCWSTR extension)
{
    if (path == nullptr) return false;
    const size_t length = wcslen(path), tail = wcslen(extension);
    // The length test keeps the pointer from starting before the path; the comparison ignores
    // case, so "a.JPG" matches ".jpg".
    return length >= tail && _wcsicmp(path + length - tail, extension) == 0;
}

void Copy(LPWSTR destination, LPCWSTR source) { StringCchCopy(destination, MAX_PATH, source); }

// The last character once: a blank goes, or else a "Z".
void DropTrailingMark(LPWSTR path)
{
    const size_t length = wcslen(path);
    if (length == 0) return;
    // A reference into the path, so writing 0 through it shortens the text in place.
    WCHAR& last = path[length - 1];
    if (last == u' ' || last == u'Z') last = 0;
}

// A folder that exists and is not hidden, as its find data tells.
bool IsShownFolder(LPCWSTR path)
{
    WIN32_FIND_DATA data{};
    // FindFirstFile fails on a path that ends in a backslash, so ResetFolderParam trims one first;
    // the root "\" fails too and takes the fallback there.
    HANDLE find = FindFirstFile(path, &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace

bool HasBmpExtension(LPCWSTR path) { return EndsWith(path, u".bmp"); }
bool HasJpgExtension(LPCWSTR path) { return EndsWith(path, u".jpg"); }
bool HasJpegExtension(LPCWSTR path) { return EndsWith(path, u".jpeg"); }
bool HasPngExtension(LPCWSTR path) { return EndsWith(path, u".png"); }
bool HasGifExtension(LPCWSTR path) { return EndsWith(path, u".gif"); }

bool IsPictureFile(LPCWSTR path)
{
    return HasBmpExtension(path) || HasJpgExtension(path) || HasJpegExtension(path) || HasPngExtension(path) ||
           HasGifExtension(path);
}

bool IsMpegSoundFile(LPCWSTR path) { return EndsWith(path, u".mp2") || EndsWith(path, u".mp3"); }
bool IsWaveFile(LPCWSTR path) { return EndsWith(path, u".wav"); }
bool IsSoundFile(LPCWSTR path) { return IsMpegSoundFile(path) || IsWaveFile(path); }
bool IsThemePackageFile(LPCWSTR path) { return EndsWith(path, u".kelvo"); }

void ParentFolder(LPCWSTR source, LPWSTR destination, size_t size)
{
    StringCchCopy(destination, size, source);
    const size_t length = wcslen(destination);
    size_t cut = 1;
    // Tests the indexes from length - 1 down to 2. "\Music\a.wav" is cut at index 6 to "\Music";
    // "\a.wav" finds no separator there and keeps one character, "\".
    for (size_t i = length; i-- > 2;) {
        if (destination[i] == destination[0]) {
            cut = i;
            break;
        }
    }
    if (cut < size) destination[cut] = 0;
}

void CopyStartPath(LPCWSTR commandLine, LPWSTR pickPath)
{
    pickPath[0] = 0;
    if (commandLine == nullptr) return;
    size_t length = wcslen(commandLine);
    // The length test stops a lone quote from counting as both ends. A bare pair of quotes copies
    // no characters and gives the empty path.
    if (length >= 2 && commandLine[0] == u'"' && commandLine[length - 1] == u'"') {
        StringCchCopyN(pickPath, MAX_PATH, commandLine + 1, length - 2);
        return;
    }
    StringCchCopy(pickPath, MAX_PATH, commandLine);
}

void ResetFolderParam()
{
    BrowsePlace& place = browser.place;
    if (logEnabled) LogPrintf(u"ResetFolderParam CMD %s", place.pickPath);
    place.selectedFile[0] = 0;
    place.mode = BrowseThumbnailGrid;
    place.themeMode = IsThemePackageFile(place.pickPath) ? 1 : 0;
    if (place.pickPath[0] != 0) {
        DropTrailingMark(place.pickPath);
        const DWORD attributes = GetFileAttributes(place.pickPath);
        const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
        if (logEnabled) LogPrintf(u"%s (%d)", place.pickPath, static_cast<int>(attributes));
        // Decided by name alone: a sound or theme file need not exist to be selected here.
        const bool listFile = place.themeMode ? IsThemePackageFile(place.pickPath) : IsSoundFile(place.pickPath);
        if (listFile) {
            Copy(place.selectedFile, place.pickPath);
            ParentFolder(place.pickPath, place.listFolder, MAX_PATH);
            place.mode = BrowseSoundList;
        } else if (exists && IsPictureFile(place.pickPath)) {
            ParentFolder(place.pickPath, place.listFolder, MAX_PATH);
        } else {
            // Everything else is tried as a folder, including a picture name that does not exist;
            // IsShownFolder then rejects it and the root opens.
            Copy(place.listFolder, place.pickPath);
            const size_t length = wcslen(place.listFolder);
            // The length test keeps the root "\" from becoming empty.
            if (length > 1 && place.listFolder[length - 1] == place.listFolder[0]) place.listFolder[length - 1] = 0;
        }
    }
    if (logEnabled) LogPrintf(u"<%s> <%s>", place.listFolder, place.selectedFile);
    if (IsShownFolder(place.listFolder)) {
        // Copied before listFolder is cut to its parent: "\Storage\Pics" stays in gridFolder while
        // listFolder becomes "\Storage". For "\Pics" the separator is the first character, so it
        // is kept and listFolder becomes "\".
        Copy(place.gridFolder, place.listFolder);
        WCHAR* separator = wcsrchr(place.listFolder, u'\\');
        if (separator == place.listFolder) place.listFolder[1] = 0;
        else if (separator != nullptr) *separator = 0;
    } else {
        Copy(place.listFolder, u"\\");
        Copy(place.gridFolder, u"\\");
    }
    // Taken last, so it holds the parent folder or the root fallback.
    Copy(place.returnFolder, place.listFolder);
}
