// The telephony line interface: one cellular line with voice and data,
// its line application, opening it, the calls on it with their states and
// information, and placing, answering and dropping calls. A line
// application's events reach its callback on the thread that initialised
// it, from that thread's message loop (the hidden-window event option).
// The line and its calls live in the device.
#pragma once

#include "platform/types.h"

using HLINEAPP = DWORD;
using HLINE = DWORD;
using HCALL = DWORD;

using LINECALLBACK = void (*)(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                              DWORD_PTR param3);

// Results: 0 or a request id (positive), or one of these (negative).
#define LINEERR_INVALAPPHANDLE (static_cast<LONG>(0x80000015))
#define LINEERR_INVALCALLHANDLE (static_cast<LONG>(0x80000018))
#define LINEERR_INVALLINEHANDLE (static_cast<LONG>(0x8000002B))
#define LINEERR_INVALPARAM (static_cast<LONG>(0x80000032))
#define LINEERR_INVALPOINTER (static_cast<LONG>(0x80000035))
#define LINEERR_BADDEVICEID (static_cast<LONG>(0x80000002))
#define LINEERR_NODEVICE (static_cast<LONG>(0x80000042))
#define LINEERR_NOMEM (static_cast<LONG>(0x80000044))
#define LINEERR_OPERATIONFAILED (static_cast<LONG>(0x80000048))
#define LINEERR_OPERATIONUNAVAIL (static_cast<LONG>(0x80000049))
#define LINEERR_REINIT (static_cast<LONG>(0x80000052))
#define LINEERR_STRUCTURETOOSMALL (static_cast<LONG>(0x8000004D))
#define LINEERR_INCOMPATIBLEAPIVERSION (static_cast<LONG>(0x8000000C))
#define LINEERR_INVALCALLSTATE (static_cast<LONG>(0x8000001C))

// The events.
#define LINE_CALLINFO 1
#define LINE_CALLSTATE 2
#define LINE_CLOSE 3
#define LINE_REPLY 12

#define LINECALLSTATE_IDLE 0x00000001
#define LINECALLSTATE_OFFERING 0x00000002
#define LINECALLSTATE_DIALING 0x00000010
#define LINECALLSTATE_BUSY 0x00000040
#define LINECALLSTATE_SPECIALINFO 0x00000080
#define LINECALLSTATE_CONNECTED 0x00000100
#define LINECALLSTATE_ONHOLD 0x00000400
#define LINECALLSTATE_DISCONNECTED 0x00004000

#define LINECALLINFOSTATE_CALLERID 0x00008000

#define LINEMEDIAMODE_INTERACTIVEVOICE 0x00000004
#define LINEMEDIAMODE_DATAMODEM 0x00000010

#define LINECALLPRIVILEGE_NONE 0x00000001
#define LINECALLPRIVILEGE_MONITOR 0x00000002
#define LINECALLPRIVILEGE_OWNER 0x00000004

#define LINEBEARERMODE_VOICE 0x00000001
#define LINEADDRESSMODE_DIALABLEADDR 0x00000002
#define LINECALLPARAMFLAGS_IDLE 0x00000002

#define LINECALLORIGIN_OUTBOUND 0x00000001
#define LINECALLORIGIN_INBOUND 0x00000004

#define LINECALLPARTYID_ADDRESS 0x00000008
#define LINECALLPARTYID_NAME 0x00000010
#define LINECALLPARTYID_BLOCKED 0x00000001
#define LINECALLPARTYID_UNAVAIL 0x00000080

#define LINEINITIALIZEEXOPTION_USEHIDDENWINDOW 0x00000001

struct LINEINITIALIZEEXPARAMS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwOptions;
};

struct LINEEXTENSIONID {
    DWORD dwExtensionID0, dwExtensionID1, dwExtensionID2, dwExtensionID3;
};

// Variable-size records: the caller sets dwTotalSize; the line fills what
// fits and sets dwNeededSize to the whole size. Texts are UTF-16 at their
// offsets from the record's start, sizes in bytes with the terminator.
struct LINEDEVCAPS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwLineNameSize;
    DWORD dwLineNameOffset;
    DWORD dwPermanentLineID;
    DWORD dwNumAddresses;
    DWORD dwMediaModes;
};

struct LINECALLINFO {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwMediaMode;
    DWORD dwOrigin;
    DWORD dwCallStates;
    DWORD dwCallerIDFlags;
    DWORD dwCallerIDSize;
    DWORD dwCallerIDOffset;
    DWORD dwCallerIDNameSize;
    DWORD dwCallerIDNameOffset;
};

struct LINECALLPARAMS {
    DWORD dwTotalSize;
    DWORD dwBearerMode;
    DWORD dwMinRate;
    DWORD dwMaxRate;
    DWORD dwMediaMode;
    DWORD dwCallParamFlags;
    DWORD dwAddressMode;
    DWORD dwAddressID;
    DWORD dwDisplayableAddressSize;
    DWORD dwDisplayableAddressOffset;
};

struct LINETRANSLATEOUTPUT {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwDialableStringSize;
    DWORD dwDialableStringOffset;
    DWORD dwDisplayableStringSize;
    DWORD dwDisplayableStringOffset;
};

// The line application; its callback runs on this thread.
LONG lineInitializeEx(HLINEAPP* lineApp, HINSTANCE instance, LINECALLBACK callback, LPCWSTR appName, DWORD* deviceCount,
                      DWORD* apiVersion, LINEINITIALIZEEXPARAMS* params);
LONG lineShutdown(HLINEAPP lineApp);
// The line speaks every version from 0x10003 to 0x20000.
LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD device, DWORD lowVersion, DWORD highVersion, DWORD* apiVersion,
                             LINEEXTENSIONID* extension);
LONG lineGetDevCaps(HLINEAPP lineApp, DWORD device, DWORD apiVersion, DWORD extVersion, LINEDEVCAPS* caps);
LONG lineOpen(HLINEAPP lineApp, DWORD device, HLINE* line, DWORD apiVersion, DWORD extVersion, DWORD_PTR instance,
              DWORD privileges, DWORD mediaModes, const LINECALLPARAMS* params);
LONG lineClose(HLINE line);
LONG lineGetCallInfo(HCALL call, LINECALLINFO* info);
// The number as dialled and as shown: the same text here.
LONG lineTranslateAddress(HLINEAPP lineApp, DWORD device, DWORD apiVersion, LPCWSTR address, DWORD card, DWORD flags,
                          LINETRANSLATEOUTPUT* output);
// Asynchronous: a request id, whose result a LINE_REPLY event brings.
LONG lineMakeCall(HLINE line, HCALL* call, LPCWSTR number, DWORD countryCode, const LINECALLPARAMS* params);
LONG lineAnswer(HCALL call, LPCSTR userInfo, DWORD size);
LONG lineDrop(HCALL call, LPCSTR userInfo, DWORD size);
LONG lineDeallocateCall(HCALL call);
