// The SIM phonebook cache and the caller name lookup.
#include "service/caller_lookup.h"

#include "foundation/log.h"

void BuildSimPhonebookCache() { NotBuiltYet(u"BuildSimPhonebookCache"); }

void ReleaseSimHandle() { NotBuiltYet(u"ReleaseSimHandle"); }
