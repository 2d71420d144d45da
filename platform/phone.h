// The telephony's phone device: the hook switches of the handset, the
// speaker and the headset, and the volume and the gain of each. A phone
// application opens device 0; only its owner may change the levels. The
// device's state lives in the device, beside the line and its calls.
#pragma once

#include "platform/types.h"

using HPHONEAPP = DWORD;
using HPHONE = DWORD;

using PHONECALLBACK = void (*)(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                               DWORD_PTR param3);

#define PHONEERR_INVALAPPHANDLE (static_cast<LONG>(0x90000009))
#define PHONEERR_INVALPHONEHANDLE (static_cast<LONG>(0x90000010))
#define PHONEERR_INVALPARAM (static_cast<LONG>(0x90000016))
#define PHONEERR_INVALPOINTER (static_cast<LONG>(0x90000017))
#define PHONEERR_BADDEVICEID (static_cast<LONG>(0x90000002))
#define PHONEERR_NODEVICE (static_cast<LONG>(0x90000022))
#define PHONEERR_NOTOWNER (static_cast<LONG>(0x90000025))
#define PHONEERR_OPERATIONFAILED (static_cast<LONG>(0x90000026))
#define PHONEERR_STRUCTURETOOSMALL (static_cast<LONG>(0x9000002A))
#define PHONEERR_INCOMPATIBLEAPIVERSION (static_cast<LONG>(0x9000000C))
#define PHONEERR_INVALHOOKSWITCHDEV (static_cast<LONG>(0x9000000F))

#define PHONEINITIALIZEEXOPTION_USEEVENT 0x00000002

#define PHONEPRIVILEGE_MONITOR 0x00000001
#define PHONEPRIVILEGE_OWNER 0x00000002

#define PHONEHOOKSWITCHDEV_HANDSET 0x00000001
#define PHONEHOOKSWITCHDEV_SPEAKER 0x00000002
#define PHONEHOOKSWITCHDEV_HEADSET 0x00000004

// Bit 0 is on hook; the other bits say what is in use off hook.
#define PHONEHOOKSWITCHMODE_ONHOOK 0x00000001
#define PHONEHOOKSWITCHMODE_MIC 0x00000002
#define PHONEHOOKSWITCHMODE_SPEAKER 0x00000004
#define PHONEHOOKSWITCHMODE_MICSPEAKER 0x00000008

struct PHONEINITIALIZEEXPARAMS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwOptions;
    HANDLE hEvent;
    DWORD dwCompletionKey;
};

struct PHONEEXTENSIONID {
    DWORD dwExtensionID0, dwExtensionID1, dwExtensionID2, dwExtensionID3;
};

// The fixed part of a phone's status; a caller's buffer may be larger.
struct PHONESTATUS {
    DWORD dwTotalSize;
    DWORD dwNeededSize;
    DWORD dwUsedSize;
    DWORD dwStatusFlags;
    DWORD dwHandsetHookSwitchMode;
    DWORD dwHandsetVolume;
    DWORD dwHandsetGain;
    DWORD dwSpeakerHookSwitchMode;
    DWORD dwSpeakerVolume;
    DWORD dwSpeakerGain;
    DWORD dwHeadsetHookSwitchMode;
    DWORD dwHeadsetVolume;
    DWORD dwHeadsetGain;
};

// Results: 0, or one of the PHONEERR_ values. Only the event option is
// taken; with it no callback is needed.
LONG phoneInitializeEx(HPHONEAPP* phoneApp, HINSTANCE instance, PHONECALLBACK callback, LPCWSTR appName,
                       DWORD* deviceCount, DWORD* apiVersion, PHONEINITIALIZEEXPARAMS* params);
LONG phoneShutdown(HPHONEAPP phoneApp);
LONG phoneNegotiateAPIVersion(HPHONEAPP phoneApp, DWORD device, DWORD lowVersion, DWORD highVersion, DWORD* apiVersion,
                              PHONEEXTENSIONID* extension);
LONG phoneOpen(HPHONEAPP phoneApp, DWORD device, HPHONE* phone, DWORD apiVersion, DWORD extensionVersion,
               DWORD_PTR instance, DWORD privilege);
LONG phoneClose(HPHONE phone);
// status->dwTotalSize must hold at least the fixed part.
LONG phoneGetStatus(HPHONE phone, PHONESTATUS* status);
LONG phoneGetGain(HPHONE phone, DWORD hookSwitchDevice, DWORD* gain);
LONG phoneSetVolume(HPHONE phone, DWORD hookSwitchDevice, DWORD volume);
LONG phoneSetGain(HPHONE phone, DWORD hookSwitchDevice, DWORD gain);
