// The newest unread SMS, MMS or e-mail of an account, exported into the
// suite key for kelvo's preview, and opened in the messaging program.
#pragma once

#include "platform/types.h"

void ExportNewestMessage(LPCWSTR account);
void OpenNewestUnreadMessage(LPCWSTR account);
