// The shell's change notifications: the registration is the device's; each
// event it delivers becomes a record of this program, handed over in a
// posted WM_FILECHANGEINFO and freed by the receiver.
#include "platform/shell_notify.h"

#include "platform/error.h"
#include "platform/runtime.h"
#include "platform/window.h"

#include <cstdlib>
#include <cstring>

namespace {

// The record and its two paths in one block, so that one free releases all.
FILECHANGENOTIFY* NewRecord(const proto::DeliverFileChange& event)
{
    // Both sizes count the terminating null: a two-character path takes 3 WCHARs, 6 bytes. An
    // empty second item takes no room, and its dwItem2 stays 0 from calloc.
    const size_t first = (event.item1.size() + 1) * sizeof(WCHAR);
    const size_t second = event.item2.empty() ? 0 : (event.item2.size() + 1) * sizeof(WCHAR);
    void* block = std::calloc(1, sizeof(FILECHANGENOTIFY) + first + second);
    if (block == nullptr) return nullptr;
    auto* notify = static_cast<FILECHANGENOTIFY*>(block);
    // The text starts directly behind the struct, the first path and then the second, so the item
    // pointers are valid only as long as the block.
    auto* text = reinterpret_cast<WCHAR*>(notify + 1);
    std::memcpy(text, event.item1.c_str(), first);
    notify->dwRefCount = 1;
    FILECHANGEINFO& info = notify->fci;
    info.cbSize = sizeof info;
    info.wEventId = event.eventId;
    info.uFlags = SHCNF_PATH;
    info.dwItem1 = reinterpret_cast<DWORD_PTR>(text);
    if (second != 0) {
        WCHAR* renamed = text + event.item1.size() + 1;
        std::memcpy(renamed, event.item2.c_str(), second);
        info.dwItem2 = reinterpret_cast<DWORD_PTR>(renamed);
    }
    info.dwAttributes = event.attributes;
    // FILETIME takes the low half first: 0x0000000100000002 becomes low 2, high 1.
    info.ftModified = FILETIME{static_cast<DWORD>(event.modified), static_cast<DWORD>(event.modified >> 32)};
    info.nFileSize = event.size;
    return notify;
}

}  // namespace

BOOL SHChangeNotifyRegister(HWND window, SHCHANGENOTIFYENTRY* entry)
{
    // The entry and its folder are checked here because both are dereferenced to build the
    // request.
    if (window == nullptr || entry == nullptr || entry->pszWatchDir == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::ShellNotifyRegister request;
    request.hwnd = rt::FromHwnd(window);
    request.eventMask = entry->dwEventMask;
    request.folder = entry->pszWatchDir;
    request.recursive = entry->fRecursive ? 1 : 0;
    proto::ShellNotifyRegister::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        // The device's own error is passed on; a failure that left none in the reply becomes
        // ERROR_INVALID_PARAMETER.
        SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL SHChangeNotifyDeregister(HWND window)
{
    proto::ShellNotifyDeregister request;
    request.hwnd = rt::FromHwnd(window);
    proto::ShellNotifyDeregister::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

// Matches the calloc in NewRecord. The paths behind dwItem1 and dwItem2 go with the record, so a
// receiver that wants to keep them must copy them first.
void SHChangeNotifyFree(FILECHANGENOTIFY* notify) { std::free(notify); }

namespace rt {

// Turns one delivered event into a posted message. The caller must hold p.lock: the queue is among
// the things a waiter checks, and it may change only under that lock.
void FileLocked(ProcessContext& p, const proto::DeliverFileChange& event)
{
    ThreadState* t = FindThreadState(p, event.tid);
    // The thread is looked up before the record is made, so an event for a thread that is gone is
    // dropped with nothing to free.
    if (t == nullptr) return;
    FILECHANGENOTIFY* record = NewRecord(event);
    if (record == nullptr) return;
    MSG msg{};
    msg.hwnd = ToHwnd(event.hwnd);
    msg.message = kFileChangeInfoMessage;
    // From here the message carries the only pointer to the record, and whoever takes the message
    // has to free it.
    msg.lParam = reinterpret_cast<LPARAM>(record);
    msg.time = static_cast<DWORD>(Tick(p));
    // Queue first, then notify, both under the lock, so that the woken thread finds the message
    // when it checks its condition again.
    t->posted.push_back(msg);
    NotifyLocked(*t);
}

}  // namespace rt
