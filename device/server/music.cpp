// The `music` command: the state the music player publishes in its key, and
// play and pause requests handed to the running player's window.
#include "device/server/power.h"
#include "device/server/output.h"
#include "device/standins/tunara.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cstring>

namespace dev {

namespace {

const std::u16string kKeyPath = std::u16string(u"HKCU\\") + tunara::kKey;

uint32_t PlayerWindow(Device& d)
{
    for (uint32_t hwnd : d.zOrder) {
        Window* w = FindWindow(d, hwnd);
        if (w != nullptr && w->className == u"Tunara" && w->title == u"Tunara") return hwnd;
    }
    return 0;
}

std::string Text(Device& d, const char16_t* name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (RegistryGet(d, kKeyPath, name, type, data) != 0 || type != REG_SZ) return "";
    std::u16string text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    return Utf8FromWide(text);
}

bool Dword(Device& d, const char16_t* name, uint32_t& value)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (RegistryGet(d, kKeyPath, name, type, data) != 0 || type != REG_DWORD || data.size() != 4) return false;
    std::memcpy(&value, data.data(), 4);
    return true;
}

uint32_t SetText(Device& d, const char16_t* name, const std::string& text)
{
    std::vector<uint8_t> data;
    for (char16_t c : WideFromUtf8(text) + u'\0') {
        data.push_back(static_cast<uint8_t>(c & 0xFF));
        data.push_back(static_cast<uint8_t>(c >> 8));
    }
    return RegistrySet(d, kKeyPath, name, REG_SZ, data);
}

ControlAnswer Fail(uint32_t error, const std::string& message) { return ControlAnswer{error, message}; }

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
    const char* usage = "usage: music [play TITLE [--album PATH] | pause]";
    uint32_t player = PlayerWindow(d);
    if (args.size() == 1) {
        uint32_t status = 1, volume = 0;
        bool known = Dword(d, u"Status", status);
        Dword(d, u"MusicVolume", volume);
        std::string title = Text(d, u"CurrentTitle"), album = Text(d, u"CurrentAlbum");
        const char* state = !known ? "stopped" : status == 0 ? "playing" : "paused";
        if (json)
            return ControlAnswer{0, Formatted("{\"running\": %s, \"title\": %s, \"album\": %s, \"status\": \"%s\", "
                                              "\"volume\": %u}",
                                              player != 0 ? "true" : "false", JsonQuote(title).c_str(),
                                              JsonQuote(album).c_str(), state, volume)};
        return ControlAnswer{
            0, Formatted("player %s\ntitle \"%s\"\nalbum \"%s\"\n%s, volume %u\n",
                         player != 0 ? "running" : "not running", title.c_str(), album.c_str(), state, volume)};
    }
    if (args[1] != "play" && args[1] != "pause") return Fail(ERROR_INVALID_PARAMETER, usage);
    if (player == 0) return Fail(ERROR_FILE_NOT_FOUND, "the music player is not running (no window \"Tunara\")");
    if (args[1] == "pause") {
        if (args.size() != 2) return Fail(ERROR_INVALID_PARAMETER, usage);
        PostFromDevice(d, player, tunara::kPauseRequest, 0, 0, "device");
        return WhenIdle();
    }
    std::string title, album;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--album") {
            if (i + 1 >= args.size()) return Fail(ERROR_INVALID_PARAMETER, usage);
            album = args[++i];
        } else {
            title += (title.empty() ? "" : " ") + args[i];
        }
    }
    if (title.empty()) return Fail(ERROR_INVALID_PARAMETER, usage);
    if (SetText(d, tunara::kRequestedTitle, title) != 0 || SetText(d, tunara::kRequestedAlbum, album) != 0)
        return Fail(ERROR_WRITE_FAULT, "cannot leave the request in the player's key");
    PostFromDevice(d, player, tunara::kPlayRequest, 0, 0, "device");
    return WhenIdle();
}

}  // namespace dev
