// The SIM phonebook cache and the caller name lookup.
#include "service/caller_lookup.h"

void BuildSimPhonebookCache() {}

void ReleaseSimHandle() {}
