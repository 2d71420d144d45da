// The message stores' newest unread message.
#include "service/message_export.h"

void ExportNewestMessage(LPCWSTR) {}

void OpenNewestUnreadMessage(LPCWSTR) {}
