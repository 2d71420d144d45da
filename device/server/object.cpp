// Kernel objects and the waits on them: events (named ones device-wide,
// manual and auto reset, pulses that wake only current waiters), process and
// thread objects that are signalled when they end, and point-to-point
// message queues. Handles are per process; objects live while any handle or
// the device itself refers to them.
#include "device/server/sensors.h"
#include "device/server/requests.h"
#include "platform/error.h"
#include "platform/path.h"
#include "platform/text.h"

#include <algorithm>

namespace dev {

namespace {

// Keeps kernel objects, the handles processes hold on them and the waits for them. A wait, a queue
// read and a queue write each become a WaitRecord, which AddWait tries at once and otherwise parks
// in d.waits; the client stays unanswered until FinishWait replies. Code that makes an object
// ready must therefore call RecheckWaits, as SignalObject and the queue functions do, or parked
// waits sleep on. ExpireWaits ends those whose deadline has passed. Objects are counted by
// reference, with one for each handle and one for the creator.
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;
// A satisfied wait answers with the index of its object, so 64 objects give 0 to 63, well clear of
// the time-out result 258.
constexpr uint32_t kMaxWaitObjects = 64;
constexpr uint32_t kMsgQueueMaxMessageSize = 64 * 1024;

std::u16string Fold(const std::u16string& name) { return FoldName(name); }

bool IsReady(Device& d, const Object& o, const WaitRecord& w)
{
    switch (o.type) {
    case ObjectType::Event:
    case ObjectType::Process:
    case ObjectType::Thread: return o.signaled;
    case ObjectType::MsgQueue:
        if (w.what == WaitRecord::What::QueueWrite) {
            // A limit of 0 means the queue is unbounded. With a limit of 2 and two messages
            // queued, a write has to wait until one is read.
            return o.queue->maxMessages == 0 || o.queue->messages.size() < o.queue->maxMessages;
        }
        return !o.queue->messages.empty();
    }
    (void)d;
    return false;
}

// What a satisfied wait does to the object: auto-reset events reset.
void Consume(Object& o)
{
    // Manual-reset events stay set until they are reset, and ended processes and threads stay
    // signalled, so later waits on them succeed at once. Queues change in FinishWait instead.
    if (o.type == ObjectType::Event && !o.manualReset) o.signaled = false;
}

// Sends the delayed reply, and for queues also moves the message. It does not take the record out
// of d.waits: callers that loop over the waits erase it themselves.
void FinishWait(Device& d, WaitRecord& w, uint32_t result)
{
    Process* p = FindProcess(d, w.pid);
    if (Thread* t = FindThread(d, w.tid)) t->state = ThreadState::Running;
    // Without a connection there is no one to answer, and the queue is left alone: a read takes no
    // message and a write adds none.
    if (p == nullptr || p->connection == nullptr) return;
    if (w.what == WaitRecord::What::Objects) {
        proto::Wait::Reply reply;
        reply.result = result;
        Reply(d, *p->connection, w.rpcSeq, reply);
    } else if (w.what == WaitRecord::What::QueueRead) {
        proto::ReadMsgQueue::Reply reply;
        reply.error = result == kWaitTimeout ? ERROR_TIMEOUT : 0;
        // Only a satisfied read touches the queue. TryWait has just seen a message there, so
        // front() is valid; on a time-out the queue may be empty.
        if (result == kWaitObject0) {
            Object& o = d.objects[w.objects[0]];
            auto& [data, flags] = o.queue->messages.front();
            // A message larger than the reader's buffer is still taken off the queue; the reader
            // gets the error and no data.
            if (data.size() > w.bufferSize) {
                reply.error = ERROR_INSUFFICIENT_BUFFER;
            } else {
                // data refers into the front element, so it has to be moved out before pop_front
                // destroys that element.
                reply.data = std::move(data);
                reply.flags = flags;
            }
            o.queue->messages.pop_front();
        }
        Reply(d, *p->connection, w.rpcSeq, reply);
    } else {
        proto::WriteMsgQueue::Reply reply;
        reply.error = result == kWaitTimeout ? ERROR_TIMEOUT : 0;
        if (result == kWaitObject0) {
            Object& o = d.objects[w.objects[0]];
            o.queue->messages.emplace_back(std::move(w.data), w.flags);
        }
        Reply(d, *p->connection, w.rpcSeq, reply);
    }
}

// Tries to satisfy one wait now; true when it finished.
bool TryWait(Device& d, WaitRecord& w)
{
    std::vector<Object*> objects;
    // Records keep object ids, not pointers, and hold no reference of their own. An object may go
    // while a wait is parked, so the ids are looked up afresh on every try.
    for (uint32_t id : w.objects) {
        auto it = d.objects.find(id);
        if (it == d.objects.end()) {
            FinishWait(d, w, kWaitFailed);
            return true;
        }
        objects.push_back(&it->second);
    }
    if (w.waitAll) {
        // All objects are checked before any is consumed. If auto-reset event A is set and B is
        // not, A must stay set for others instead of being used up by a wait that goes on.
        for (Object* o : objects)
            if (!IsReady(d, *o, w)) return false;
        for (Object* o : objects) Consume(*o);
        FinishWait(d, w, kWaitObject0);
        return true;
    }
    // The first ready object in the caller's order wins, and only that one is consumed. With the
    // second and third of three ready, the result is 1 and the third stays set.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (IsReady(d, *objects[i], w)) {
            Consume(*objects[i]);
            FinishWait(d, w, kWaitObject0 + static_cast<uint32_t>(i));
            return true;
        }
    }
    return false;
}

void AddWait(Device& d, WaitRecord w, uint32_t timeout)
{
    if (TryWait(d, w)) return;
    // A time-out of 0 is a poll: the object was tried once above, and the record is not parked.
    if (timeout == 0) {
        FinishWait(d, w, kWaitTimeout);
        return;
    }
    // 0xFFFFFFFF means wait without end. Otherwise the deadline is absolute: at time 1000 a
    // time-out of 250 gives 1250.
    w.deadline = timeout == 0xFFFFFFFFu ? proto::kNoDeadline : Now(d) + timeout;
    // Set only when the thread really has to wait; FinishWait puts it back to Running.
    if (Thread* t = FindThread(d, w.tid)) t->state = ThreadState::ServerWait;
    w.id = d.nextWait++;
    d.waits[w.id] = std::move(w);
}

// A queue read or write of a thread, which waits in the device until it
// can be done or its time-out passes.
WaitRecord QueueWait(WaitRecord::What what, Process& p, uint32_t tid, uint32_t seq, const Object& queue)
{
    WaitRecord w;
    w.what = what;
    w.pid = p.pid;
    w.tid = tid;
    w.rpcSeq = seq;
    w.objects = {queue.id};
    return w;
}

// PulseEvent: wake the threads waiting right now, then reset.
void Pulse(Device& d, uint32_t objectId)
{
    Object& o = d.objects[objectId];
    // TryWait looks at this flag, so the event must count as set while the waiters are gone
    // through. A wait for all takes the pulse only if its other objects are ready at this moment.
    o.signaled = true;
    for (auto it = d.waits.begin(); it != d.waits.end();) {
        WaitRecord& w = it->second;
        bool onThis = std::find(w.objects.begin(), w.objects.end(), objectId) != w.objects.end();
        if (onThis && TryWait(d, w)) {
            it = d.waits.erase(it);
            if (!o.manualReset) break;  // an auto-reset pulse wakes one waiter
            o.signaled = true;
        } else {
            ++it;
        }
    }
    // Cleared whether or not a waiter was found, so a thread that starts waiting after the pulse
    // does not see it.
    o.signaled = false;
}

}  // namespace

// The count starts at 1 for the creator. One who passes the object to a handle must release that
// reference afterwards, as CreateEvent does, or the object outlives its last handle.
uint32_t NewObject(Device& d, ObjectType type)
{
    uint32_t id = d.nextObject++;
    Object& o = d.objects[id];
    o.id = id;
    o.type = type;
    o.references = 1;
    return id;
}

// Takes a reference of its own for the handle. Numbers go up in steps of 4 for each process: with
// nextHandle at 8 it returns 8 and leaves 12. Closing a handle does not give its number back.
uint32_t AddHandle(Device& d, Process& p, uint32_t object)
{
    uint32_t handle = p.nextHandle;
    p.nextHandle += 4;
    p.handles[handle] = object;
    d.objects[object].references++;
    return handle;
}

// Returns null for an unknown handle and for one whose object is gone. The pointer leads into
// d.objects, so do not use it after a release that may erase the object.
Object* ObjectOfHandle(Device& d, Process& p, uint32_t handle)
{
    auto it = p.handles.find(handle);
    if (it == p.handles.end()) return nullptr;
    auto o = d.objects.find(it->second);
    return o == d.objects.end() ? nullptr : &o->second;
}

void ReleaseObject(Device& d, uint32_t object)
{
    auto it = d.objects.find(object);
    // The count goes down inside the condition; the code below runs only for the last reference.
    if (it == d.objects.end() || --it->second.references > 0) return;
    Object& o = it->second;
    if (o.type == ObjectType::MsgQueue && o.queue) {
        // Each end of a queue is an object of its own on a shared core, so only the count for this
        // end goes down. The core lives on while another end points to it.
        if (o.readAccess) o.queue->readers--;
        else o.queue->writers--;
    }
    if (!o.name.empty()) {
        auto named = d.namedObjects.find(Fold(o.name));
        if (named != d.namedObjects.end() && named->second == object) d.namedObjects.erase(named);
    }
    d.objects.erase(it);
}

// Wakes parked waits before it returns. An auto-reset event is cleared again by the first wait
// that takes it; with no taker it stays set for the next one.
void SignalObject(Device& d, uint32_t object)
{
    auto it = d.objects.find(object);
    if (it == d.objects.end()) return;
    it->second.signaled = true;
    RecheckWaits(d);
}

void RecheckWaits(Device& d)
{
    for (auto it = d.waits.begin(); it != d.waits.end();) {
        if (TryWait(d, it->second)) {
            // TryWait has already replied, so the record must go at once; kept, it could be
            // answered a second time.
            it = d.waits.erase(it);
        } else {
            ++it;
        }
    }
}

// The device itself does not wait: a message that is too long or finds the queue full is refused
// with false. On success parked readers are served before the return.
bool WriteQueueFromDevice(Device& d, uint32_t object, std::vector<uint8_t> data)
{
    auto it = d.objects.find(object);
    if (it == d.objects.end() || it->second.type != ObjectType::MsgQueue) return false;
    QueueCore& queue = *it->second.queue;
    if (data.size() > queue.maxMessageSize || (queue.maxMessages != 0 && queue.messages.size() >= queue.maxMessages))
        return false;
    queue.messages.emplace_back(std::move(data), 0);
    RecheckWaits(d);
    return true;
}

void CloseHandlesOf(Device& d, Process& p)
{
    // A process may hold several handles on one object. Each has its own reference, so one is
    // released per entry.
    for (auto& [handle, object] : p.handles) ReleaseObject(d, object);
    p.handles.clear();
}

void CancelWaitsOf(Device& d, uint32_t pid)
{
    // The records are dropped without a reply and without a change to the thread's state.
    std::erase_if(d.waits, [&](const auto& entry) { return entry.second.pid == pid; });
}

void ExpireWaits(Device& d)
{
    int64_t now = Now(d);
    for (auto it = d.waits.begin(); it != d.waits.end();) {
        // The deadline itself counts as passed: one of 1250 ends at 1250. Waits without a deadline
        // have to be left out by name, since kNoDeadline is a marker and not a time.
        if (it->second.deadline != proto::kNoDeadline && it->second.deadline <= now) {
            FinishWait(d, it->second, kWaitTimeout);
            it = d.waits.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives kNoDeadline when no parked wait has a time limit.
int64_t EarliestWaitDeadline(Device& d)
{
    int64_t earliest = proto::kNoDeadline;
    for (auto& [id, w] : d.waits) {
        if (w.deadline != proto::kNoDeadline && (earliest == proto::kNoDeadline || w.deadline < earliest))
            earliest = w.deadline;
    }
    return earliest;
}

proto::OpenEvent::Reply Handle(Device& d, Process& p, const proto::OpenEvent& m)
{
    proto::OpenEvent::Reply reply;
    auto named = d.namedObjects.find(Fold(m.name));
    // Names of events and queues share one map, so the type is checked before a handle is given
    // out.
    if (named == d.namedObjects.end() || d.objects[named->second].type != ObjectType::Event) {
        reply.error = ERROR_FILE_NOT_FOUND;
    } else {
        reply.handle = AddHandle(d, p, named->second);
        reply.existed = true;
    }
    return reply;
}

proto::EventSet::Reply Handle(Device& d, Process& p, const proto::EventSet& m)
{
    proto::EventSet::Reply reply;
    Object* o = ObjectOfHandle(d, p, m.handle);
    if (o == nullptr || o->type != ObjectType::Event) {
        reply.error = ERROR_INVALID_HANDLE;
    } else if (m.op == proto::EventOp::Set) {
        // Waiters are served first and the sensor code is told after that, so an auto-reset event
        // may already be clear again by then.
        SignalObject(d, o->id);
        SensorEventSet(d, o->id);
    } else if (m.op == proto::EventOp::Reset) {
        o->signaled = false;
    } else {
        Pulse(d, o->id);
    }
    return reply;
}

proto::CloseHandle::Reply Handle(Device& d, Process& p, const proto::CloseHandle& m)
{
    proto::CloseHandle::Reply reply;
    auto it = p.handles.find(m.handle);
    if (it == p.handles.end()) {
        reply.error = ERROR_INVALID_HANDLE;
    } else {
        // The object id is copied out because erasing the entry invalidates the iterator. The
        // handle is gone before the object is released.
        uint32_t object = it->second;
        p.handles.erase(it);
        ReleaseObject(d, object);
    }
    return reply;
}

proto::GetExitCode::Reply Handle(Device& d, Process& p, const proto::GetExitCode& m)
{
    proto::GetExitCode::Reply reply;
    Object* o = ObjectOfHandle(d, p, m.handle);
    if (o == nullptr || (o->type != ObjectType::Process && o->type != ObjectType::Thread)) {
        reply.error = ERROR_INVALID_HANDLE;
    } else {
        // The stored code is returned whether or not the object has been signalled, so the answer
        // does not show that the process or thread has ended.
        reply.exitCode = o->exitCode;
    }
    return reply;
}

proto::CreateMsgQueue::Reply Handle(Device& d, Process& p, const proto::CreateMsgQueue& m)
{
    proto::CreateMsgQueue::Reply reply;
    if (m.maxMessageSize == 0 || m.maxMessageSize > kMsgQueueMaxMessageSize) {
        reply.error = ERROR_INVALID_PARAMETER;
        return reply;
    }
    std::shared_ptr<QueueCore> core;
    // The prefix keeps a queue and an event of the same name apart in namedObjects. An unnamed
    // queue gets an empty key and is not entered there.
    std::u16string key = m.name.empty() ? std::u16string() : u"msgqueue:" + Fold(m.name);
    if (!key.empty()) {
        auto named = d.namedObjects.find(key);
        if (named != d.namedObjects.end()) {
            // Opening a known name shares its core, so messages written at one end can be read at
            // the other. The limits set by the first creator stay in force.
            core = d.objects[named->second].queue;
            reply.existed = true;
        }
    }
    if (!core) {
        core = std::make_shared<QueueCore>();
        core->name = m.name;
        core->maxMessages = m.maxMessages;
        core->maxMessageSize = m.maxMessageSize;
    }
    // Every call makes a new object, also for an existing queue, because the access right belongs
    // to the end and not to the shared core.
    uint32_t id = NewObject(d, ObjectType::MsgQueue);
    Object& o = d.objects[id];
    o.queue = core;
    o.readAccess = m.readAccess;
    if (m.readAccess) core->readers++;
    else core->writers++;
    if (!key.empty() && !reply.existed) {
        o.name = key;
        d.namedObjects[key] = id;
    }
    reply.handle = AddHandle(d, p, id);
    // Drops the creator's reference, which leaves the handle as the sole owner of this end.
    ReleaseObject(d, id);
    return reply;
}

proto::CreateEvent::Reply Handle(Device& d, Process& p, const proto::CreateEvent& m)
{
    proto::CreateEvent::Reply reply;
    if (!m.name.empty()) {
        auto named = d.namedObjects.find(Fold(m.name));
        if (named != d.namedObjects.end()) {
            if (d.objects[named->second].type != ObjectType::Event) {
                reply.error = ERROR_INVALID_HANDLE;
            } else {
                // An existing event is handed out as it is; the reset mode and initial state in
                // the request are ignored.
                reply.handle = AddHandle(d, p, named->second);
                reply.existed = true;
            }
            return reply;
        }
    }
    uint32_t id = NewObject(d, ObjectType::Event);
    Object& o = d.objects[id];
    o.manualReset = m.manualReset;
    o.signaled = m.initialState;
    o.name = m.name;
    if (!m.name.empty()) d.namedObjects[Fold(m.name)] = id;
    reply.handle = AddHandle(d, p, id);
    ReleaseObject(d, id);  // the handle holds it now
    return reply;
}

void Handle(Device& d, Process& p, uint32_t seq, proto::Wait& m)
{
    WaitRecord w;
    w.pid = p.pid;
    w.tid = m.tid;
    w.rpcSeq = seq;
    w.waitAll = m.waitAll;
    // No handles at all, or more than 64, is refused in the same way as a bad handle.
    bool valid = !m.handles.empty() && m.handles.size() <= kMaxWaitObjects;
    for (uint32_t handle : m.handles) {
        Object* o = ObjectOfHandle(d, p, handle);
        if (o == nullptr) {
            valid = false;
            break;
        }
        w.objects.push_back(o->id);
    }
    if (!valid) {
        proto::Wait::Reply reply;
        reply.error = ERROR_INVALID_HANDLE;
        reply.result = kWaitFailed;
        ReplyTo(d, p, seq, reply);
        return;
    }
    // The reply may go out now or much later: AddWait answers at once only if the wait is
    // satisfied or the time-out is 0.
    AddWait(d, std::move(w), m.timeout);
}

proto::CreateThreadObject::Reply Handle(Device& d, Process& p, const proto::CreateThreadObject&)
{
    Thread& t = NewThread(d, p.pid);
    proto::CreateThreadObject::Reply reply;
    reply.tid = t.tid;
    // The handle adds its own reference to the thread's object. None is dropped here, unlike for a
    // new event.
    reply.handle = AddHandle(d, p, t.object);
    return reply;
}

void Handle(Device& d, Process& p, uint32_t seq, proto::WriteMsgQueue& m)
{
    Object* o = ObjectOfHandle(d, p, m.handle);
    if (o == nullptr || o->type != ObjectType::MsgQueue || o->readAccess || m.data.size() > o->queue->maxMessageSize) {
        proto::WriteMsgQueue::Reply reply;
        reply.error =
            o == nullptr || o->type != ObjectType::MsgQueue ? ERROR_INVALID_HANDLE : ERROR_INSUFFICIENT_BUFFER;
        ReplyTo(d, p, seq, reply);
        return;
    }
    WaitRecord w = QueueWait(WaitRecord::What::QueueWrite, p, m.tid, seq, *o);
    // The data moves into the record, because a write to a full queue outlives this request and
    // has to bring its message along.
    w.data = std::move(m.data);
    w.flags = m.flags;
    AddWait(d, std::move(w), m.timeout);
    RecheckWaits(d);  // a reader may be waiting
}

void Handle(Device& d, Process& p, uint32_t seq, proto::ReadMsgQueue& m)
{
    Object* o = ObjectOfHandle(d, p, m.handle);
    if (o == nullptr || o->type != ObjectType::MsgQueue || !o->readAccess) {
        proto::ReadMsgQueue::Reply reply;
        reply.error = ERROR_INVALID_HANDLE;
        ReplyTo(d, p, seq, reply);
        return;
    }
    WaitRecord w = QueueWait(WaitRecord::What::QueueRead, p, m.tid, seq, *o);
    w.bufferSize = m.bufferSize;
    AddWait(d, std::move(w), m.timeout);
    RecheckWaits(d);  // a writer may be waiting for room
}

}  // namespace dev
