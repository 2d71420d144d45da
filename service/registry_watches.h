// The service's registry change notifications: each watched state value
// posts its message to the service window, with wParam the new value (AND
// the watch's mask). Every notification has its own handle slot.
#pragma once

#include "platform/types.h"

// The watches of the table in order, the mail storages between the
// Bluetooth headset watch and the device-lock watch; a registration that
// fails leaves the later watches unregistered. Closes every stored handle
// first.
void RegisterStateNotifications();
void CloseStateNotifications();
// The SMS count watch again ("KoreanSMSpatch" may have moved it), and the
// count it watches.
void ReregisterSmsWatch();
