// The phone's call log in device.db: a record per ended voice call (start as
// a UTC FILETIME, flags bit 0 outgoing and bit 1 connected, so a missed call
// has neither; number, name, label, seconds talked), written by the phone
// line and by `calllog add`, read by the programs as the database "clog.db"
// of the volume "pim.vol" (device/server/database.cpp).
#pragma once

#include "device/server/device.h"

#include <string>
#include <vector>

namespace dev {

inline constexpr uint32_t kCallOutgoing = 1;
inline constexpr uint32_t kCallConnected = 2;

struct CallLogRecord {
    uint32_t id = 0;
    int64_t start = 0;  // FILETIME units, UTC
    uint32_t flags = 0;
    std::u16string number, name, label;
    int64_t seconds = 0;
};

bool AddCallLogRecord(Device& d, const CallLogRecord& record);
// Every record, by start time (newest first when descending), else in the
// order written; false when the log cannot be read.
enum class CallLogOrder { Written, StartAscending, StartDescending };
bool ReadCallLog(Device& d, CallLogOrder order, std::vector<CallLogRecord>& records);

// calllog list | add NUMBER [--name N] [--label L] [--missed|--answered|--outgoing] [--at TIME] | clear
ControlAnswer CallLogCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
