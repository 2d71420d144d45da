// The phone program stand-in's call screens: the incoming dialog with its
// soft-key bar and skin for an offered call, and the "Phone" dialog of a
// dialled or connected call with the caller and the elapsed time. The
// stand-in follows the calls through the telephony line and answers,
// rejects and ends them there.
#pragma once

#include "platform/types.h"

namespace phone {

// At start-up, on the program's thread: the line, and the window classes.
void StartCallScreens(HINSTANCE instance);
// The device's requests (device/standins/phone.h); true when it was one.
bool OnCallRequest(UINT message, WPARAM wParam);
// The zeroing of the missed calls when the call log shows.
void CallLogShown();

}  // namespace phone
