// Share modes across programs: each program asks the device before it opens
// a host file, so that a file opened without sharing cannot be opened again
// by anyone until it is closed.
#include "device/server/requests.h"
#include "platform/error.h"
#include "platform/file.h"

namespace dev {

namespace {

// Whether a new open (access, share) fits with an existing one.
bool Compatible(uint32_t access, uint32_t share, const Device::FileOpenRecord& other)
{
    bool wantsRead = access & GENERIC_READ, wantsWrite = access & GENERIC_WRITE;
    bool otherReads = other.access & GENERIC_READ, otherWrites = other.access & GENERIC_WRITE;
    if (wantsRead && !(other.share & FILE_SHARE_READ)) return false;
    if (wantsWrite && !(other.share & FILE_SHARE_WRITE)) return false;
    if (otherReads && !(share & FILE_SHARE_READ)) return false;
    if (otherWrites && !(share & FILE_SHARE_WRITE)) return false;
    return true;
}

}  // namespace

proto::FileOpen::Reply Handle(Device& d, Process& p, const proto::FileOpen& m)
{
    proto::FileOpen::Reply reply;
    auto& opens = d.openFiles[m.hostPath];
    for (const auto& other : opens) {
        if (!Compatible(m.access, m.share, other)) {
            reply.error = ERROR_SHARING_VIOLATION;
            break;
        }
    }
    if (reply.error == 0) {
        reply.token = d.nextFileToken++;
        opens.push_back(Device::FileOpenRecord{reply.token, p.pid, m.access, m.share});
    } else if (opens.empty()) {
        d.openFiles.erase(m.hostPath);
    }
    return reply;
}

proto::FileClose::Reply Handle(Device& d, Process& p, const proto::FileClose& m)
{
    for (auto it = d.openFiles.begin(); it != d.openFiles.end(); ++it) {
        auto& opens = it->second;
        auto before = opens.size();
        std::erase_if(opens, [&](const auto& r) { return r.token == m.token && r.pid == p.pid; });
        if (opens.size() != before) {
            if (opens.empty()) d.openFiles.erase(it);
            break;
        }
    }
    return {};
}

void CloseFilesOf(Device& d, uint32_t pid)
{
    for (auto it = d.openFiles.begin(); it != d.openFiles.end();) {
        std::erase_if(it->second, [&](const auto& r) { return r.pid == pid; });
        it = it->second.empty() ? d.openFiles.erase(it) : std::next(it);
    }
}

}  // namespace dev
