// The caller's name for the call screen: the device's contacts, then a
// cache of the SIM card's phonebook.
#pragma once

// Not built yet: BuildSimPhonebookCache, ReleaseSimHandle. Each logs once that it is not built, does nothing, and
// returns its failure value where it returns one.
void BuildSimPhonebookCache();
void ReleaseSimHandle();
