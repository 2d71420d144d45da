/*
 * Carries messages from the lock screen to the service and to the phone program, finding the
 * receiving window by name and giving up quietly when there is none.
 */
#include "lockscreen/core/service_messages.h"

#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/lock_screen_state.h"
#include "platform/input.h"
#include "platform/message.h"

PhoneLink& phoneLink = lockScreen.phoneLink;

namespace {
HWND FindService() { return FindWindow(suite::kServiceWindow, suite::kServiceWindow); }
}  // namespace

BOOL PostToTarnel(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND service = FindService();
    if (service == nullptr) return 0;
    return PostMessage(service, message, wParam, lParam);
}

LRESULT SendToTarnel(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND service = FindService();
    if (service == nullptr) return 0;
    return SendMessage(service, message, wParam, lParam);
}

void RequestStatus()
{
    PostToTarnel(suite::WM_RequestStatus, static_cast<WPARAM>(screenWidth), static_cast<LPARAM>(screenHeight));
}

UINT MapStarPoundKey(UINT key)
{
    if (key == VK_TSTAR) return '*';
    if (key == VK_TPOUND) return '#';
    return key;
}

int SendDialKey(UINT key)
{
    if (dialer.emergencyCallState != EmergencyConnected) {
        PostToTarnel(suite::WM_DtmfTone, key, 0);
        return 1;
    }
    // The kept handle is looked up again once its window has been destroyed, as after a restart of
    // the phone program.
    if (phoneLink.dialerWindow == nullptr || !IsWindow(phoneLink.dialerWindow))
        phoneLink.dialerWindow = FindWindow(suite::kPhoneWindowClass, nullptr);
    if (phoneLink.dialerWindow == nullptr) return 0;
    // Only this path maps star and pound to characters; the tone request above passes the key as
    // it came.
    PostMessage(phoneLink.dialerWindow, suite::WM_PhoneDialKey, MapStarPoundKey(key), 0);
    return 1;
}
