/*
 * Sets the system's shared cursors, which need no freeing afterwards.
 */
#include "settings/cursor.h"

#include "platform/cursor.h"

void ShowWaitCursor() { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

void ShowArrowCursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
