// The C library's wide file calls on device paths. Text is UTF-16LE in the
// file: text mode skips a leading byte-order mark and turns CR LF into LF
// on reading and LF into CR LF on writing; "b" mode passes characters as
// they are.
#include "platform/error.h"
#include "platform/file.h"
#include "platform/text.h"

#include <map>
#include <mutex>

namespace {

std::mutex modesLock;
std::map<FILE*, bool> textModes;  // file -> text mode

bool IsText(FILE* file)
{
    std::lock_guard<std::mutex> guard(modesLock);
    auto it = textModes.find(file);
    return it != textModes.end() && it->second;
}

// One UTF-16LE unit; false at the end of the file.
bool ReadUnit(FILE* file, char16_t& unit)
{
    int lo = std::fgetc(file);
    if (lo == EOF) return false;
    int hi = std::fgetc(file);
    if (hi == EOF) return false;
    unit = static_cast<char16_t>(lo | (hi << 8));
    return true;
}

void WriteUnit(FILE* file, char16_t unit)
{
    std::fputc(unit & 0xFF, file);
    std::fputc(unit >> 8, file);
}

}  // namespace

FILE* _wfopen(LPCWSTR path, LPCWSTR mode)
{
    if (path == nullptr || mode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string host = HostPathOfDevicePath(path);
    if (host.empty()) {
        SetLastError(ERROR_BAD_PATHNAME);
        return nullptr;
    }
    std::string narrow = Utf8FromWide(mode);
    size_t comma = narrow.find(',');
    if (comma != std::string::npos) narrow.resize(comma);  // "ccs=UNICODE"
    bool text = narrow.find('b') == std::string::npos;
    std::string hostMode;
    for (char c : narrow)
        if (c == 'r' || c == 'w' || c == 'a' || c == '+') hostMode += c;
    hostMode += 'b';
    FILE* file = std::fopen(host.c_str(), hostMode.c_str());
    if (file == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(modesLock);
    textModes[file] = text;
    return file;
}

WCHAR* fgetws(WCHAR* buffer, int count, FILE* file)
{
    if (buffer == nullptr || count <= 0 || file == nullptr) return nullptr;
    bool text = IsText(file);
    int n = 0;
    char16_t unit = 0;
    while (n < count - 1 && ReadUnit(file, unit)) {
        if (text && unit == 0xFEFF && std::ftell(file) == 2) continue;
        if (text && unit == u'\r') {
            char16_t next = 0;
            long at = std::ftell(file);
            if (ReadUnit(file, next) && next == u'\n') {
                unit = u'\n';
            } else {
                std::fseek(file, at, SEEK_SET);
            }
        }
        buffer[n++] = unit;
        if (unit == u'\n') break;
    }
    if (n == 0) return nullptr;
    buffer[n] = 0;
    return buffer;
}

int fputws(LPCWSTR text, FILE* file)
{
    if (text == nullptr || file == nullptr) return EOF;
    bool textMode = IsText(file);
    for (const WCHAR* p = text; *p != 0; ++p) {
        if (textMode && *p == u'\n') WriteUnit(file, u'\r');
        WriteUnit(file, *p);
    }
    return std::ferror(file) ? EOF : 0;
}
