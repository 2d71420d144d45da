// The sound part of the protocol (kinds 210..219, deliveries 0x4030..0x403F):
// a program asks the device to play a sound or to stop its sounds; a
// listener (the viewer, on a control connection) is told of each sound that
// starts and of each one that is cut, so that it can play them on the host.
// Part of platform/protocol.h, which declares its kinds; include that.
#pragma once

#include <cstdint>
#include <string>

namespace proto {

// Where a sound came from: the sounds of one source are stopped together.
enum class SoundSource : uint8_t {
    Shell = 1,      // SndPlayAsync
    PlaySound = 2,  // PlaySound: a new one replaces the program's last
    Beep = 3,       // MessageBeep: no file
};

// A sound the program checked: a WAV file (a device path) of a known
// length, or a beep of the given type.
struct SoundPlay {
    static constexpr Kind kKind = Kind::SoundPlay;
    SoundSource source = SoundSource::Shell;
    std::u16string path;
    uint32_t beepType = 0;
    uint32_t lengthMs = 0;
    template <class IO> void Fields(IO& io) { io(source, path, beepType, lengthMs); }
    struct Reply {
        uint32_t error = 0;
        uint64_t playId = 0;
        template <class IO> void Fields(IO& io) { io(error, playId); }
    };
};

// Cuts the program's sounds: every one, or only its PlaySound sound.
struct SoundStop {
    static constexpr Kind kKind = Kind::SoundStop;
    bool onlyPlaySound = false;
    template <class IO> void Fields(IO& io) { io(onlyPlaySound); }
    struct Reply {
        uint32_t error = 0;
        uint32_t cut = 0;  // how many were playing
        template <class IO> void Fields(IO& io) { io(error, cut); }
    };
};

// From a control connection: deliver the sounds to it from now on;
// answered once it counts as a listener.
struct SoundListen {
    static constexpr Kind kKind = Kind::SoundListen;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

struct DeliverSoundStarted {
    static constexpr Kind kKind = Kind::DeliverSoundStarted;
    uint64_t playId = 0;
    SoundSource source = SoundSource::Shell;
    std::u16string path;  // empty for a beep
    uint32_t beepType = 0;
    uint32_t lengthMs = 0;
    template <class IO> void Fields(IO& io) { io(playId, source, path, beepType, lengthMs); }
};

struct DeliverSoundCut {
    static constexpr Kind kKind = Kind::DeliverSoundCut;
    uint64_t playId = 0;
    template <class IO> void Fields(IO& io) { io(playId); }
};

}  // namespace proto
