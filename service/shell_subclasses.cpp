// The taskbar, the soft-key bar and the shell window subclasses.
#include "service/shell_subclasses.h"

void ShowTaskBar() {}

void BringKelvoToFront() {}

void SubclassDesktop() {}

void RestoreDesktop() {}

void SubclassHomeScreen() {}

void RestoreHomeScreen() {}

void ForgetHomeScreen() {}

void SubclassNotificationBubble() {}

void RestoreNotificationBubble() {}
