// The per-thread last error, the system message texts and the local memory
// that FormatMessage hands out.
#include "platform/error.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/text.h"

namespace {

// Each thread has its own copy, starting at ERROR_SUCCESS, so a failure recorded in one thread
// never changes what another reads.
thread_local DWORD lastError = ERROR_SUCCESS;

// One row of the table that FormatMessage searches from top to bottom; the first row with the code
// wins.
struct SystemMessage {
    DWORD code;
    // A view of a string literal, which lives as long as the program, so copying the view out of
    // the row is enough.
    std::u16string_view text;
};

// Every text ends in CR LF, as the system's own do.
constexpr SystemMessage systemMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, u"Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough storage is available to process this command.\r\n"},
    {ERROR_INVALID_DATA, u"The data is invalid.\r\n"},
    {ERROR_OUTOFMEMORY, u"Not enough storage is available to complete this operation.\r\n"},
    {ERROR_NO_MORE_FILES, u"There are no more files.\r\n"},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device.\r\n"},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device.\r\n"},
    {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_HANDLE_EOF, u"Reached the end of the file.\r\n"},
    {ERROR_NOT_SUPPORTED, u"The request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, u"The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found.\r\n"},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty.\r\n"},
    {ERROR_BAD_PATHNAME, u"The specified path is invalid.\r\n"},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long.\r\n"},
    {ERROR_MORE_DATA, u"More data is available.\r\n"},
    {WAIT_TIMEOUT, u"The wait operation timed out.\r\n"},
    {ERROR_NO_MORE_ITEMS, u"No more data is available.\r\n"},
    {ERROR_BADDB, u"The configuration registry database is corrupt.\r\n"},
    {ERROR_BADKEY, u"The configuration registry key is invalid.\r\n"},
    {ERROR_CANTOPEN, u"The configuration registry key could not be opened.\r\n"},
    {ERROR_CANTREAD, u"The configuration registry key could not be read.\r\n"},
    {ERROR_CANTWRITE, u"The configuration registry key could not be written.\r\n"},
    {ERROR_KEY_DELETED, u"Illegal operation attempted on a registry key that has been marked for deletion.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle.\r\n"},
    {ERROR_CLASS_ALREADY_EXISTS, u"Class already exists.\r\n"},
    {ERROR_CLASS_DOES_NOT_EXIST, u"Class does not exist.\r\n"},
    {ERROR_INVALID_INDEX, u"Invalid index.\r\n"},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired.\r\n"},
    {ERROR_DEVICE_NOT_AVAILABLE, u"The device is not ready for use.\r\n"},
};

// Records the error and returns 0, which is FormatMessage's failure result, so that each refusal
// there is a single return statement.
DWORD Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

// Every language gets the English text: it is the only one there is. A
// non-zero line width drops the line end; texts are never wrapped.
DWORD FormatMessage(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*)
{
    // With this flag the buffer argument is really the address of the caller's pointer, hence the
    // casts below.
    const bool allocate = (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0;
    // Cleared before any check, so that a caller who ignores a failure holds null, which LocalFree
    // accepts, and not a stray pointer.
    if (allocate && buffer != nullptr) *reinterpret_cast<LPWSTR*>(buffer) = nullptr;
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || (flags & FORMAT_MESSAGE_FROM_STRING) != 0)
        return Fail(ERROR_NOT_SUPPORTED);
    if (buffer == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string_view text;
    for (const SystemMessage& message : systemMessages) {
        if (message.code == messageId) {
            text = message.text;
            break;
        }
    }
    // No row holds an empty text, so an empty view means that the code was not found.
    if (text.empty()) return Fail(ERROR_INVALID_PARAMETER);
    // Cuts exactly CR and LF, which relies on every row ending in them: "The file exists." plus
    // line end is 18 characters and becomes 16.
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != 0) text.remove_suffix(2);

    // Counts the terminator: the 18 characters of ERROR_FILE_EXISTS need room for 19, so a size of
    // 18 is refused and 19 is enough.
    const size_t needed = text.size() + 1;
    LPWSTR target = buffer;
    if (allocate) {
        // Here size is a minimum and not a limit: for a text that needs 19, a size of 0 allocates
        // 19 characters and a size of 100 allocates 100.
        target = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, sizeof(WCHAR) * (needed > size ? needed : size)));
        if (target == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        *reinterpret_cast<LPWSTR*>(buffer) = target;
    } else if (size < needed) {
        // A short buffer is left untouched; the text is never cut to fit.
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(target, text.data(), text.size() * sizeof(WCHAR));
    // The view carries no terminator of its own, so it is added here; the returned length leaves
    // it out.
    target[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

HLOCAL LocalAlloc(UINT flags, size_t bytes)
{
    // Only fixed memory, zeroed or not, is handed out, because the handle is the plain pointer
    // itself; any other flag is refused.
    if ((flags & ~static_cast<UINT>(LMEM_ZEROINIT)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // malloc(0) may return null, which the check below would report as lack of memory.
    if (bytes == 0) bytes = 1;
    void* memory = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, bytes) : std::malloc(bytes);
    if (memory == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

HANDLE LocalFree(HANDLE memory)
{
    // The memory must come from LocalAlloc, which uses malloc or calloc; null is accepted and does
    // nothing.
    std::free(memory);
    // Null means success, as callers of LocalFree expect.
    return nullptr;
}
