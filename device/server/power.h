// The power manager and the phone's small devices. The power manager keeps
// the system power state (on, backlight off, user idle, unattended,
// suspended, off, and the password state a wake can lead to), moves it on the
// power button, on input and on the idle time-outs of the registry, powers
// the display to match, and writes every transition and battery change
// into the message queues programs registered. Beside it: the notification
// LEDs (the last one vibrates), the wave output streams with their volumes
// and the tones they play, and the radios whose states the registry holds.
//
// Files: power.cpp (states, time-outs, notifications, `power`, status),
// led.cpp, wave.cpp, radio.cpp, music.cpp (`music`, the player stand-in).
#pragma once

#include "device/server/device.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace dev {

// Off is the end: dark, deaf to input and to the power button until the
// device is started again.
enum class PowerMode { On, Password, BacklightOff, UserIdle, Unattended, Suspended, Off };

// A program's request for power broadcasts, written into the queue object
// its read handle names.
struct PowerNotifyRequest {
    uint32_t handle = 0;
    uint32_t pid = 0;
    uint32_t queueObject = 0;
    uint32_t flags = 0;
};

struct LedState {
    proto::LedSettings settings;
    int64_t onSince = -1;      // -1: off
    int64_t lastDuration = 0;  // ms the LED was last on
    uint64_t offTimer = 0;     // the device switches it off at the end of its total cycle time
};

struct WaveBuffer {
    uint64_t cookie = 0;
    int64_t durationMs = 0;
    std::string note;  // what it plays, for the trace
};

struct WaveStream {
    uint32_t handle = 0;
    uint32_t pid = 0;
    uint32_t callbackTid = 0;
    proto::WaveOpen format;
    uint32_t volume = 0;
    std::deque<WaveBuffer> queued;  // the front one plays
    uint64_t timer = 0;             // the front buffer's end
};

struct PowerState {
    PowerMode mode = PowerMode::On;
    int64_t modeSince = 0;
    bool backlightOn = true;
    bool wakeIntoPassword = false;  // the next wake asks the platform's password
    int64_t lastInput = 0;          // user input: backlight and user-idle time-outs
    int64_t lastActivity = 0;       // input or SystemIdleTimerReset: suspend time-out
    uint64_t idleTimer = 0;
    std::map<uint32_t, int> unattended;  // pid -> requests
    std::vector<PowerNotifyRequest> requests;
    uint32_t nextRequest = 0x500;
    // The battery values last broadcast; a change of them is broadcast once
    // the registry write that made it is done.
    uint8_t acLineStatus = 0, batteryPercent = 100;
    uint64_t batteryTimer = 0;

    std::vector<LedState> leds;

    std::map<uint32_t, WaveStream> streams;
    uint32_t nextStream = 0x100;
};

// Creates the power state; writes the wave volume (HKCU ControlPanel\Volume
// "Volume", where the device keeps it) and the shell's notification options
// when the registry has none.
bool OpenPower(Device& d, std::string& error);
void ClosePower(Device& d);

// The input model's part: a press of the power button (VK_OFF down and up
// that no hook swallowed), and any other input, which restarts the idle
// time-outs and wakes a dark backlight.
void PowerButton(Device& d);
void NoteUserInput(Device& d);
// The phone was switched off: input goes nowhere.
bool PoweredOff(Device& d);
// A scheduled notification's part: a suspended phone wakes into unattended
// mode, its display off; any other state is left as it is.
void WakeUnattended(Device& d);
// The registry's part: a value changed (folded key path and value name);
// the time-outs and the battery are followed this way.
void PowerValueChanged(Device& d, const std::u16string& keyPath, const std::u16string& name);

// Lines for the text status, or JSON members (", \"power\": {...}").
std::string PowerStatus(Device& d, bool json);

// led.cpp
void OpenLeds(Device& d);
std::string LedStatus(Device& d, bool json);

// wave.cpp: also the ringer's level, HKCU ControlPanel\SoundCategories\Ring
// "InitVol" (3 on a fresh phone).
bool OpenWave(Device& d, std::string& error);
// The wave volume word (left channel high, right low).
uint32_t DeviceVolume(Device& d);
// The ringer's level as stored; false when there is none.
bool RingVolume(Device& d, uint32_t& level);
std::string WaveStatus(Device& d, bool json);

// radio.cpp
std::string RadioStatus(Device& d, bool json);

// Control commands: power [--password] presses the power button (the
// password option makes the wake it causes go into the password state);
// music [play TITLE [--album PATH] | pause | stop | volume N] asks the music player.
ControlAnswer PowerCommand(Device& d, const std::vector<std::string>& args, bool json);
ControlAnswer MusicCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
