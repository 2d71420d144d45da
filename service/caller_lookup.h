// The caller's name for the call screen: the device's contacts, then a
// cache of the SIM card's phonebook.
#pragma once

#include "platform/sim.h"
#include "platform/types.h"

constexpr size_t kSimCacheEntries = 255;
// A name or number of the cache: 29 characters and the end.
constexpr size_t kSimTextLength = 30;

struct SimEntry {
    WCHAR name[kSimTextLength];
    WCHAR number[kSimTextLength];
};

struct SimPhonebook {
    SimEntry entries[kSimCacheEntries];
    DWORD count;
    HSIM handle;
};

// At window creation and on the card's phonebook notifications.
void BuildSimPhonebookCache();
void ReleaseSimHandle();
// Writes the caller's name to "IncomingName": the matching contact's, else
// the first SIM entry whose number matches; nothing when none does.
void LookUpCaller(HWND window, LPCWSTR number);
// Two numbers are the caller's: the same digits, or seven or more digits
// each with the last seven the same.
bool NumbersMatch(LPCWSTR a, LPCWSTR b);
