// The property databases the programs open: the volume "pim.vol" and its
// call log "clog.db", read from device.db (call_log.h).
#include "device/server/call_log.h"
#include "device/server/requests.h"

#include "platform/database.h"
#include "platform/error.h"
#include "platform/text.h"

namespace dev {

namespace {

// Answers a mount request with a fixed volume id, and an open request with the whole call log
// turned into property records. No mount is recorded: the open just compares the id and the
// database name, the name without regard to case. The records are a snapshot, so a later change to
// the log shows in the next open.
constexpr uint32_t kPimVolume = 1;

proto::DbRecord RecordOf(const CallLogRecord& call)
{
    proto::DbRecord record;
    record.oid = call.id;
    // A property has a number slot and a text slot; the one it does not use stays 0 or empty.
    record.properties = {
        {kCallLogStart, static_cast<uint64_t>(call.start), {}},
        {kCallLogFlags, call.flags, {}},
        {kCallLogNumber, 0, call.number},
        {kCallLogName, 0, call.name},
        {kCallLogLabel, 0, call.label},
    };
    return record;
}

}  // namespace

proto::DbMountVolume::Reply Handle(Device&, Process&, const proto::DbMountVolume& m)
{
    proto::DbMountVolume::Reply reply;
    if (_wcsicmp(m.name.c_str(), kCallLogVolume) == 0) reply.volume = kPimVolume;
    else reply.error = ERROR_FILE_NOT_FOUND;
    return reply;
}

proto::DbOpen::Reply Handle(Device& d, Process&, const proto::DbOpen& m)
{
    proto::DbOpen::Reply reply;
    if (m.volume != kPimVolume || _wcsicmp(m.name.c_str(), kCallLogDatabase) != 0) {
        reply.error = ERROR_FILE_NOT_FOUND;
        return reply;
    }
    CallLogOrder order = CallLogOrder::Written;
    // A sort by another property falls back to the written order, and m.descending then has no
    // effect.
    if (m.sortProperty == kCallLogStart)
        order = m.descending ? CallLogOrder::StartDescending : CallLogOrder::StartAscending;
    std::vector<CallLogRecord> calls;
    if (!ReadCallLog(d, order, calls)) {
        reply.error = ERROR_BADDB;
        return reply;
    }
    reply.records.reserve(calls.size());
    for (const CallLogRecord& call : calls) reply.records.push_back(RecordOf(call));
    return reply;
}

}  // namespace dev
