// The viewer's sound: on a control connection of its own the viewer listens
// for the sounds the device plays, loads each WAV file from the device root
// (a beep is a short tone made here) and mixes them into the host's audio
// output; a sound the device cuts stops at once. Without an audio output
// (CI has none) the viewer stays silent and does not listen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// One sound being heard: its samples in the output's format.
struct Voice {
    uint64_t playId = 0;
    std::vector<uint8_t> samples;
    size_t position = 0;
};

struct Audio {
    SDL_AudioDeviceID output = 0;  // 0: no output; voices are then mixed only by hand
    SDL_AudioSpec spec{};          // the output's format
    std::vector<Voice> voices;     // under the output's lock while it runs
    std::string root;
    int fd = -1;                 // the listening connection, -1: none
    std::vector<uint8_t> input;  // bytes read, not yet a whole frame
};

// Opens the host's audio output and listens to the device at root; false,
// silently, when the host has no output or the device cannot be reached.
bool OpenAudio(Audio& audio, const std::string& root);
void CloseAudio(Audio& audio);

// Connects to the device at root and asks for its sounds; audio.spec must
// be set. False when the device cannot be reached.
bool ListenForSounds(Audio& audio, const std::string& root);
// Starts the sounds the device reported and stops those it cut, waiting up
// to waitMs for the first report; the connection is closed when the device
// goes.
void PumpAudio(Audio& audio, int waitMs);
// The voices mixed into length bytes of stream (silence first); a voice
// that has played to its end is dropped.
void MixVoices(std::vector<Voice>& voices, const SDL_AudioSpec& spec, uint8_t* stream, int length);

// A WAV file of the host, or a beep, in the output's format; false when the
// file cannot be read or converted.
bool LoadVoice(const SDL_AudioSpec& spec, const std::string& hostPath, Voice& voice);
void BeepVoice(const SDL_AudioSpec& spec, uint32_t lengthMs, Voice& voice);

}  // namespace viewer
