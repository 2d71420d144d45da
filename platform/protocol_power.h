// The power part of the protocol (kinds 220..239): the power manager's
// notifications, states, battery status, unattended mode and idle timer;
// the notification LEDs; wave output streams and volumes; the radios. A
// finished wave buffer comes back as a posted thread message (WOM_DONE) to
// the stream's callback thread, so no delivery kind of its own is needed.
// Part of platform/protocol.h, which declares its kinds; include that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace proto {

// The reply of a power request that answers with an error code alone.
struct PowerResult {
    uint32_t error = 0;
    template <class IO> void Fields(IO& io) { io(error); }
};

// The power broadcasts of the given PBT_* kinds go into the program's
// message queue (a handle it holds for reading).
struct PowerRequestNotifications {
    static constexpr Kind kKind = Kind::PowerRequestNotifications;
    uint32_t queue = 0;
    uint32_t flags = 0;
    template <class IO> void Fields(IO& io) { io(queue, flags); }
    struct Reply {
        uint32_t error = 0;
        uint32_t handle = 0;
        template <class IO> void Fields(IO& io) { io(error, handle); }
    };
};

struct PowerStopNotifications {
    static constexpr Kind kKind = Kind::PowerStopNotifications;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    using Reply = PowerResult;
};

// The battery and charger as the power manager reports them.
struct PowerGetStatus {
    static constexpr Kind kKind = Kind::PowerGetStatus;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint8_t acLineStatus = 0;
        uint8_t batteryFlag = 0;
        uint8_t batteryLifePercent = 0;
        template <class IO> void Fields(IO& io) { io(acLineStatus, batteryFlag, batteryLifePercent); }
    };
};

// SetSystemPowerState: a state by name, or by its POWER_STATE_* flags when
// the name is empty.
struct PowerSetState {
    static constexpr Kind kKind = Kind::PowerSetState;
    std::u16string name;
    uint32_t flags = 0;
    template <class IO> void Fields(IO& io) { io(name, flags); }
    using Reply = PowerResult;
};

// PowerPolicyNotify: a PPN_* message and its data.
struct PowerPolicyNotify {
    static constexpr Kind kKind = Kind::PowerPolicyNotify;
    uint32_t message = 0;
    uint32_t data = 0;
    template <class IO> void Fields(IO& io) { io(message, data); }
    using Reply = PowerResult;
};

// SystemIdleTimerReset.
struct PowerIdleReset {
    static constexpr Kind kKind = Kind::PowerIdleReset;
    template <class IO> void Fields(IO&) {}
    using Reply = PowerResult;
};

// One LED's settings, as NLED_SETTINGS_INFO carries them.
struct LedSettings {
    uint32_t led = 0;
    int32_t offOnBlink = 0;  // 0 off, 1 on, 2 blink
    int32_t totalCycleTime = 0;
    int32_t onTime = 0;
    int32_t offTime = 0;
    int32_t metaCycleOn = 0;
    int32_t metaCycleOff = 0;
    template <class IO> void Fields(IO& io)
    {
        io(led, offOnBlink, totalCycleTime, onTime, offTime, metaCycleOn, metaCycleOff);
    }
};

// The LED count, and the settings of one LED.
struct LedGetInfo {
    static constexpr Kind kKind = Kind::LedGetInfo;
    uint32_t led = 0;
    template <class IO> void Fields(IO& io) { io(led); }
    struct Reply {
        uint32_t error = 0;
        uint32_t count = 0;
        LedSettings settings;
        template <class IO> void Fields(IO& io) { io(error, count, settings); }
    };
};

struct LedSet {
    static constexpr Kind kKind = Kind::LedSet;
    LedSettings settings;
    template <class IO> void Fields(IO& io) { io(settings); }
    using Reply = PowerResult;
};

// Opens a stream on the default wave output device. A finished buffer is
// posted to callbackTid (0: nobody is told). The MIDI fields are the
// tempo of WAVE_FORMAT_MIDI streams.
struct WaveOpen {
    static constexpr Kind kKind = Kind::WaveOpen;
    uint32_t callbackTid = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t usecPerQuarterNote = 0;
    uint32_t ticksPerQuarterNote = 0;
    template <class IO> void Fields(IO& io)
    {
        io(callbackTid, formatTag, channels, samplesPerSec, avgBytesPerSec, blockAlign, bitsPerSample,
           usecPerQuarterNote, ticksPerQuarterNote);
    }
    struct Reply {
        uint32_t error = 0;  // an MMRESULT
        uint32_t handle = 0;
        template <class IO> void Fields(IO& io) { io(error, handle); }
    };
};

// A buffer of length bytes to play; cookie comes back with its WOM_DONE.
// The device plays PCM by its length alone; MIDI messages travel in data.
struct WaveWrite {
    static constexpr Kind kKind = Kind::WaveWrite;
    uint32_t handle = 0;
    uint64_t cookie = 0;
    uint32_t length = 0;
    std::vector<uint8_t> data;
    template <class IO> void Fields(IO& io) { io(handle, cookie, length, data); }
    using Reply = PowerResult;
};

// Stops the stream: every buffer still queued is finished at once.
struct WaveReset {
    static constexpr Kind kKind = Kind::WaveReset;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    using Reply = PowerResult;
};

struct WaveClose {
    static constexpr Kind kKind = Kind::WaveClose;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    using Reply = PowerResult;
};

// The volume of a stream, or of the device itself for handle 0.
struct WaveGetVolume {
    static constexpr Kind kKind = Kind::WaveGetVolume;
    uint32_t handle = 0;
    template <class IO> void Fields(IO& io) { io(handle); }
    struct Reply {
        uint32_t error = 0;
        uint32_t volume = 0;
        template <class IO> void Fields(IO& io) { io(error, volume); }
    };
};

struct WaveSetVolume {
    static constexpr Kind kKind = Kind::WaveSetVolume;
    uint32_t handle = 0;
    uint32_t volume = 0;
    template <class IO> void Fields(IO& io) { io(handle, volume); }
    using Reply = PowerResult;
};

struct RadioDevice {
    uint32_t type = 0;  // 1 Wi-Fi, 2 phone, 3 Bluetooth
    std::u16string name;
    std::u16string displayName;
    uint32_t state = 0;  // 0 off, 1 on
    template <class IO> void Fields(IO& io) { io(type, name, displayName, state); }
};

struct RadioList {
    static constexpr Kind kKind = Kind::RadioList;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        std::vector<RadioDevice> devices;
        template <class IO> void Fields(IO& io) { io(devices); }
    };
};

struct RadioSet {
    static constexpr Kind kKind = Kind::RadioSet;
    uint32_t type = 0;
    std::u16string name;
    uint32_t state = 0;
    template <class IO> void Fields(IO& io) { io(type, name, state); }
    using Reply = PowerResult;
};

}  // namespace proto
