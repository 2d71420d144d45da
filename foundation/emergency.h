// Whether a number is one the phone lists as an emergency number: the one
// check that both the lock screen's emergency dialer and the service make
// before a call is placed from the locked phone.
#pragma once

#include "foundation/log.h"
#include "platform/types.h"

// The shell's emergency call list (SHGetEmergencyCallList into 1024
// characters: NUL-terminated entries ended by an empty one) holds an entry
// of the number's length that equals it without regard to case. When the
// list cannot be read, "112" and "911" still match, so that a phone whose
// list is broken can call for help. A null or empty number never matches.
// With a log, each entry is written as "EC list %s" and the result as
// "Validate EC %d"; the caller passes one only while it logs.
bool IsEmergencyNumber(LPCWSTR number, LogFile* log = nullptr);
