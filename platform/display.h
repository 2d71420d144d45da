// The display as the programs query and steer it: the screen size
// (following the rotation), the OEM and platform texts, the OS version, the
// rotation through the display settings, and the display driver's escapes
// (the raw frame buffer, display power). All of it reads the device's frame
// buffer and profile; GDI and DirectDraw reach the same frame buffer.
#pragma once

#include "platform/framebuffer.h"
#include "platform/protocol.h"
#include "platform/types.h"

// ---- system metrics and parameters ----------------------------------------

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
int GetSystemMetrics(int index);

#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258
// The texts are copied with their terminator into pvParam, whose size in
// bytes is uiParam.
BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
#define VER_PLATFORM_WIN32_CE 3
BOOL GetVersionEx(OSVERSIONINFO* info);

// ---- display settings: the orientation --------------------------------------

// The platform's device mode, 192 bytes; the display uses the size and
// orientation fields.
struct DEVMODE {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    WORD dmPrinterFields[13];  // orientation of paper, scale, copies ...: not a display's
    WCHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation;
};
static_assert(sizeof(DEVMODE) == 192);

#define DM_BITSPERPEL 0x00040000
#define DM_PELSWIDTH 0x00080000
#define DM_PELSHEIGHT 0x00100000
#define DM_DISPLAYORIENTATION 0x00800000
#define DM_DISPLAYQUERYORIENTATION 0x01000000
#define DMDO_0 0
#define DMDO_90 1
#define DMDO_180 2
#define DMDO_270 4
#define CDS_TEST 0x00000002
#define CDS_RESET 0x40000000
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_BADPARAM (-5)

// With CDS_TEST it answers the fields asked for (the orientation, the
// orientations supported, the size and depth); without, a new orientation
// turns the screen and every top-level window gets WM_SETTINGCHANGE.
LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, DEVMODE* mode, HWND window, DWORD flags, LPVOID parameter);

// ---- display driver escapes -------------------------------------------------

#define QUERYESCSUPPORT 8
#define SETPOWERMANAGEMENT 6147
#define GETPOWERMANAGEMENT 6148
#define GETRAWFRAMEBUFFER 0x00020001

// GETRAWFRAMEBUFFER's answer: 24 bytes on the phone, wider here by the
// host's pointer. It describes the screen as it is turned now over the
// panel's memory: the turned size, the frame pointer at the turned (0, 0)
// and the signed byte steps of turned x + 1 and y + 1.
struct RawFrameBufferInfo {
    WORD wFormat;
    WORD wBPP;
    void* pFramePointer;
    int cxStride;
    int cyStride;
    int cxPixels;
    int cyPixels;
};
#define FORMAT_565 1
#define FORMAT_555 2

struct VIDEO_POWER_MANAGEMENT {
    ULONG Length;
    ULONG DPMSVersion;
    ULONG PowerState;
};
#define VideoPowerOn 1
#define VideoPowerStandBy 2
#define VideoPowerSuspend 3
#define VideoPowerOff 4

// Answers > 0 when done, 0 for an escape the driver does not have, < 0 for
// bad arguments. QUERYESCSUPPORT takes the escape number as a DWORD.
int ExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output);

// ---- for the platform's own graphics (GDI, DirectDraw) ---------------------

namespace display {

// The calling program's mapping of the frame buffer; null on a device
// without a screen.
FramebufferHeader* Framebuffer();
// The profile facts of the device, asked once per program.
const proto::ScreenProfile::Reply& Profile();
// The rotation as a display orientation code (DMDO_*).
DWORD OrientationCode();

}  // namespace display
