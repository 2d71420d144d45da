// The caller's name for the call screen: the device's contacts, then a
// cache of the SIM card's phonebook.
#pragma once

void BuildSimPhonebookCache();
void ReleaseSimHandle();
