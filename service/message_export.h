// The newest unread SMS, MMS or e-mail of an account, exported into the
// suite key for kelvo's preview, and opened in the messaging program.
#pragma once

#include "platform/types.h"

// Not built yet: ExportNewestMessage, OpenNewestUnreadMessage. Each logs once that it is not built, does nothing,
// and returns its failure value where it returns one.
void ExportNewestMessage(LPCWSTR account);
void OpenNewestUnreadMessage(LPCWSTR account);
