// The status values the device publishes: battery, signal, operator, the
// phone's status bits, the cellular data system, Bluetooth, Wi-Fi, headset,
// data connections, the sound profile and the shell's next alarm. They are registry values written
// by the device's models (so every registry watch sees each change), read by
// the programs as the phone's state broker publishes them. A fresh device
// writes defaults for the missing ones at boot; control commands change them.
#pragma once

#include "device/server/device.h"

#include <string>
#include <vector>

namespace dev {

// Where the values live.
inline constexpr char16_t kPhoneState[] = u"HKLM\\System\\State\\Phone";
inline constexpr char16_t kHardwareState[] = u"HKLM\\System\\State\\Hardware";
inline constexpr char16_t kConnectionsState[] = u"HKLM\\System\\State\\Connections";
inline constexpr char16_t kBatteryState[] = u"HKLM\\System\\State\\Battery";
inline constexpr char16_t kShellOverrides[] = u"HKCU\\ControlPanel\\Notifications\\ShellOverrides";
// "Next": the next alarm's local time as a FILETIME, REG_BINARY of 8 bytes.
inline constexpr char16_t kShellAlarms[] = u"HKCU\\System\\State\\Shell\\Alarms";

// Bits of the phone's "Status".
inline constexpr uint32_t kPhoneRadioOff = 0x10;  // flight mode
inline constexpr uint32_t kPhoneCallOnHold = 0x4000;
inline constexpr uint32_t kPhoneIncomingCall = 0x10000;
inline constexpr uint32_t kPhoneCallTalking = 0x20000000;

// Bits of "Bluetooth": powered, and the two audio profiles.
inline constexpr uint32_t kBluetoothPowered = 0x01;
inline constexpr uint32_t kBluetoothStereo = 0x04;
inline constexpr uint32_t kBluetoothHandsFree = 0x10;

// "Connection Status" under Connections: the connection manager's status of
// the current data connection.
inline constexpr uint32_t kConnectionConnected = 0x10;
inline constexpr uint32_t kConnectionDisconnected = 0x20;
inline constexpr uint32_t kConnectionWaiting = 0x40;
inline constexpr uint32_t kConnectionWaitingDisconnect = 0x80;

// Writes the default of every status value that is missing.
void PublishStateDefaults(Device& d);

// The battery as the power model reports it: percent 0..100, external power.
void SetBattery(Device& d, uint32_t percent, bool acOnline);

// battery [PERCENT [--ac on|off]]
ControlAnswer BatteryCommand(Device& d, const std::vector<std::string>& args, bool json);
// state [NAME VALUE]: signal, operator, radio, call, network, bluetooth,
// wifi, headset, data, profile.
ControlAnswer StateCommand(Device& d, const std::vector<std::string>& args, bool json);
// alarm [set YYYY-MM-DDTHH:MM:SS | clear]: the next alarm as the shell
// publishes it, shown, set or deleted.
ControlAnswer AlarmCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
