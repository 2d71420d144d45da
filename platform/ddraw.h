// DirectDraw as the graphics engine uses it: ddraw.dll's DirectDrawCreate
// (loaded by name; a profile may leave the library out), the DirectDraw
// object with its cooperative level, capabilities and the primary surface,
// and that surface's lock, unlock, loss and restore. The primary surface is
// the device's frame buffer: the screen as it is turned now over the
// panel's memory (the turned size, lpSurface at the turned (0, 0), signed
// pitches); a reversed profile describes it from the far corner, as half a
// turn more (both pitches negative when upright). The device can
// take the memory away (a rotation, `display lose-surface`): the surface is
// then lost until restored.
#pragma once

#include "platform/library.h"
#include "platform/types.h"

#include <cstdint>
#include <vector>

struct GUID;
struct IUnknown;
struct FramebufferHeader;

struct DDSCAPS {
    DWORD dwCaps;
};
#define DDSCAPS_PRIMARYSURFACE 0x00000040
#define DDSCAPS_SYSTEMMEMORY 0x00000080
#define DDSCAPS_VIDEOMEMORY 0x00000100

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
#define DDPF_RGB 0x00000040

// 108 bytes on the phone; the host's pointer makes it 112 here.
struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;   // bytes from a pixel to the one below
    LONG lXPitch;  // bytes from a pixel to the one on its right
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
    DWORD dwSurfaceSize;
};
static_assert(sizeof(DDSURFACEDESC) == 104 + sizeof(void*));
#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_XPITCH 0x00000010
#define DDSD_LPSURFACE 0x00000800
#define DDSD_PIXELFORMAT 0x00001000

struct DDCAPS {
    DWORD dwSize;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
    DWORD dwVidMemStride;
    DDSCAPS ddsCaps;  // the surfaces the driver can make
    DWORD dwNumFourCCCodes;
};

#define DDLOCK_DISCARD 0x00000004
#define DDLOCK_WAITNOTBUSY 0x00000008

#define DD_OK 0
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_NOCOOPERATIVELEVELSET (static_cast<HRESULT>(0x887600D4u))
#define DDERR_SURFACEBUSY (static_cast<HRESULT>(0x887601AEu))
#define DDERR_SURFACELOST (static_cast<HRESULT>(0x887601C2u))
#define DDERR_PRIMARYSURFACEALREADYEXISTS (static_cast<HRESULT>(0x88760234u))
#define DDERR_NOTLOCKED (static_cast<HRESULT>(0x88760248u))

struct IDirectDraw;

struct IDirectDrawSurface {
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event);
    HRESULT Unlock(RECT* rect);
    // DD_OK, or DDERR_SURFACELOST while the device has taken the memory.
    HRESULT IsLost();
    HRESULT Restore();
    ULONG Release();

    // The platform's own state.
    IDirectDraw* owner = nullptr;
    FramebufferHeader* screen = nullptr;
    uint32_t lossSeen = 0;
    bool locked = false;
    ULONG references = 1;
};

struct IDirectDraw {
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    // Either may be null.
    HRESULT GetCaps(DDCAPS* driver, DDCAPS* emulation);
    // Only the primary surface (DDSD_CAPS with DDSCAPS_PRIMARYSURFACE).
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer);
    HRESULT RestoreAllSurfaces();
    ULONG AddRef();
    // A surface holds its DirectDraw object: the object goes with the last.
    ULONG Release();

    // The platform's own state.
    FramebufferHeader* screen = nullptr;
    int layout = 0;  // proto::SurfaceLayout
    bool cooperative = false;
    std::vector<IDirectDrawSurface*> surfaces;
    ULONG references = 1;
};

using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);

// ddraw.dll's export table, for the library loader.
const LibraryTable& DirectDrawLibrary();
