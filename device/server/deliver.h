// Deliveries: frames the device pushes to a program. Each one counts in the
// program's delivery sequence; a delivery for a thread marks that thread as
// having work until it reports it has seen that sequence number.
#pragma once

namespace dev {

template <typename Message> void Deliver(Device& d, Process& p, uint32_t tid, const Message& message)
{
    if (p.connection == nullptr || p.connection->dead) return;
    Connection& c = *p.connection;
    uint32_t seq = ++c.deliverySeq;
    if (tid != 0) {
        if (Thread* t = FindThread(d, tid)) t->targetSeq = seq;
    }
    SendFrame(d, c, wire::EncodeMessage(0, seq, message));
}

}  // namespace dev
