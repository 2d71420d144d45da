// The music player stand-in's private side, shared with the device's
// `music` command: the player's registry key, the values the command leaves
// there for it, and the messages that tell it to act on them.
#pragma once

#include "foundation/messages.h"
#include "platform/message.h"

namespace tunara {

constexpr const char16_t* kKey = suite::kMusicPlayerKey;  // under HKCU
constexpr const char16_t* kRequestedTitle = u"RequestedTitle";
constexpr const char16_t* kRequestedAlbum = u"RequestedAlbum";

// Play the requested title (and album), then forget the request.
constexpr UINT kPlayRequest = WM_APP + 0x100;
// Pause when playing.
constexpr UINT kPauseRequest = WM_APP + 0x101;
// Stop: the title and album emptied.
constexpr UINT kStopRequest = WM_APP + 0x102;
// Set the volume to wParam, 0..100.
constexpr UINT kVolumeRequest = WM_APP + 0x103;

}  // namespace tunara
