// The dispatch of a client's frames to the handlers of their requests; see
// requests.h.
#include "device/server/requests.h"

namespace dev {

namespace {

using proto::Family;

// Chosen at compile time: a request type that has a Valid() is asked, and one without it passes
// once it has been decoded.
template <typename Request> bool WellFormed(const Request& m)
{
    if constexpr (requires { m.Valid(); }) {
        return m.Valid();
    } else {
        return true;
    }
}

template <typename Request, Family F>
void Dispatch(Device& d, Connection& c, const wire::FrameHeader& h, const std::vector<uint8_t>& payload)
{
    // The two sides are equal in just the two wrong cases: a Connect request after the hello, or
    // another request before it. The message then depends on which of them it was.
    if (c.helloDone == (F == Family::Connect))
        return DropConnection(d, c, c.helloDone ? "a second hello" : "request before hello");
    Process* sender = nullptr;
    if constexpr (F == Family::Program || F == Family::ProgramDeferred) {
        if (c.kind != proto::ClientKind::Program)
            return DropConnection(d, c, "program request on a control connection");
        sender = FindProcess(d, c.pid);
        if (sender == nullptr) return DropConnection(d, c, "no process");
    } else if constexpr (F == Family::Control) {
        if (c.kind != proto::ClientKind::Control)
            return DropConnection(d, c, "control request on a program connection");
    }
    Request m;
    // Valid() looks at decoded fields, so decoding must succeed first; either failure drops the
    // connection before a handler sees the request.
    if (!wire::DecodePayload(payload, m) || !WellFormed(m)) return DropConnection(d, c, "malformed request");
    // The type of m selects the Handle overload, and the family decides how it is called: only a
    // Program handler returns its reply here, while the others get the sequence number instead.
    if constexpr (F == Family::Program) {
        Reply(d, c, h.seq, Handle(d, *sender, m));
    } else if constexpr (F == Family::ProgramDeferred) {
        Handle(d, *sender, h.seq, m);
    } else {
        Handle(d, c, h.seq, m);
    }
}

}  // namespace

void HandleFrame(Device& d, Connection& c, const wire::FrameHeader& h, const std::vector<uint8_t>& payload)
{
    switch (static_cast<proto::Kind>(h.kind)) {
#define KELVO_DISPATCH(name, number, type, family) \
    case proto::Kind::name: return Dispatch<proto::type, Family::family>(d, c, h, payload);
        // Expands to one case per request in the protocol's table, each with its own Dispatch
        // instance, so a new table entry needs no edit here.
        KELVO_REQUESTS(KELVO_DISPATCH)
#undef KELVO_DISPATCH
    default: DropConnection(d, c, "unknown request");
    }
}

}  // namespace dev
