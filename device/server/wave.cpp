// Wave output: the device's volume (kept in the registry), the streams the
// programs open with a volume of their own, and their buffers played one
// after the other on the device clock. What a buffer plays goes into the
// trace: the tones of a MIDI buffer with their lengths, or a PCM buffer's
// length; its end is posted to the stream's callback thread as WOM_DONE.
#include "device/server/power.h"
#include "device/server/requests.h"
#include "device/server/output.h"
#include "platform/registry.h"
#include "platform/wave.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <set>

namespace dev {

namespace {

// Requests and device timers meet here. A write checks its buffer, works out its length and queues
// it, and StartNext arms one timer for the buffer at the front; when it fires, FinishFront pops
// that buffer, reports it and starts the next. A stream's timer field is non-zero while its front
// buffer plays, and this alone keeps two buffers of a stream from overlapping. Streams live in
// d.power, keyed by handle, and a program reaches only those opened under its own pid. Streams of
// ended programs are swept on the next open or status request.
constexpr const char16_t* kVolumeKey = u"HKCU\\ControlPanel\\Volume";
constexpr const char16_t* kVolumeValue = u"Volume";
constexpr uint32_t kDefaultVolume = 0x99999999u;
// The ringer's level 0..5, as the sound settings keep it.
constexpr const char16_t* kRingKey = u"HKCU\\ControlPanel\\SoundCategories\\Ring";
constexpr const char16_t* kRingVolumeValue = u"InitVol";
constexpr uint32_t kDefaultRingVolume = 3;
// The top byte tells the kind of MIDI message; ReadMidi takes the frequency from the low 16 bits.
constexpr uint32_t kFrequencyGeneratorMask = 0xFF000000u;

std::map<uint32_t, WaveStream>& Streams(Device& d) { return d.power->streams; }

}  // namespace

uint32_t DeviceVolume(Device& d)
{
    uint32_t volume = kDefaultVolume;
    RegistryGetDword(d, kVolumeKey, kVolumeValue, volume);
    return volume;
}

// Unlike DeviceVolume, this hands the lookup's result on, so the caller decides what a missing
// level means.
bool RingVolume(Device& d, uint32_t& level) { return RegistryGetDword(d, kRingKey, kRingVolumeValue, level); }

namespace {

uint32_t SetDeviceVolume(Device& d, uint32_t volume)
{
    return RegistrySet(d, kVolumeKey, kVolumeValue, REG_DWORD, DwordBytes(volume));
}

// A format is taken only if its fields agree with each other: 16-bit stereo at 44100 samples a
// second needs blockAlign 4 and avgBytesPerSec 176400. WaveWrite later relies on avgBytesPerSec
// alone for a PCM buffer's length, and ReadMidi divides by ticksPerQuarterNote, which therefore
// must not be zero.
bool ValidFormat(const proto::WaveOpen& f)
{
    if (f.formatTag == WAVE_FORMAT_MIDI)
        return f.channels == 1 && f.blockAlign == sizeof(WAVEFORMAT_MIDI_MESSAGE) && f.usecPerQuarterNote > 0 &&
               f.ticksPerQuarterNote > 0;
    if (f.formatTag != WAVE_FORMAT_PCM) return false;
    return (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
           f.samplesPerSec > 0 && f.blockAlign == f.channels * f.bitsPerSample / 8 &&
           f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

// The tones of a MIDI buffer: each stretch of time in which the same
// frequency generators sound, and the buffer's length. A buffer longer than
// an hour is taken for a broken one.
bool ReadMidi(const proto::WaveOpen& f, const std::vector<uint8_t>& data, WaveBuffer& buffer)
{
    constexpr int64_t kLongestBufferMs = 60 * 60 * 1000;
    if (data.size() % sizeof(WAVEFORMAT_MIDI_MESSAGE) != 0) return false;
    auto msOf = [&](uint64_t ticks) {
        // With 500000 microseconds and 480 ticks to a quarter note, 240 ticks give 250 ms.
        // Anything over the limit becomes the limit plus one, which keeps huge tick counts out of
        // the integer cast and still fails the length check at the end.
        long double ms = static_cast<long double>(ticks) * f.usecPerQuarterNote / f.ticksPerQuarterNote / 1000;
        return ms > kLongestBufferMs ? kLongestBufferMs + 1 : static_cast<int64_t>(ms);
    };
    // The set is ordered, so a chord reads the same whichever generator came on first, as in
    // "440+880 Hz".
    std::set<uint32_t> sounding;
    uint64_t ticks = 0, stretchStart = 0;
    std::string tones;
    auto closeStretch = [&] {
        // Silence adds nothing to the note, nor does a stretch whose two ends fall in the same
        // millisecond.
        if (sounding.empty() || msOf(ticks) == msOf(stretchStart)) return;
        std::string frequencies;
        for (uint32_t hz : sounding) frequencies += (frequencies.empty() ? "" : "+") + std::to_string(hz);
        tones += Formatted("%s%s Hz %" PRId64 " ms", tones.empty() ? "" : ", ", frequencies.c_str(),
                           msOf(ticks) - msOf(stretchStart));
    };
    for (size_t at = 0; at < data.size(); at += sizeof(WAVEFORMAT_MIDI_MESSAGE)) {
        WAVEFORMAT_MIDI_MESSAGE message;
        // Copied out because the bytes of the request need not be aligned for the structure.
        std::memcpy(&message, data.data() + at, sizeof message);
        // Time advances for every message, also for the kinds skipped below; otherwise later tones
        // would start too early.
        ticks += message.DeltaTicks;
        uint32_t kind = message.MidiMsg & kFrequencyGeneratorMask;
        if (kind != MIDI_MESSAGE_FREQGENON && kind != MIDI_MESSAGE_FREQGENOFF) continue;
        uint32_t hz = message.MidiMsg & 0xFFFF;
        if ((kind == MIDI_MESSAGE_FREQGENON) == sounding.contains(hz)) continue;  // no change
        // The stretch must be closed before the set changes, since it describes what sounded until
        // now. With 440 on at 0 ms, 880 on at 250 ms and the end at 500 ms, the note is "440 Hz
        // 250 ms, 440+880 Hz 250 ms".
        closeStretch();
        stretchStart = ticks;
        if (kind == MIDI_MESSAGE_FREQGENON) sounding.insert(hz);
        else sounding.erase(hz);
    }
    // A generator still on at the end sounds to the end of the buffer.
    closeStretch();
    buffer.durationMs = msOf(ticks);
    if (buffer.durationMs > kLongestBufferMs) return false;
    if (!tones.empty()) buffer.note = "tone " + tones;
    return true;
}

// Posts nothing when the stream was opened without a callback thread or its process is gone. The
// cookie is the one given with the write, by which the receiver can tell its buffers apart.
void TellDone(Device& d, const WaveStream& s, uint64_t cookie)
{
    Process* p = FindProcess(d, s.pid);
    if (s.callbackTid == 0 || p == nullptr) return;
    proto::DeliverPost post;
    post.tid = s.callbackTid;
    post.message = WOM_DONE;
    post.wParam = s.handle;
    post.lParam = static_cast<int64_t>(cookie);
    Deliver(d, *p, s.callbackTid, post);
}

void StartNext(Device& d, WaveStream& s);

// Looks the stream up again by handle, since it may have been closed or swept after the timer was
// set.
void FinishFront(Device& d, uint32_t handle)
{
    auto it = Streams(d).find(handle);
    if (it == Streams(d).end() || it->second.queued.empty()) return;
    WaveStream& s = it->second;
    // Must be cleared before StartNext, which takes a non-zero timer for a buffer still playing
    // and would leave the queue standing.
    s.timer = 0;
    // Copied first because pop_front destroys the buffer that holds it.
    uint64_t cookie = s.queued.front().cookie;
    s.queued.pop_front();
    TellDone(d, s, cookie);
    StartNext(d, s);
}

// Does nothing while a buffer plays or when none waits, so it may be called after every write. The
// traced volume is the one at the buffer's start; a later change shows only from the next buffer
// on.
void StartNext(Device& d, WaveStream& s)
{
    if (s.timer != 0 || s.queued.empty()) return;
    const WaveBuffer& buffer = s.queued.front();
    if (!buffer.note.empty())
        AddTraceNote(d, ProcessName(d, s.pid), buffer.note + Formatted(" volume 0x%08X", s.volume));
    uint32_t handle = s.handle;
    // The callback keeps the handle and not a reference, because the stream can be erased before
    // the time comes.
    s.timer = AddTimer(d, Now(d) + buffer.durationMs, [handle](Device& device) {
        if (device.power) FinishFront(device, handle);
    });
}

// The caller's own stream; null when the handle is not one.
WaveStream* StreamOf(Device& d, Process& p, uint32_t handle)
{
    auto it = Streams(d).find(handle);
    return it == Streams(d).end() || it->second.pid != p.pid ? nullptr : &it->second;
}

void ForgetEndedStreams(Device& d)
{
    std::erase_if(Streams(d), [&](const auto& entry) {
        Process* p = FindProcess(d, entry.second.pid);
        bool ended = p == nullptr || p->exited;
        // The timer goes with the stream, so none is left pending for an erased handle.
        if (ended && entry.second.timer != 0) CancelTimer(d, entry.second.timer);
        return ended;
    });
}

}  // namespace

// Writes only the values that are missing, so levels kept from an earlier run survive.
bool OpenWave(Device& d, std::string& error)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (RegistryGet(d, kVolumeKey, kVolumeValue, type, data) != 0 && SetDeviceVolume(d, kDefaultVolume) != 0) {
        error = "cannot write the wave volume to the registry";
        return false;
    }
    if (RegistryGet(d, kRingKey, kRingVolumeValue, type, data) != 0 &&
        RegistrySet(d, kRingKey, kRingVolumeValue, REG_DWORD, DwordBytes(kDefaultRingVolume)) != 0) {
        error = "cannot write the ringer volume to the registry";
        return false;
    }
    return true;
}

proto::WaveOpen::Reply Handle(Device& d, Process& p, const proto::WaveOpen& m)
{
    ForgetEndedStreams(d);
    proto::WaveOpen::Reply reply;
    Thread* callback = m.callbackTid != 0 ? FindThread(d, m.callbackTid) : nullptr;
    // The callback thread must belong to the calling program; zero means that no notifications are
    // wanted.
    if (m.callbackTid != 0 && (callback == nullptr || callback->pid != p.pid)) {
        reply.error = MMSYSERR_INVALPARAM;
    } else if (!ValidFormat(m)) {
        reply.error = WAVERR_BADFORMAT;
    } else {
        WaveStream s;
        s.handle = d.power->nextStream;
        d.power->nextStream += 4;
        s.pid = p.pid;
        s.callbackTid = m.callbackTid;
        s.format = m;
        // The stream starts with a copy of the device volume, and later changes of the device
        // volume leave it as it is.
        s.volume = DeviceVolume(d);
        reply.handle = s.handle;
        Streams(d)[s.handle] = std::move(s);
    }
    return reply;
}

proto::WaveWrite::Reply Handle(Device& d, Process& p, const proto::WaveWrite& m)
{
    WaveStream* s = StreamOf(d, p, m.handle);
    WaveBuffer buffer;
    buffer.cookie = m.cookie;
    if (s == nullptr) return {MMSYSERR_INVALHANDLE};
    if (s->format.formatTag == WAVE_FORMAT_MIDI) {
        // The tones are read from the bytes, so a MIDI buffer must arrive whole; for PCM the
        // stated length alone counts, 88200 bytes at 176400 a second being 500 ms.
        if (m.data.size() != m.length || !ReadMidi(s->format, m.data, buffer)) return {MMSYSERR_INVALPARAM};
    } else {
        buffer.durationMs = static_cast<int64_t>(m.length) * 1000 / s->format.avgBytesPerSec;
        buffer.note = Formatted("wave %" PRId64 " ms", buffer.durationMs);
    }
    s->queued.push_back(std::move(buffer));
    StartNext(d, *s);
    return {MMSYSERR_NOERROR};
}

proto::WaveReset::Reply Handle(Device& d, Process& p, const proto::WaveReset& m)
{
    WaveStream* s = StreamOf(d, p, m.handle);
    if (s == nullptr) return {MMSYSERR_INVALHANDLE};
    // A timer left running would end the first buffer written after the reset too early.
    if (s->timer != 0) CancelTimer(d, s->timer);
    s->timer = 0;
    // Each waiting buffer is reported as done in queue order, the playing one included, so the
    // program gets all of them back.
    for (const WaveBuffer& buffer : s->queued) TellDone(d, *s, buffer.cookie);
    s->queued.clear();
    return {MMSYSERR_NOERROR};
}

proto::WaveClose::Reply Handle(Device& d, Process& p, const proto::WaveClose& m)
{
    WaveStream* s = StreamOf(d, p, m.handle);
    if (s == nullptr) return {MMSYSERR_INVALHANDLE};
    // A stream with buffers left is refused; the program has to wait for them or reset the stream
    // first.
    if (!s->queued.empty()) return {WAVERR_STILLPLAYING};
    Streams(d).erase(m.handle);
    return {MMSYSERR_NOERROR};
}

proto::WaveGetVolume::Reply Handle(Device& d, Process& p, const proto::WaveGetVolume& m)
{
    proto::WaveGetVolume::Reply reply;
    // Handle zero means the device's own volume, here and when setting it.
    if (m.handle == 0) {
        reply.volume = DeviceVolume(d);
    } else if (WaveStream* s = StreamOf(d, p, m.handle)) {
        reply.volume = s->volume;
    } else {
        reply.error = MMSYSERR_INVALHANDLE;
    }
    return reply;
}

proto::WaveSetVolume::Reply Handle(Device& d, Process& p, const proto::WaveSetVolume& m)
{
    if (m.handle == 0) {
        if (SetDeviceVolume(d, m.volume) != 0) return {MMSYSERR_ERROR};
        return {MMSYSERR_NOERROR};
    }
    WaveStream* s = StreamOf(d, p, m.handle);
    if (s == nullptr) return {MMSYSERR_INVALHANDLE};
    s->volume = m.volume;
    return {MMSYSERR_NOERROR};
}

std::string WaveStatus(Device& d, bool json)
{
    ForgetEndedStreams(d);
    size_t playing = 0;
    // Counts streams that have buffers, not the buffers themselves.
    for (const auto& [handle, s] : Streams(d))
        if (!s.queued.empty()) ++playing;
    // A member without enclosing braces, for the caller to place in a larger object.
    if (json)
        return Formatted("\"wave\": {\"volume\": %u, \"streams\": %zu, \"playing\": %zu}", DeviceVolume(d),
                         Streams(d).size(), playing);
    return Formatted("wave volume 0x%08X, %zu streams open, %zu playing\n", DeviceVolume(d), Streams(d).size(),
                     playing);
}

}  // namespace dev
