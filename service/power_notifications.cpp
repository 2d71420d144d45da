// The power-notification thread and its lock decisions.
#include "service/power_notifications.h"

DWORD PowerNotificationThread(LPVOID) { return 0; }
