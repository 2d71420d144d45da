// The message stores' newest unread message.
#include "service/message_export.h"

#include "foundation/log.h"

void ExportNewestMessage(LPCWSTR) { NotBuiltYet(u"ExportNewestMessage"); }

void OpenNewestUnreadMessage(LPCWSTR) { NotBuiltYet(u"OpenNewestUnreadMessage"); }
