// The device's sounds: what is playing, each sound from the moment its
// program asked until its length has passed on the device clock or its
// program cut it (closing a handle cuts nothing). Every sound that starts
// is a trace note ("sound play \Program Files\Kelvo\Lock.wav", "sound beep
// 1"), every one cut is another ("sound stop ..."). Listeners (the viewer)
// are told of both so that they can play the files on the host. The sound
// profile is the shell's registry value, read here for `status` only.
#pragma once

#include "device/server/device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dev {

struct PlayingSound {
    uint64_t id = 0;
    uint32_t pid = 0;
    std::string process;
    proto::SoundSource source = proto::SoundSource::Shell;
    std::u16string path;  // empty for a beep
    uint32_t beepType = 0;
    int64_t start = 0, end = 0;
    uint64_t timer = 0;
};

// More at once than a phone mixes is refused.
constexpr size_t kMaxPlayingSounds = 32;

struct SoundState {
    std::vector<PlayingSound> playing;  // in the order they started
    uint64_t nextId = 1;
};

// Control command `sound` (what is playing and the profile); and the
// sound's part of `status`: lines, or JSON members (", \"sound\": {...}").
ControlAnswer SoundCommand(Device& d, const std::vector<std::string>& args, bool json);
std::string SoundStatus(Device& d, bool json);

}  // namespace dev
