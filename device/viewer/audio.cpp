// The viewer's sound: the device's reports of what plays, turned into voices
// that SDL's audio thread mixes.
#include "device/viewer/audio.h"
#include "device/control/client.h"
#include "device/viewer/viewer.h"
#include "platform/path.h"
#include "platform/protocol.h"
#include "platform/wire.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numbers>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace viewer {

namespace {

// A sound longer than this (about six minutes of CD stereo) is not loaded.
constexpr size_t kMaxVoiceBytes = 64u << 20;
constexpr int kBeepRate = 22050;
constexpr double kBeepHertz = 880;

// Samples of one format in the output's format.
bool Convert(const SDL_AudioSpec& from, const uint8_t* data, uint32_t length, const SDL_AudioSpec& to,
             std::vector<uint8_t>& out)
{
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, to.format, to.channels, to.freq);
    // Divides the limit rather than multiplying the length, so nothing overflows: with len_mult 4,
    // more than 16 MiB of input is refused. max keeps a multiplier of 0 from being a divisor.
    if (built < 0 || length > kMaxVoiceBytes / static_cast<size_t>(std::max(cvt.len_mult, 1))) return false;
    out.assign(data, data + length);
    if (built == 0) return true;
    // SDL converts in place and needs length * len_mult bytes to work in; afterwards the buffer is
    // cut to len_cvt, what really came out.
    out.resize(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    cvt.buf = out.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) != 0) return false;
    out.resize(static_cast<size_t>(cvt.len_cvt));
    return true;
}

// SDL's audio thread holds the output's lock while it mixes.
void Lock(Audio& audio)
{
    if (audio.output != 0) SDL_LockAudioDevice(audio.output);
}
void Unlock(Audio& audio)
{
    if (audio.output != 0) SDL_UnlockAudioDevice(audio.output);
}

// Runs on SDL's audio thread with the device locked, so the voices can't change under it. The
// Audio it points to must not move or die while the output is open.
void Mix(void* userdata, Uint8* stream, int length)
{
    auto* audio = static_cast<Audio*>(userdata);
    MixVoices(audio->voices, audio->spec, stream, length);
}

void StopListening(Audio& audio)
{
    if (audio.fd >= 0) ::close(audio.fd);
    audio.fd = -1;
    // Drops a half-read frame, which would otherwise be taken for the start of a later
    // connection's data. Voices already loaded are left to play out.
    audio.input.clear();
}

void HandleReport(Audio& audio, const wire::FrameHeader& h, const std::vector<uint8_t>& payload)
{
    auto kind = static_cast<proto::Kind>(h.kind);
    if (kind == proto::Kind::DeliverSoundStarted) {
        proto::DeliverSoundStarted m;
        if (!wire::DecodePayload(payload, m)) return;
        Voice voice;
        voice.playId = m.playId;
        if (m.source == proto::SoundSource::Beep) {
            BeepVoice(audio.spec, m.lengthMs, voice);
        } else {
            std::string host = HostPathOf(audio.root, m.path);
            if (host.empty() || !LoadVoice(audio.spec, host, voice)) return;
        }
        // The voice is loaded before the lock is taken, so the audio thread doesn't wait for a
        // file read; the lock covers only the push, which may move the vector's storage.
        Lock(audio);
        audio.voices.push_back(std::move(voice));
        Unlock(audio);
    } else if (kind == proto::Kind::DeliverSoundCut) {
        proto::DeliverSoundCut m;
        if (!wire::DecodePayload(payload, m)) return;
        Lock(audio);
        // Finds nothing, and changes nothing, if the sound has already played to its end or was
        // never loaded.
        std::erase_if(audio.voices, [&](const Voice& v) { return v.playId == m.playId; });
        Unlock(audio);
    }
}

}  // namespace

bool OpenAudio(Audio& audio, const std::string& root)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = Mix;
    wanted.userdata = &audio;
    // No changes are allowed, so audio.spec is the format asked for and SDL converts for the
    // hardware. The device opens paused, and the callback first runs once the listening is set up.
    audio.output = SDL_OpenAudioDevice(nullptr, 0, &wanted, &audio.spec, 0);
    if (audio.output == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (!ListenForSounds(audio, root)) {
        CloseAudio(audio);
        return false;
    }
    SDL_PauseAudioDevice(audio.output, 0);
    return true;
}

void CloseAudio(Audio& audio)
{
    // Closing the output first ends the callback, so the voices can be cleared below without the
    // lock. Setting output to 0 makes a second call harmless.
    if (audio.output != 0) {
        SDL_CloseAudioDevice(audio.output);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    audio.output = 0;
    StopListening(audio);
    audio.voices.clear();
}

bool ListenForSounds(Audio& audio, const std::string& root)
{
    audio.root = root;
    audio.fd = control::Connect(root + "/.device/socket");
    if (audio.fd < 0) return false;
    // Answered once the device counts this connection as a listener.
    auto frame = wire::EncodeMessage(proto::kRpc, 2, proto::SoundListen{});
    wire::FrameHeader h;
    std::vector<uint8_t> payload;
    if (!wire::WriteAll(audio.fd, frame.data(), frame.size()) || !wire::ReadFrame(audio.fd, h, payload)) {
        StopListening(audio);
        return false;
    }
    return true;
}

void PumpAudio(Audio& audio, int waitMs)
{
    if (audio.fd < 0) return;
    pollfd ready{audio.fd, POLLIN, 0};
    if (::poll(&ready, 1, waitMs) <= 0) return;
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::recv(audio.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            audio.input.insert(audio.input.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        StopListening(audio);  // the device stopped
        return;
    }
    size_t offset = 0;
    while (audio.input.size() - offset >= wire::kHeaderSize) {
        wire::FrameHeader h = wire::DecodeHeader(audio.input.data() + offset);
        // A length this large can't be skipped to find the next frame, so the connection is given
        // up.
        if (h.length > wire::kMaxFrame) {
            StopListening(audio);
            return;
        }
        // The frame isn't complete yet; its bytes stay in input for the next call.
        if (audio.input.size() - offset - wire::kHeaderSize < h.length) break;
        const uint8_t* start = audio.input.data() + offset + wire::kHeaderSize;
        offset += wire::kHeaderSize + h.length;
        HandleReport(audio, h, std::vector<uint8_t>(start, start + h.length));
    }
    audio.input.erase(audio.input.begin(), audio.input.begin() + static_cast<std::ptrdiff_t>(offset));
}

void MixVoices(std::vector<Voice>& voices, const SDL_AudioSpec& spec, uint8_t* stream, int length)
{
    // SDL's mixing adds to what is in the stream, so silence has to go in first.
    SDL_memset(stream, spec.silence, static_cast<size_t>(length));
    for (Voice& v : voices) {
        // position never passes the size, so the difference can't wrap. A voice of 1600 bytes at
        // 1200, asked for 1200, gives its last 400 and leaves silence behind them.
        size_t count = std::min(v.samples.size() - v.position, static_cast<size_t>(length));
        SDL_MixAudioFormat(stream, v.samples.data() + v.position, spec.format, static_cast<Uint32>(count),
                           SDL_MIX_MAXVOLUME);
        v.position += count;
    }
    // Also drops a voice with no samples, which BeepVoice leaves when the conversion fails.
    std::erase_if(voices, [](const Voice& v) { return v.position >= v.samples.size(); });
}

bool LoadVoice(const SDL_AudioSpec& spec, const std::string& hostPath, Voice& voice)
{
    SDL_AudioSpec file{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(hostPath.c_str(), &file, &data, &length) == nullptr) return false;
    bool converted = Convert(file, data, length, spec, voice.samples);
    SDL_FreeWAV(data);
    voice.position = 0;
    return converted;
}

void BeepVoice(const SDL_AudioSpec& spec, uint32_t lengthMs, Voice& voice)
{
    // 100 ms comes to 2205 samples; dividing last keeps the fraction in 22.05 samples a
    // millisecond.
    std::vector<int16_t> tone(static_cast<size_t>(kBeepRate) * lengthMs / 1000);
    for (size_t i = 0; i < tone.size(); ++i) {
        double t = static_cast<double>(i) / kBeepRate;
        // A peak of 6000, under a fifth of the 16-bit range, leaves room for other voices in the
        // mix.
        tone[i] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * kBeepHertz * t));
    }
    SDL_AudioSpec from{};
    from.freq = kBeepRate;
    from.format = AUDIO_S16SYS;
    from.channels = 1;
    if (!Convert(from, reinterpret_cast<const uint8_t*>(tone.data()), static_cast<uint32_t>(tone.size() * 2), spec,
                 voice.samples))
        voice.samples.clear();
    voice.position = 0;
}

}  // namespace viewer
