// Message routing between programs: posts go to the queue of the thread that
// owns the window; a send is handed to that thread and its result back to
// the sender, who keeps serving sends to its own windows meanwhile. Calls
// into a subclassing program's procedure travel the same way. Every message
// that crosses programs is recorded in the trace as it passes.
#include "device/server/requests.h"
#include "platform/error.h"

#include <algorithm>

namespace dev {

namespace {

// Carries window messages between processes and keeps a bounded trace of them. A post goes one
// way, through PostTo to the owner's thread. A send that needs a result is stored by StartSend in
// d.sends under a server id and then delivered; the target's SendReply finds that entry, removes
// it and passes the result back. Abandoning a send or losing one of its processes removes the
// entry too, so a later reply finds nothing and is dropped. Trace entries are found again by
// serial number, which lets a send's outcome be added after it was recorded.
constexpr size_t kTraceLimit = 200000;

size_t Record(Device& d, const std::string& sender, const Window& target, uint32_t message, uint64_t wParam,
              int64_t lParam, bool send)
{
    TraceEntry e;
    e.serial = ++d.traceSerial;
    e.tick = Now(d);
    e.sender = sender;
    e.receiverClass = target.className;
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
    e.send = send;
    d.trace.push_back(std::move(e));
    // The oldest entry goes once the limit is passed, so the newest is still last and size() - 1
    // is its index. Serials go on counting and are not reused.
    if (d.trace.size() > kTraceLimit) d.trace.pop_front();
    return d.trace.size() - 1;
}

TraceEntry* EntryOf(Device& d, uint64_t serial)
{
    // Serials in the trace are consecutive, so the distance from the front is the index: with 5001
    // in front, 5003 is at index 2, while 4999 has been dropped and gives null. Use the pointer
    // before adding to the trace again, as that may remove the entry.
    if (d.trace.empty() || serial < d.trace.front().serial) return nullptr;
    size_t index = static_cast<size_t>(serial - d.trace.front().serial);
    return index < d.trace.size() ? &d.trace[index] : nullptr;
}

void SendResultTo(Device& d, uint32_t pid, uint32_t tid, uint32_t sendId, bool ok, int64_t result)
{
    Process* p = FindProcess(d, pid);
    if (p == nullptr) return;
    proto::DeliverSendResult r;
    r.tid = tid;
    r.sendId = sendId;
    r.ok = ok;
    r.result = result;
    Deliver(d, *p, tid, r);
}

bool PostTo(Device& d, Window& w, uint32_t message, uint64_t wParam, int64_t lParam)
{
    Process* owner = FindProcess(d, w.pid);
    if (owner == nullptr || owner->connection == nullptr) return false;
    proto::DeliverPost post;
    post.tid = w.tid;
    post.hwnd = w.hwnd;
    post.message = message;
    post.wParam = wParam;
    post.lParam = lParam;
    Deliver(d, *owner, w.tid, post);
    return true;
}

}  // namespace

void TracePost(Device& d, const std::string& sender, const Window& target, uint32_t message, uint64_t wParam,
               int64_t lParam)
{
    Record(d, sender, target, message, wParam, lParam, false);
}

bool PostFromDevice(Device& d, uint32_t hwnd, uint32_t message, uint64_t wParam, int64_t lParam, const char* sender)
{
    Window* w = FindWindow(d, hwnd);
    // The message is recorded after the post has succeeded, so a failed post leaves no entry.
    if (w == nullptr || !PostTo(d, *w, message, wParam, lParam)) return false;
    Record(d, sender, *w, message, wParam, lParam, false);
    return true;
}

void SendNotify(Device& d, uint32_t hwnd, uint32_t message, uint64_t wParam, int64_t lParam)
{
    Window* w = FindWindow(d, hwnd);
    if (w == nullptr) return;
    Process* owner = FindProcess(d, w->pid);
    if (owner == nullptr) return;
    // No PendingSend is stored and no serverSendId is set, so the caller gets no result and does
    // not learn whether the window handled the message.
    proto::DeliverSend send;
    send.tid = w->tid;
    send.hwnd = hwnd;
    send.message = message;
    send.wParam = wParam;
    send.lParam = lParam;
    Deliver(d, *owner, w->tid, send);
}

void FailSendsOf(Device& d, uint32_t pid)
{
    // Sends waiting on this process are answered as failed, so their senders do not wait for a
    // reply that cannot come. Sends it made itself are just forgotten, as nobody is left to take
    // the result. The target is tested first, so a send within the one process takes the first
    // branch.
    for (auto it = d.sends.begin(); it != d.sends.end();) {
        PendingSend& s = it->second;
        if (s.targetPid == pid) {
            if (TraceEntry* e = EntryOf(d, s.traceSerial)) {
                e->answered = true;
                e->failed = true;
            }
            SendResultTo(d, s.senderPid, s.senderTid, s.senderSendId, false, 0);
            it = d.sends.erase(it);
        } else if (s.senderPid == pid) {
            it = d.sends.erase(it);
        } else {
            ++it;
        }
    }
}

void AddTraceNote(Device& d, const std::string& sender, const std::string& note)
{
    TraceEntry e;
    // Notes draw on the same serial counter as messages; a separate one would break the index
    // arithmetic in EntryOf.
    e.serial = ++d.traceSerial;
    e.tick = Now(d);
    e.sender = sender;
    e.note = note;
    d.trace.push_back(std::move(e));
    if (d.trace.size() > kTraceLimit) d.trace.pop_front();
}

proto::Post::Reply Handle(Device& d, Process& p, const proto::Post& m)
{
    proto::Post::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr || !PostTo(d, *w, m.message, m.wParam, m.lParam)) {
        // A missing window and an owner without a connection give the same error. Posts within one
        // program succeed but are not recorded.
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (w->pid != p.pid) {
        Record(d, ProcessName(d, p.pid), *w, m.message, m.wParam, m.lParam, false);
    }
    return reply;
}

namespace {

// Hands a send (or a call of a subclassing program's procedure, when proc
// is given) to the thread that runs it; its result goes back to the sender
// as a delivery.
void StartSend(Device& d, Process& p, uint32_t tid, uint32_t sendId, uint32_t hwnd, uint32_t message, uint64_t wParam,
               int64_t lParam, const proto::ProcRef* proc)
{
    Window* w = FindWindow(d, hwnd);
    uint32_t targetPid = 0, targetTid = 0;
    if (w != nullptr && proc == nullptr) {
        targetPid = w->pid;
        targetTid = w->tid;
    } else if (w != nullptr) {
        // A procedure is called only if the window lists it with the same process and address. The
        // thread is not compared; it is taken from the request and checked for existence below.
        bool known = std::any_of(w->procs.begin(), w->procs.end(), [&](const proto::ProcRef& r) {
            return r.pid == proc->pid && r.address == proc->address;
        });
        if (known) {
            targetPid = proc->pid;
            targetTid = proc->tid;
        }
    }
    Process* target = FindProcess(d, targetPid);
    // The failure is reported at once, because no PendingSend exists yet through which the sender
    // could be answered later.
    if (target == nullptr || target->connection == nullptr || FindThread(d, targetTid) == nullptr) {
        SendResultTo(d, p.pid, tid, sendId, false, 0);
        return;
    }
    PendingSend s;
    // Senders choose their own ids, so two programs may both use 7. The server id tells them
    // apart: they might become 41 and 42, and a reply to 41 goes back to its sender as 7.
    s.serverSendId = d.nextSend++;
    s.senderPid = p.pid;
    s.senderTid = tid;
    s.senderSendId = sendId;
    s.targetPid = targetPid;
    if (proc == nullptr && w->pid != p.pid) {
        Record(d, ProcessName(d, p.pid), *w, message, wParam, lParam, true);
        // Record has just raised d.traceSerial, so it is this entry's serial. Nothing may be added
        // to the trace between the two lines.
        s.traceSerial = d.traceSerial;
    }
    proto::DeliverSend send;
    send.tid = targetTid;
    send.serverSendId = s.serverSendId;
    send.hwnd = hwnd;
    send.message = message;
    send.wParam = wParam;
    send.lParam = lParam;
    send.procAddress = proc != nullptr ? proc->address : 0;
    // The entry is stored before the delivery so that it is there when the target replies.
    d.sends[s.serverSendId] = s;
    Deliver(d, *target, targetTid, send);
}

}  // namespace

void Handle(Device& d, Process& p, uint32_t, proto::Send& m)
{
    StartSend(d, p, m.tid, m.sendId, m.hwnd, m.message, m.wParam, m.lParam, nullptr);
}

void Handle(Device& d, Process& p, uint32_t, proto::CallProc& m)
{
    StartSend(d, p, m.tid, m.sendId, m.hwnd, m.message, m.wParam, m.lParam, &m.proc);
}

void Handle(Device& d, Process& p, uint32_t, proto::SendReply& m)
{
    auto it = d.sends.find(m.serverSendId);
    // Only the process the send went to may answer it. Late and repeated replies find no entry and
    // are ignored.
    if (it == d.sends.end() || it->second.targetPid != p.pid) return;
    // The copy is needed because erasing the entry would leave a reference to it dangling.
    PendingSend s = it->second;
    d.sends.erase(it);
    if (TraceEntry* e = EntryOf(d, s.traceSerial)) {
        e->answered = true;
        e->result = m.result;
    }
    SendResultTo(d, s.senderPid, s.senderTid, s.senderSendId, true, m.result);
}

void Handle(Device& d, Process& p, uint32_t, proto::SendAbandon& m)
{
    // The map is keyed by server id, but the sender knows only its own, hence the search by
    // process, thread and send id. If the send has already been answered, nothing matches and
    // nothing is sent.
    for (auto it = d.sends.begin(); it != d.sends.end(); ++it) {
        const PendingSend& s = it->second;
        if (s.senderPid != p.pid || s.senderTid != m.tid || s.senderSendId != m.sendId) continue;
        if (TraceEntry* e = EntryOf(d, s.traceSerial)) {
            e->answered = true;
            e->failed = true;
            e->timedOut = true;
        }
        d.sends.erase(it);
        // The erased entry's reference s is no longer valid here, so the ids come from the
        // request.
        SendResultTo(d, p.pid, m.tid, m.sendId, false, 0);
        return;
    }
}

proto::Broadcast::Reply Handle(Device& d, Process& p, const proto::Broadcast& m)
{
    // The loop runs over a copy, so changes to d.zOrder cannot upset it, and each handle is looked
    // up afresh in case its window has gone.
    for (uint32_t hwnd : std::vector<uint32_t>(d.zOrder)) {
        Window* w = FindWindow(d, hwnd);
        if (w == nullptr) continue;
        if (m.send) {
            SendNotify(d, hwnd, m.message, m.wParam, m.lParam);
        } else {
            PostTo(d, *w, m.message, m.wParam, m.lParam);
        }
        if (w->pid != p.pid) Record(d, ProcessName(d, p.pid), *w, m.message, m.wParam, m.lParam, m.send);
    }
    return {};
}

}  // namespace dev
