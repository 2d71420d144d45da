// Wide-character texts as the programs handle them: the C library's wcs*
// functions and the platform's lstr*, Char* and StringCch* calls on WCHAR
// (char16_t), the code-page conversions, and the layer's own UTF-8 helpers.
// The char16_t overloads sit beside the host's wchar_t functions, which are
// 32-bit and never used for program texts.
//
// Case mapping covers Basic Latin, Latin-1, Latin Extended-A, Greek and
// Cyrillic; every case-insensitive compare folds through it to lower case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/types.h"

// The C library's names. Pointers must not be null, as in C.
size_t wcslen(const WCHAR* text);
WCHAR* wcscpy(WCHAR* destination, const WCHAR* source);
WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count);
WCHAR* wcscat(WCHAR* destination, const WCHAR* source);
WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count);
int wcscmp(const WCHAR* left, const WCHAR* right);
int wcsncmp(const WCHAR* left, const WCHAR* right, size_t count);
int _wcsicmp(const WCHAR* left, const WCHAR* right);
int _wcsnicmp(const WCHAR* left, const WCHAR* right, size_t count);
const WCHAR* wcschr(const WCHAR* text, WCHAR character);
WCHAR* wcschr(WCHAR* text, WCHAR character);
const WCHAR* wcsrchr(const WCHAR* text, WCHAR character);
WCHAR* wcsrchr(WCHAR* text, WCHAR character);
const WCHAR* wcsstr(const WCHAR* text, const WCHAR* part);
WCHAR* wcsstr(WCHAR* text, const WCHAR* part);
WCHAR* _wcslwr(WCHAR* text);
WCHAR* _wcsupr(WCHAR* text);

// Numbers read as the platform does: LONG and ULONG are 32 bits there, so an
// overflow clamps to the 32-bit limits (errno is then ERANGE).
int _wtoi(const WCHAR* text);
LONG _wtol(const WCHAR* text);
LONG wcstol(const WCHAR* text, WCHAR** end, int base);
ULONG wcstoul(const WCHAR* text, WCHAR** end, int base);

WCHAR towlower(WCHAR character);
WCHAR towupper(WCHAR character);
int iswspace(WCHAR character);
int iswdigit(WCHAR character);
int iswalpha(WCHAR character);

// The platform's own string calls. A null pointer is tolerated: lstrlen gives
// 0, the copies and compares do nothing and give null or order null first.
int lstrlen(LPCWSTR text);
LPWSTR lstrcpy(LPWSTR destination, LPCWSTR source);
// Copies at most maxLength - 1 characters and always terminates (maxLength > 0).
LPWSTR lstrcpyn(LPWSTR destination, LPCWSTR source, int maxLength);
LPWSTR lstrcat(LPWSTR destination, LPCWSTR source);
int lstrcmp(LPCWSTR left, LPCWSTR right);
int lstrcmpi(LPCWSTR left, LPCWSTR right);

// A pointer whose bits above the low word are zero carries one character in
// the low word and gets the mapped character back the same way; any other
// pointer is a text that is mapped in place and returned.
LPWSTR CharLower(LPWSTR textOrCharacter);
LPWSTR CharUpper(LPWSTR textOrCharacter);
DWORD CharLowerBuff(LPWSTR text, DWORD length);
DWORD CharUpperBuff(LPWSTR text, DWORD length);
// The next character, stepping over a surrogate pair; stays on the terminator.
LPWSTR CharNext(LPCWSTR text);

// Bounded copies: every call that gets a buffer terminates it, cutting the
// text when it does not fit.
#define STRSAFE_MAX_CCH 2147483647
#define STRSAFE_E_INSUFFICIENT_BUFFER (static_cast<HRESULT>(0x8007007Au))
#define STRSAFE_E_INVALID_PARAMETER (static_cast<HRESULT>(0x80070057u))
HRESULT StringCchCopy(LPWSTR destination, size_t capacity, LPCWSTR source);
HRESULT StringCchCopyN(LPWSTR destination, size_t capacity, LPCWSTR source, size_t count);
HRESULT StringCchCat(LPWSTR destination, size_t capacity, LPCWSTR source);
// The length without the terminator, failing when none lies within maxLength.
HRESULT StringCchLength(LPCWSTR text, size_t maxLength, size_t* length);

// Code pages: CP_ACP is code page 1252 here, as on the phone's Western images.
#define CP_ACP 0
#define CP_UTF8 65001
// sourceLength -1 reads up to and including the terminator. A size of 0 asks
// for the size needed; a smaller buffer fails with ERROR_INSUFFICIENT_BUFFER.
// Invalid UTF-8 becomes U+FFFD. The flags are accepted and not used.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR destination,
                        int destinationSize);
// Characters that code page 1252 lacks become defaultCharacter (or '?') and set
// *usedDefault; for CP_UTF8 both must be null, and lone surrogates become U+FFFD.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR defaultCharacter, BOOL* usedDefault);

// One code page 1252 byte as a WCHAR, and back (-1 when the byte set has no
// such character); the formatter's %S and %C use the same mapping.
WCHAR WideFromAnsiChar(char character);
int AnsiCharFromWide(WCHAR character);

// The layer's conversions for host-side texts (file paths, sockets, logs).
// Invalid sequences and lone surrogates become U+FFFD.
std::string Utf8FromWide(const WCHAR* text);
std::string Utf8FromWide(std::u16string_view text);
std::u16string WideFromUtf8(std::string_view text);

// The memory that FormatMessage hands out; LocalFree is in platform/error.h.
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
using HLOCAL = HANDLE;
HLOCAL LocalAlloc(UINT flags, size_t bytes);
