// The device's handler of every request, declared from the protocol's table
// (platform/protocol.h), and the dispatch of a client's frames to them. The
// dispatch checks that the client may send the request, decodes it, drops a
// client whose frame is malformed and runs the handler; the file of each
// service defines the handlers of its requests, in the form the request's
// family gives:
//   Program           Reply Handle(Device&, Process& sender, const Request&)
//                     its result is the reply, sent at once;
//   ProgramDeferred   void Handle(Device&, Process& sender, uint32_t seq, Request&)
//                     answers with seq later, by a delivery, or not at all;
//   Connect, Control, Any
//                     void Handle(Device&, Connection&, uint32_t seq, const Request&).
#pragma once

#include "device/server/device.h"

namespace dev {

template <proto::Family F, typename Request> struct HandlerShape {
    using Type = void(Device&, Connection&, uint32_t seq, const Request&);
};
template <typename Request> struct HandlerShape<proto::Family::Program, Request> {
    using Type = typename Request::Reply(Device&, Process& sender, const Request&);
};
template <typename Request> struct HandlerShape<proto::Family::ProgramDeferred, Request> {
    using Type = void(Device&, Process& sender, uint32_t seq, Request&);
};

#define KELVO_DECLARE_HANDLER(name, number, type, family) HandlerShape<proto::Family::family, proto::type>::Type Handle;
KELVO_REQUESTS(KELVO_DECLARE_HANDLER)
#undef KELVO_DECLARE_HANDLER

// Runs one whole frame a client sent.
void HandleFrame(Device& d, Connection& c, const wire::FrameHeader& h, const std::vector<uint8_t>& payload);

}  // namespace dev
