// The shell's notifications: a program adds one under its class and an id
// of its choice, changes it, reads it back and removes it. The device keeps
// each as the registry key HKEY_LOCAL_MACHINE
// "System\State\Shell\Notifications\{class}\<id>" (the class as its GUID's
// text in braces, the id in decimal) holding the values below, so programs
// find the notifications of a class by enumerating that key and watch them
// like any registry value. The shell's bubble shows the newest one that went
// to it.
#pragma once

#include "platform/types.h"

// FORCEMESSAGE and DISPLAYON ask for the bubble (below: how the class's
// options weigh); SILENT plays no sound.
#define SHNF_FORCEMESSAGE 0x00000008u
#define SHNF_DISPLAYON 0x00000010u
#define SHNF_SILENT 0x00000020u

// What SHNotificationUpdate changes.
#define SHNUM_HTML 0x0008u
#define SHNUM_TITLE 0x0010u
#define SHNUM_FLAGS 0x0200u

struct SHNOTIFICATIONDATA {
    DWORD cbStruct;  // sizeof the structure; not checked, it has one form here
    DWORD dwID;
    DWORD grfFlags;  // SHNF_* bits
    CLSID clsid;
    LPCWSTR pszHTML;   // the text; null is empty
    LPCWSTR pszTitle;  // null is empty
};

// Texts longer than these are refused with E_INVALIDARG.
inline constexpr size_t kNotificationTitleLength = 256;
inline constexpr size_t kNotificationTextLength = 4096;

// Fails with HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS) when the class has a
// notification of that id.
HRESULT SHNotificationAdd(SHNOTIFICATIONDATA* data);
// Changes what the mask names of the notification of data's class and id.
// New flags that send it to the bubble bring it up there again as the
// newest; new flags that do not take it out of the bubble.
HRESULT SHNotificationUpdate(DWORD updateMask, SHNOTIFICATIONDATA* data);
HRESULT SHNotificationRemove(const CLSID* clsid, DWORD id);
// Fills data with the notification; pszHTML and pszTitle then point to
// copies in LocalAlloc memory, which the caller frees with LocalFree.
HRESULT SHNotificationGetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data);

// Where the device keeps them (under HKEY_LOCAL_MACHINE), and the values of
// each notification's key: the title and the text (REG_SZ), the SHNF_ flags
// (REG_DWORD), and its order (REG_DWORD): its place among the notifications
// that went to the bubble, device-wide and higher for newer ones, 0 while it
// does not go there. It goes there with SHNF_FORCEMESSAGE, or with
// SHNF_DISPLAYON unless its class's options (below) keep messages off the
// screen; SHNF_SILENT alone or no flags leave it waiting in the store. The
// store's own key holds the last order given (REG_DWORD), so orders only rise.
inline constexpr WCHAR kNotificationsKey[] = u"System\\State\\Shell\\Notifications";
inline constexpr WCHAR kNotificationLastOrderValue[] = u"LastOrder";
inline constexpr WCHAR kNotificationTitleValue[] = u"Title";
inline constexpr WCHAR kNotificationTextValue[] = u"Text";
inline constexpr WCHAR kNotificationFlagsValue[] = u"Flags";
inline constexpr WCHAR kNotificationOrderValue[] = u"Order";

// A class's options: HKEY_CURRENT_USER "ControlPanel\Notifications\{class}"
// "Options" (REG_DWORD); while it exists without this bit the class's
// notifications show no message on the screen.
inline constexpr WCHAR kNotificationOptionsKey[] = u"ControlPanel\\Notifications";
inline constexpr WCHAR kNotificationOptionsValue[] = u"Options";
inline constexpr DWORD kOptionsScreenMessage = 0x08;
