// The shell's change notifications. Not served by the device yet: a
// registration fails with ERROR_NOT_SUPPORTED, so no event is delivered.
#include "platform/shell_notify.h"

#include "platform/error.h"

BOOL SHChangeNotifyRegister(HWND, SHCHANGENOTIFYENTRY*)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL SHChangeNotifyDeregister(HWND)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void SHChangeNotifyFree(FILECHANGENOTIFY* notify) { delete notify; }
