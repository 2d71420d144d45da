// Events, waits, threads and message queues: requests to the device, which
// owns the objects so that they work across programs.
#include "platform/sync.h"
#include "platform/error.h"
#include "platform/local_handles.h"
#include "platform/message.h"
#include "platform/runtime.h"

#include <cstring>
#include <thread>

namespace {

using rt::FromHandle;
using rt::ToHandle;

// Shared by SetEvent, ResetEvent and PulseEvent, which differ only in op. A call that does not get
// through and an error from the device both end as ERROR_INVALID_HANDLE, so the caller cannot tell
// them apart.
bool EventOp(HANDLE event, proto::EventOp op)
{
    proto::EventSet request;
    request.handle = FromHandle(event);
    request.op = op;
    proto::EventSet::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// Turns the reply to a create or open request into the returned handle. The last error is set on
// success too: ERROR_ALREADY_EXISTS tells the caller that it got an existing object, and
// ERROR_SUCCESS clears an older error that could be mistaken for that.
HANDLE HandleResult(const proto::HandleReply& reply, bool sent)
{
    if (!sent || reply.error != 0) {
        SetLastError(sent ? reply.error : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    SetLastError(reply.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return ToHandle(reply.handle);
}

}  // namespace

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    proto::CreateEvent request;
    request.manualReset = manualReset != FALSE;
    request.initialState = initialState != FALSE;
    if (name != nullptr) request.name = name;
    proto::HandleReply reply;
    bool sent = rt::Call(request, reply);
    return HandleResult(reply, sent);
}

// The access and inherit arguments are ignored. Unlike CreateEvent, a null name is refused, since
// there would be nothing to look up.
HANDLE OpenEvent(DWORD, BOOL, LPCWSTR name)
{
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    proto::OpenEvent request;
    request.name = name;
    proto::HandleReply reply;
    bool sent = rt::Call(request, reply);
    return HandleResult(reply, sent);
}

BOOL SetEvent(HANDLE event) { return EventOp(event, proto::EventOp::Set) ? TRUE : FALSE; }
BOOL ResetEvent(HANDLE event) { return EventOp(event, proto::EventOp::Reset) ? TRUE : FALSE; }
BOOL PulseEvent(HANDLE event) { return EventOp(event, proto::EventOp::Pulse) ? TRUE : FALSE; }

BOOL CloseHandle(HANDLE object)
{
    if (object == nullptr || object == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Local handles are tried first; only a handle that CloseLocalHandle does not take goes on to
    // the device.
    if (CloseLocalHandle(object)) return TRUE;
    proto::CloseHandle request;
    request.handle = FromHandle(object);
    proto::CloseHandle::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// A wait on one object is a wait on an array of one, so the limits and results are those of
// WaitForMultipleObjects.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

// The device does the waiting and rt::Call brings back its answer. Between 1 and
// MAXIMUM_WAIT_OBJECTS handles are accepted, and they are sent in the caller's order, which gives
// an index in the result its meaning.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || objects == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    proto::Wait request;
    request.tid = rt::Self().tid;
    for (DWORD i = 0; i < count; ++i) request.handles.push_back(FromHandle(objects[i]));
    request.waitAll = waitAll != FALSE;
    request.timeout = milliseconds;
    proto::Wait::Reply reply;
    if (!rt::Call(request, reply)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The device's result is returned unchanged. The last error is touched only when the reply
    // carries one, so a wait without an error leaves the earlier value alone.
    if (reply.error != 0) SetLastError(reply.error);
    return reply.result;
}

// Works in three steps: the device creates the thread object, its state is entered in p.threads,
// and then the host thread starts. The thread runs at once, which is why CREATE_SUSPENDED is
// refused; the security and stack size arguments are ignored.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId)
{
    if (start == nullptr || (flags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    ProcessContext& p = rt::Context();
    proto::CreateThreadObject::Reply reply;
    // The device goes first because its reply supplies the tid that keys p.threads and the handle
    // that is returned.
    if (!rt::Call(p, proto::CreateThreadObject{}, reply) || reply.error != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    rt::ThreadState* state;
    {
        // The entry must exist before the thread starts, because the thread binds to it and later
        // erases it. The map owns the state; the raw pointer stays good until that erase, since
        // moving the unique_ptr does not move the object.
        std::lock_guard<std::mutex> guard(p.lock);
        auto owned = std::make_unique<rt::ThreadState>();
        owned->tid = reply.tid;
        owned->process = &p;
        state = owned.get();
        p.threads[reply.tid] = std::move(owned);
    }
    // The thread is detached, so nothing joins it. It holds the process context by reference, and
    // that context has to outlive it.
    std::thread([&p, state, start, parameter] {
        rt::BindThread(&p, state);
        DWORD code = start(parameter);
        // Copied out because the erase below destroys the state that holds it.
        uint32_t tid = state->tid;
        {
            std::lock_guard<std::mutex> guard(p.lock);
            p.threads.erase(tid);
        }
        // The state is gone by now, so the thread drops its binding to it. That is also why the
        // next call is given p directly instead of looking up the current context.
        rt::BindThread(nullptr, nullptr);
        // Sent last, so that when the device learns of the exit and its code, the thread is no
        // longer listed in p.threads.
        rt::SendAsync(p, proto::ThreadExit{tid, code});
    }).detach();
    if (threadId != nullptr) *threadId = reply.tid;
    return ToHandle(reply.handle);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    proto::GetExitCode request;
    request.handle = FromHandle(thread);
    proto::GetExitCode::Reply reply;
    // A null exitCode is tested first, so no request is sent for it; it reports the same error as
    // a bad handle.
    if (exitCode == nullptr || !rt::Call(request, reply) || reply.error != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = reply.exitCode;
    return TRUE;
}

HANDLE CreateMsgQueue(LPCWSTR name, MSGQUEUEOPTIONS* options)
{
    if (options == nullptr || options->dwSize < sizeof(MSGQUEUEOPTIONS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    proto::CreateMsgQueue request;
    if (name != nullptr) request.name = name;
    request.maxMessages = options->dwMaxMessages;
    request.maxMessageSize = options->cbMaxMessage;
    request.readAccess = options->bReadAccess != FALSE;
    proto::HandleReply reply;
    bool sent = rt::Call(request, reply);
    return HandleResult(reply, sent);
}

BOOL ReadMsgQueue(HANDLE queue, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, DWORD timeout, DWORD* flags)
{
    if (buffer == nullptr || bytesRead == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::ReadMsgQueue request;
    request.tid = rt::Self().tid;
    request.handle = FromHandle(queue);
    request.bufferSize = bufferSize;
    request.timeout = timeout;
    proto::ReadMsgQueue::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        // An error from the device, such as one for a timed-out read, is passed on; a call that
        // failed without one becomes ERROR_INVALID_HANDLE.
        SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // An empty message is a successful read of 0 bytes; the copy is skipped because data() of an
    // empty container may be null.
    if (!reply.data.empty()) std::memcpy(buffer, reply.data.data(), reply.data.size());
    *bytesRead = static_cast<DWORD>(reply.data.size());
    if (flags != nullptr) *flags = reply.flags;
    return TRUE;
}

BOOL WriteMsgQueue(HANDLE queue, LPVOID buffer, DWORD size, DWORD timeout, DWORD flags)
{
    // A null buffer is accepted with size 0 and sends an empty message.
    if (buffer == nullptr && size != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::WriteMsgQueue request;
    request.tid = rt::Self().tid;
    request.handle = FromHandle(queue);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    request.data.assign(bytes, bytes + size);
    request.timeout = timeout;
    request.flags = flags;
    proto::WriteMsgQueue::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseMsgQueue(HANDLE queue) { return CloseHandle(queue); }
