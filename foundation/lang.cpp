// The lang.ini lookup shared by the four programs.
#include "foundation/lang.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

// Copies text up to its end, a CR or size - 1 characters, terminated.
void CopyCut(LPWSTR out, LPCWSTR text, size_t size)
{
    // Needs a size of at least 1, which ReadLangString checks first, since the terminator is
    // written even when nothing is copied.
    size_t n = 0;
    for (; text != nullptr && n + 1 < size && text[n] != 0 && text[n] != u'\r'; ++n) out[n] = text[n];
    out[n] = 0;
}

}  // namespace

FILE* OpenLangFile(LPCWSTR programFolder)
{
    if (programFolder == nullptr) return nullptr;
    WCHAR path[MAX_PATH];
    bool truncated = false;
    FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\lang.ini", programFolder);
    // A cut path could name some other file, so it is not opened.
    if (truncated) return nullptr;
    return _wfopen(path, u"rb");
}

void CloseLangFile(FILE* file)
{
    if (file != nullptr) std::fclose(file);
}

void ReadLangString(FILE* file, LPCWSTR key, LPWSTR out, LPCWSTR defaultText, size_t size)
{
    if (out == nullptr || size == 0) return;
    if (file != nullptr && key != nullptr && key[0] != 0) {
        // The previous lookup left the file just after its match; starting over lets keys be asked
        // for in any order.
        std::rewind(file);
        WCHAR piece[LangLineLength];
        while (fgetws(piece, static_cast<int>(LangLineLength), file) != nullptr) {
            const WCHAR* found = wcsstr(piece, key);
            if (found != nullptr) {
                // For the key "s_Cancel=", the line "s_Cancel=Back" yields "Back".
                CopyCut(out, found + wcslen(key), size);
                return;
            }
        }
    }
    // The default is the program's own text: cut like a value.
    CopyCut(out, defaultText, size);
}

void PutNumberInText(LPCWSTR text, int number, LPWSTR out, size_t size)
{
    if (out == nullptr || size == 0) return;
    WCHAR digits[16];
    FormatString(digits, 16, u"%d", number);
    const WCHAR* place = text != nullptr ? wcsstr(text, u"%d") : nullptr;
    size_t used = 0;
    // All calls share the one count and stop a character short of size, leaving room for the
    // terminator.
    auto put = [&](const WCHAR* from, size_t count) {
        for (size_t i = 0; i < count && from[i] != 0 && used + 1 < size; ++i) out[used++] = from[i];
    };
    if (place != nullptr) {
        put(text, static_cast<size_t>(place - text));
        put(digits, wcslen(digits));
        // Skips the two characters of "%d" and copies the rest untouched: "%d of %d" with 3
        // becomes "3 of %d".
        put(place + 2, wcslen(place + 2));
    } else {
        if (text != nullptr) put(text, wcslen(text));
        // The space separates the number from text already written, so an empty or null text gives
        // the digits alone.
        if (used != 0) put(u" ", 1);
        put(digits, wcslen(digits));
    }
    out[used] = 0;
}
