// Libraries loaded by name at run time. Each library name the programs load
// is served by a table of this layer's own functions, or reported missing
// when the device profile says the phone does not have it, so that both of
// a program's paths can run.
#pragma once

#include "platform/types.h"

using FARPROC = void (*)();

HMODULE LoadLibrary(LPCWSTR name);
BOOL FreeLibrary(HMODULE module);
// By name, or by ordinal when the name's pointer value is below 0x10000.
FARPROC GetProcAddress(HMODULE module, LPCWSTR name);
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))

// A library's exports, registered by the service that implements them.
struct LibraryExport {
    const char16_t* name;  // null for ordinal-only exports
    WORD ordinal;
    FARPROC address;
};
struct LibraryTable {
    const char16_t* name;
    const LibraryExport* exports;
    size_t count;
};
void RegisterLibrary(const LibraryTable* table);
