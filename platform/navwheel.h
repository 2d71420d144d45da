// The device maker's navigation wheel around the D-pad, served as the
// library "HTCAPI.dll": a window opens the wheel and then receives each
// turn as WM_NavWheel (0x4C8), wParam 0x800 clockwise and 0x900
// anticlockwise. A phone without the wheel has no such library.
#pragma once

#include "platform/library.h"
#include "platform/types.h"

inline constexpr UINT WM_NAVWHEEL = 0x4C8;
inline constexpr WPARAM NAVWHEEL_CLOCKWISE = 0x800;
inline constexpr WPARAM NAVWHEEL_ANTICLOCKWISE = 0x900;

// TRUE when the device took the request; the last error tells why not.
BOOL HTCNavOpen(HWND window, DWORD mode);
BOOL HTCNavSetMode(HWND window, DWORD mode);
BOOL HTCNavClose(DWORD mode);

const LibraryTable& NavWheelLibrary();
