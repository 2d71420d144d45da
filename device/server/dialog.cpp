// Modal message boxes: a program's box is a window of class "Dialog" that
// registers its text and buttons here, so that `dialog list` shows it and
// `dialog press BUTTON` answers it with the button's command.
#include "device/server/device.h"
#include "platform/error.h"

namespace dev {

void HandleDialogRequest(Device& d, Connection& c, Process& p, const wire::FrameHeader& h,
                         const std::vector<uint8_t>& payload)
{
    proto::DialogRegister m;
    if (static_cast<proto::Kind>(h.kind) != proto::Kind::DialogRegister || !wire::DecodePayload(payload, m) ||
        m.buttons.size() != m.buttonIds.size()) {
        DropConnection(d, c, "malformed dialog request");
        return;
    }
    proto::DialogRegister::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr || w->pid != p.pid) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else {
        w->dialog = std::make_unique<DialogInfo>();
        w->dialog->text = m.text;
        w->dialog->buttons = m.buttons;
        w->dialog->buttonIds = m.buttonIds;
    }
    Reply(d, c, h.seq, reply);
}

}  // namespace dev
