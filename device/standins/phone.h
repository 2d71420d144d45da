// The phone program stand-in's private side, shared with the device's phone
// model: the requests the device posts to its window "MSCprog" for the
// calls the phone's own screens show.
#pragma once

#include "platform/message.h"

namespace phone {

// An offered call's incoming dialog is due; wParam the call's handle.
constexpr UINT kIncomingDialogRequest = WM_APP + 0x710;
// A call the phone dials or answered is shown in its "Phone" dialog; wParam the call's handle.
constexpr UINT kCallDialogRequest = WM_APP + 0x711;

}  // namespace phone
