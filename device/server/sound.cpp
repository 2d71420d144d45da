// What the device plays: the sounds programs start and cut, their trace
// notes, the listeners that hear them, and `sound` / `status`.
#include "device/server/sound.h"
#include "device/server/power.h"
#include "device/server/requests.h"
#include "device/server/output.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/text.h"

#include <cinttypes>

namespace dev {

namespace {

// Keeps the list of sounds in progress, which the first caller to need it creates. A request to
// play passes through Play, which adds an entry and a timer; the entry leaves the list either when
// the timer runs out or when CutSounds removes it early. Connections that asked to listen are told
// of starts, with the length, and of cuts, but not of a sound reaching its end. The status text is
// built from the same list, together with the ring volume and the profile in the registry.
SoundState& Sounds(Device& d)
{
    if (!d.sound) d.sound = {new SoundState, [](SoundState* s) { delete s; }};
    return *d.sound;
}

template <typename Message> void TellListeners(Device& d, const Message& message)
{
    for (auto& c : d.connections) {
        // Connections already marked dead are passed over, though they may still be in the list.
        if (c->soundListener && !c->dead) SendFrame(d, *c, wire::EncodeMessage(0, 0, message));
    }
}

std::string Describe(const PlayingSound& s)
{
    if (s.source == proto::SoundSource::Beep) return Formatted("beep %u", s.beepType);
    return Utf8FromWide(s.path);
}

void EndSound(Device& d, uint64_t id)
{
    // Looks the sound up by id because positions shift as others end. Runs from the timer and
    // leaves no trace note, so a "sound stop" note always means a cut.
    std::erase_if(Sounds(d).playing, [&](const PlayingSound& s) { return s.id == id; });
}

// Cuts the program's sounds that match; returns how many.
uint32_t CutSounds(Device& d, uint32_t pid, bool onlyPlaySound)
{
    std::vector<PlayingSound>& playing = Sounds(d).playing;
    uint32_t cut = 0;
    for (auto it = playing.begin(); it != playing.end();) {
        // With onlyPlaySound set, the program's beeps and Shell sounds play on; without it
        // everything the process started is cut.
        if (it->pid != pid || (onlyPlaySound && it->source != proto::SoundSource::PlaySound)) {
            ++it;
            continue;
        }
        // The timer is cancelled so that it does not fire for a sound that is gone. The note and
        // the message come before the erase, since both read the entry.
        CancelTimer(d, it->timer);
        AddTraceNote(d, it->process, "sound stop " + Describe(*it));
        TellListeners(d, proto::DeliverSoundCut{it->id});
        it = playing.erase(it);
        ++cut;
    }
    return cut;
}

// A beep must come without a path and the two file sources with one that is shorter than MAX_PATH
// and has no embedded null. Any other source value is refused.
bool ValidPlay(const proto::SoundPlay& m)
{
    if (m.source == proto::SoundSource::Beep) return m.path.empty();
    if (m.source != proto::SoundSource::Shell && m.source != proto::SoundSource::PlaySound) return false;
    return !m.path.empty() && m.path.size() < MAX_PATH && m.path.find(u'\0') == std::u16string::npos;
}

uint32_t Play(Device& d, Process& p, const proto::SoundPlay& m, uint64_t& id)
{
    if (!ValidPlay(m)) return ERROR_INVALID_PARAMETER;
    // A program has one PlaySound sound at a time, so a new one replaces the last. It comes after
    // validation, so a malformed request cuts nothing, and before the limit, so the freed place
    // counts: with 32 playing, a replacement still fits.
    if (m.source == proto::SoundSource::PlaySound) CutSounds(d, p.pid, true);
    SoundState& state = Sounds(d);
    if (state.playing.size() >= kMaxPlayingSounds) return ERROR_NOT_ENOUGH_MEMORY;
    PlayingSound s;
    // Ids start at 1 and are not reused. The id also goes back to the caller through the
    // reference, which is left untouched on the error returns above.
    s.id = id = state.nextId++;
    s.pid = p.pid;
    s.process = ProcessName(d, p.pid);
    s.source = m.source;
    s.path = m.path;
    s.beepType = m.beepType;
    s.start = Now(d);
    s.end = s.start + m.lengthMs;
    // The lambda captures the id by value, although the parameter is a reference into a reply that
    // will be gone when the timer fires.
    s.timer = AddTimer(d, s.end, [id](Device& device) { EndSound(device, id); });
    bool beep = m.source == proto::SoundSource::Beep;
    // A beep plays at the wave volume it starts with.
    AddTraceNote(d, s.process,
                 beep ? Formatted("sound %s at volume 0x%08X", Describe(s).c_str(), DeviceVolume(d))
                      : "sound play " + Describe(s));
    state.playing.push_back(s);
    proto::DeliverSoundStarted started;
    started.playId = s.id;
    started.source = s.source;
    started.path = s.path;
    started.beepType = s.beepType;
    started.lengthMs = m.lengthMs;
    TellListeners(d, started);
    return 0;
}

// The profile as the status bar reads it.
const char* ProfileName(Device& d)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    std::u16string key = u"HKCU\\" + std::u16string(SOUND_PROFILE_KEY);
    // A value that is missing or not exactly 4 bytes long counts as the ring profile.
    if (RegistryGet(d, key, SOUND_PROFILE_VALUE, type, data) != 0 || data.size() != 4) return "ring";
    // Puts the bytes together lowest first: 1, 0, 0, 0 gives 1, "vibrate". The top byte is cast
    // first so that its shift does not overflow a signed int. Every value above 1 reads as
    // "silent".
    uint32_t mode = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    return mode == 0 ? "ring" : mode == 1 ? "vibrate" : "silent";
}

}  // namespace

void Handle(Device& d, Connection& c, uint32_t seq, const proto::SoundListen&)
{
    // The flag belongs to the connection, not to a process, so this handler takes the Connection
    // and sends its reply itself.
    c.soundListener = true;
    Reply(d, c, seq, proto::SoundListen::Reply{});
}

proto::SoundPlay::Reply Handle(Device& d, Process& p, const proto::SoundPlay& m)
{
    proto::SoundPlay::Reply reply;
    reply.error = Play(d, p, m, reply.playId);
    return reply;
}

proto::SoundStop::Reply Handle(Device& d, Process& p, const proto::SoundStop& m)
{
    proto::SoundStop::Reply reply;
    reply.cut = CutSounds(d, p.pid, m.onlyPlaySound);
    return reply;
}

std::string SoundStatus(Device& d, bool json)
{
    const std::vector<PlayingSound>& playing = Sounds(d).playing;
    uint32_t level = 0;
    // Without a ring volume the text says "none" and the JSON has a bare null, which is why the
    // level is kept as a string.
    const std::string ring = RingVolume(d, level) ? std::to_string(level) : std::string(json ? "null" : "none");
    std::string out;
    if (json) {
        for (const PlayingSound& s : playing) {
            out += out.empty() ? "" : ", ";
            out += Formatted(
                "{\"process\": %s, \"path\": %s, \"beep\": %s, \"start\": %" PRId64 ", \"end\": %" PRId64 "}",
                JsonQuote(s.process).c_str(),
                s.source == proto::SoundSource::Beep ? "null" : JsonQuote(Utf8FromWide(s.path)).c_str(),
                s.source == proto::SoundSource::Beep ? std::to_string(s.beepType).c_str() : "null", s.start, s.end);
        }
        // Starts with a comma and a space so that it can be appended to the members of a larger
        // object; SoundCommand depends on exactly these two characters.
        return Formatted(", \"sound\": {\"profile\": \"%s\", \"ringVolume\": %s, \"playing\": [%s]}", ProfileName(d),
                         ring.c_str(), out.c_str());
    }
    out = Formatted("sound profile %s\nsound ring volume %s\n", ProfileName(d), ring.c_str());
    if (playing.empty()) out += "sound playing nothing\n";
    for (const PlayingSound& s : playing)
        out += Formatted("sound playing %s (%s) from %" PRId64 " to %" PRId64 "\n", Describe(s).c_str(),
                         s.process.c_str(), s.start, s.end);
    return out;
}

ControlAnswer SoundCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() != 1) return ControlAnswer{ERROR_INVALID_PARAMETER, "usage: sound"};
    std::string text = SoundStatus(d, json);
    // Drops the leading comma and space and adds braces, so that ", \"sound\": {...}" becomes an
    // object of its own.
    return ControlAnswer{0, json ? "{" + text.substr(2) + "}" : text};
}

}  // namespace dev
