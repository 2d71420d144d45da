// Device status readers: the phone's state as the platform publishes it in
// the registry (HKLM System\State and related keys) and through the
// connection manager, turned into the small numbers of the status bar and
// the call logic. Called at start-up and whenever the service relays a
// change of one of these values; window thread only.
#pragma once

#include "platform/types.h"

// The places of the status bar's glyphs.
enum StatusIcon : BYTE {
    IconSoundProfile = 0,  // 1 silent, 2 ring, 3 vibrate
    IconBluetooth = 1,     // 4 or 0
    IconWifi = 2,          // 5 or 0
    IconHeadset = 3,       // 6 wired or headset profile, 8 or 9 Bluetooth audio, or 0
    IconData = 4,          // data connections: 7 or 0
    StatusIconCount = 5,
};
// The glyph number at each place.
extern BYTE statusIcons[StatusIconCount];
// The cellular data system 0..7 (0 none).
extern BYTE networkType;

enum StatusGlyph : BYTE {
    GlyphSilent = 1,
    GlyphRing = 2,
    GlyphVibrate = 3,
    GlyphBluetooth = 4,
    GlyphWifi = 5,
    GlyphHeadset = 6,
    GlyphData = 7,
    GlyphBluetoothHandsFree = 8,
    GlyphBluetoothStereo = 9,
};

// The headset rule: the lock screen tells the two Bluetooth audio profiles
// apart; the content browser shows its headset glyph for one of them only.
enum class HeadsetRule { LockScreen, Browser };

// 7 for bit 0x40, 6 for 0x20 ... 1 for 0x01, 0 for none; higher bits are
// not looked at.
BYTE MapCellularSystem(DWORD flags);
// 1 while the first data connection is connected or on its way in or out.
int IsDataConnectionBusy();
int IsIncomingCall();
int IsCallTalking();
// statusIcons[IconSoundProfile] from the sound profile.
void UpdateProfileIcon();
// statusIcons and networkType, in that order.
void UpdateStatusIcons(HeadsetRule rule = HeadsetRule::LockScreen);
// 1 when the platform type is "Smartphone" (no touch screen).
int IsSmartphone();

// The filled signal bars 0..5 for a raw signal strength 0..100; a raw value
// above 100 counts as 100.
BYTE SignalBars(DWORD raw);
// True when an operator name may name a logo file "gfx\operator\NAME.png":
// one plain file-name component, not empty, with no '\', '/' or ':', no
// "..", not starting with '.'. The name comes from the network, so any other
// name is drawn as text.
bool IsOperatorLogoName(const WCHAR* name);
