/*
 * Reports no incoming call and leaves the status icons untouched.
 */
#include "foundation/status_readers.h"

int IsIncomingCall() { return 0; }
void UpdateStatusIcons() {}
void UpdateProfileIcon() {}
