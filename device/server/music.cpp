// The `music` command: the state the music player publishes in its key, and
// play and pause requests handed to the running player's window.
#include "device/server/power.h"
#include "device/server/output.h"
#include "device/standins/tunara.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace dev {

namespace {

// Reports the player's state from its registry key and passes commands to its window as posted
// messages. The status is read without needing the player to run, but every command needs its
// window, found by PlayerWindow. Pause, stop and volume fit in the message itself, while play
// leaves its title and album in the key first. The commands then answer through WhenIdle, not with
// the outcome of the post.
const std::u16string kKeyPath = std::u16string(u"HKCU\\") + tunara::kKey;

uint32_t PlayerWindow(Device& d)
{
    // Class and title must both match, and the first match in d.zOrder is used. Zero means that
    // the player has no window.
    for (uint32_t hwnd : d.zOrder) {
        Window* w = FindWindow(d, hwnd);
        if (w != nullptr && w->className == u"Tunara" && w->title == u"Tunara") return hwnd;
    }
    return 0;
}

std::string Text(Device& d, const char16_t* name)
{
    // A value that cannot be read leaves the text empty, so callers see no error.
    std::u16string text;
    RegistryGetText(d, kKeyPath, name, text);
    return Utf8FromWide(text);
}

bool Dword(Device& d, const char16_t* name, uint32_t& value) { return RegistryGetDword(d, kKeyPath, name, value); }

uint32_t SetText(Device& d, const char16_t* name, const std::string& text)
{
    return RegistrySet(d, kKeyPath, name, REG_SZ, TextBytes(WideFromUtf8(text)));
}

ControlAnswer Fail(uint32_t error, const std::string& message) { return ControlAnswer{error, message}; }

// A whole number 0..100.
bool ParseVolume(const std::string& text, uint32_t& volume)
{
    // The limit of three digits also keeps stoul from throwing on a huge number. 007 gives 7,
    // while 101 is parsed and then refused by the range check, so volume may be set even when the
    // result is false.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    volume = static_cast<uint32_t>(std::stoul(text));
    return volume <= 100;
}

// Answers once the player has acted and everything is idle again.
ControlAnswer WhenIdle()
{
    ControlAnswer answer;
    answer.steps = [](Device&) { return proto::kNoDeadline; };
    return answer;
}

}  // namespace

ControlAnswer MusicCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage = "usage: music [play TITLE [--album PATH] | pause | stop | volume 0..100]";
    uint32_t player = PlayerWindow(d);
    if (args.size() == 1) {
        uint32_t status = 1, volume = 0;
        bool known = Dword(d, u"Status", status);
        Dword(d, u"MusicVolume", volume);
        std::string title = Text(d, u"CurrentTitle"), album = Text(d, u"CurrentAlbum");
        // A missing Status or an empty title counts as stopped. Otherwise 0 means playing and any
        // other value paused.
        const char* state = !known || title.empty() ? "stopped" : status == 0 ? "playing" : "paused";
        if (json)
            return ControlAnswer{0, Formatted("{\"running\": %s, \"title\": %s, \"album\": %s, \"status\": \"%s\", "
                                              "\"volume\": %u}",
                                              player != 0 ? "true" : "false", JsonQuote(title).c_str(),
                                              JsonQuote(album).c_str(), state, volume)};
        return ControlAnswer{
            0, Formatted("player %s\ntitle \"%s\"\nalbum \"%s\"\n%s, volume %u\n",
                         player != 0 ? "running" : "not running", title.c_str(), album.c_str(), state, volume)};
    }
    const std::string& verb = args[1];
    // The verb is checked before the player, so a mistyped verb gets the usage text even when no
    // player runs.
    if (verb != "play" && verb != "pause" && verb != "stop" && verb != "volume")
        return Fail(ERROR_INVALID_PARAMETER, usage);
    if (player == 0) return Fail(ERROR_FILE_NOT_FOUND, "the music player is not running (no window \"Tunara\")");
    if (verb == "pause" || verb == "stop") {
        if (args.size() != 2) return Fail(ERROR_INVALID_PARAMETER, usage);
        PostFromDevice(d, player, verb == "pause" ? tunara::kPauseRequest : tunara::kStopRequest, 0, 0, "device");
        return WhenIdle();
    }
    if (verb == "volume") {
        uint32_t volume = 0;
        if (args.size() != 3 || !ParseVolume(args[2], volume)) return Fail(ERROR_INVALID_PARAMETER, usage);
        PostFromDevice(d, player, tunara::kVolumeRequest, volume, 0, "device");
        return WhenIdle();
    }
    std::string title, album;
    // Words outside --album are joined by single spaces, so an unquoted title works: play A B
    // --album X C asks for title "A B C" with album X. A repeated --album replaces the earlier
    // path.
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--album") {
            if (i + 1 >= args.size()) return Fail(ERROR_INVALID_PARAMETER, usage);
            album = args[++i];
        } else {
            title += (title.empty() ? "" : " ") + args[i];
        }
    }
    if (title.empty()) return Fail(ERROR_INVALID_PARAMETER, usage);
    // The play message carries no text, so both values must be in the key before it is posted. The
    // album is written even when empty, so that one from an earlier request does not remain.
    if (SetText(d, tunara::kRequestedTitle, title) != 0 || SetText(d, tunara::kRequestedAlbum, album) != 0)
        return Fail(ERROR_WRITE_FAULT, "cannot leave the request in the player's key");
    PostFromDevice(d, player, tunara::kPlayRequest, 0, 0, "device");
    return WhenIdle();
}

}  // namespace dev
