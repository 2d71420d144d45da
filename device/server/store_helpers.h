// What the device's stores in device.db share: a prepared statement that
// finalises itself, and local time as the commands take it, in
// milliseconds since 1601 (the stores keep local times the way the phone's
// own stores do).
#pragma once

#include "device/server/device.h"

#include <sqlite3.h>

#include <string>

namespace dev {

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void Text(int index, const std::string& text)
    {
        sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Int(int index, int64_t value) { sqlite3_bind_int64(s, index, static_cast<sqlite3_int64>(value)); }
    bool Done() { return sqlite3_step(s) == SQLITE_DONE; }
    bool Row() { return sqlite3_step(s) == SQLITE_ROW; }
    int64_t IntAt(int column) const { return sqlite3_column_int64(s, column); }
    bool NullAt(int column) const { return sqlite3_column_type(s, column) == SQLITE_NULL; }
    std::string TextAt(int column) const
    {
        const unsigned char* text = sqlite3_column_text(s, column);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
};

// "YYYY-MM-DDTHH:MM:SS" as local milliseconds; false for another form.
bool ParseLocalMs(const std::string& text, int64_t& localMs);
std::string LocalMsText(int64_t localMs);
int64_t LocalNowMs(Device& d);
// The device tick at which a local time comes (before now: now).
int64_t TickOfLocalMs(Device& d, int64_t localMs);
int64_t UtcMsOfLocal(Device& d, int64_t localMs);

}  // namespace dev
