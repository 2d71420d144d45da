// Modal message boxes: a program's box is a window of class "Dialog" that
// registers its text and buttons here, so that `dialog list` shows it and
// `dialog press BUTTON` answers it with the button's command.
#include "device/server/requests.h"
#include "platform/error.h"

namespace dev {

proto::DialogRegister::Reply Handle(Device& d, Process& p, const proto::DialogRegister& m)
{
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
    return reply;
}

}  // namespace dev
