// The call log as the `calllog` command keeps it and as a program reads it
// through the database calls: the volume and database names, the sort on
// the start time, the record buffer the call grows, and the end.
#include "platform/database.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/tests/device_fixture.h"
#include "platform/testing.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills a phone's call log through the calllog command, then reads it back through the database
// calls. The fixture adds three calls out of time order, so a sorted read differs from the order
// of adding. ReadAll mounts the volume, opens the database with a descending sort and copies
// records until a read returns 0, leaving that read's error in lastError for the tests. When
// mounting or opening fails it returns an empty list and leaves lastError as it was.
struct ReadCall {
    CEOID oid = 0;
    FILETIME start{};
    // 0 is a real value, an incoming missed call, so -1 marks a record that brought no flags.
    LONG flags = -1;
    std::string number, name, label;
};

class CallLog : public testing::Test {
protected:
    CallLog()
    {
        d.Control({"clock", "set", "2026-01-05T12:00:00"});
        d.Control({"calllog", "add", "+15550001", "--name", "Anna", "--label", "Mobile", "--missed", "--at",
                   "2026-01-05T09:00:00"});
        d.Control({"calllog", "add", "+15550002", "--outgoing", "--at", "2026-01-05T11:00:00"});
        d.Control({"calllog", "add", "+15550003", "--answered", "--at", "2026-01-04T10:00:00"});
    }
    // Every record of clog.db as the lock screen reads it: newest first.
    std::vector<ReadCall> ReadAll(DWORD flags = CEDB_ALLOWREALLOC)
    {
        d.UseDriver();
        std::vector<ReadCall> calls;
        CEGUID volume{};
        if (!CeMountDBVolEx(&volume, u"pim.vol", nullptr, OPEN_EXISTING)) return calls;
        SORTORDERSPECEX sort{};
        sort.wVersion = SORTORDERSPECEX_VERSION;
        sort.wNumProps = 1;
        sort.rgPropID[0] = kCallLogStart;
        sort.rgdwFlags[0] = CEDB_SORT_DESCENDING;
        CEOID oid = 0;
        // CEDB_AUTOINCREMENT moves on one record after a read; without it the loop below would not
        // get past the first.
        HANDLE db = CeOpenDatabaseEx2(&volume, &oid, u"clog.db", &sort, CEDB_AUTOINCREMENT, nullptr);
        if (db == INVALID_HANDLE_VALUE) return calls;
        // Starts empty: with CEDB_ALLOWREALLOC the read allocates the buffer and grows it as
        // needed, and the caller frees it with LocalFree.
        BYTE* buffer = nullptr;
        DWORD bytes = 0;
        WORD count = 0;
        while (CEOID record = CeReadRecordPropsEx(db, flags, &count, nullptr, &buffer, &bytes, nullptr)) {
            ReadCall call;
            call.oid = record;
            // The buffer begins with count CEPROPVALs whose string pointers lead into the same
            // buffer, so strings are copied out before the next read reuses it.
            const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
            for (WORD i = 0; i < count; ++i) {
                const CEPROPVAL& v = values[i];
                if (v.propid == kCallLogStart) call.start = v.val.filetime;
                if (v.propid == kCallLogFlags) call.flags = v.val.lVal;
                if (v.propid == kCallLogNumber) call.number = Utf8FromWide(v.val.lpwstr);
                if (v.propid == kCallLogName) call.name = Utf8FromWide(v.val.lpwstr);
                if (v.propid == kCallLogLabel) call.label = Utf8FromWide(v.val.lpwstr);
            }
            calls.push_back(call);
        }
        // Taken before LocalFree and CloseHandle, which may set an error of their own.
        lastError = GetLastError();
        LocalFree(buffer);
        EXPECT_TRUE(CloseHandle(db));
        return calls;
    }
    fixture::Device d;
    DWORD lastError = 0;
};

TEST_F(CallLog, TheCommandAddsListsAndClears)
{
    // The list keeps the order of adding, so the call of 4 January comes last although it is the
    // oldest.
    EXPECT_EQ(d.Control({"calllog", "list"}),
              "1 incoming missed +15550001 \"Anna\" \"Mobile\" 0 s\n"
              "2 outgoing connected +15550002 \"\" \"\" 0 s\n"
              "3 incoming connected +15550003 \"\" \"\" 0 s\n");
    d.Control({"calllog", "clear"});
    EXPECT_EQ(d.Control({"calllog", "list"}), "");
}

TEST_F(CallLog, AMissedCallAddedIsCounted)
{
    d.UseDriver();
    DWORD missed = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", &missed), S_OK);
    EXPECT_EQ(missed, 1u);
}

TEST_F(CallLog, TheCommandRefusesWhatItCannotStore)
{
    d.UseDriver();
    std::string out;
    // In turn: no number, an unreadable time, an option without its value, an unknown option and
    // an unknown subcommand.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"calllog", "add"},
                                               {"calllog", "add", "1", "--at", "yesterday"},
                                               {"calllog", "add", "1", "--name"},
                                               {"calllog", "add", "1", "--loud"},
                                               {"calllog", "drop"}})
        EXPECT_FALSE(testing_platform::Control(args, out)) << args.back();
}

TEST_F(CallLog, AProgramReadsTheRecordsNewestFirstWithAllTheirProperties)
{
    const std::vector<ReadCall> calls = ReadAll();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(lastError, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(calls[0].number, "+15550002");
    // Across the three calls 2 goes with connected and 1 with outgoing: 3 is outgoing connected, 0
    // incoming missed, 2 incoming connected.
    EXPECT_EQ(calls[0].flags, 3);
    EXPECT_EQ(calls[1].number, "+15550001");
    EXPECT_EQ(calls[1].flags, 0);
    EXPECT_EQ(calls[1].name, "Anna");
    EXPECT_EQ(calls[1].label, "Mobile");
    EXPECT_EQ(calls[2].number, "+15550003");
    EXPECT_EQ(calls[2].flags, 2);
    // The start comes as UTC: two hours apart as written.
    auto units = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // FILETIME counts units of 100 ns, so 11:00 less 09:00 is 7200 s times 10000000, or
    // 72000000000.
    EXPECT_EQ(units(calls[0].start) - units(calls[1].start), 2ull * 3600 * 10000000);
}

TEST_F(CallLog, WithoutLeaveToGrowTheBufferTheReadFails)
{
    // Flags of 0 forbid growing the null buffer, so the first read fails and no record is
    // returned.
    EXPECT_TRUE(ReadAll(0).empty());
    EXPECT_EQ(lastError, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(CallLog, OnlyTheExistingVolumeAndItsCallLogOpen)
{
    d.UseDriver();
    CEGUID volume{};
    EXPECT_FALSE(CeMountDBVolEx(&volume, u"other.vol", nullptr, OPEN_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The volume name matches in capitals too; ReadAll mounts it as pim.vol.
    ASSERT_TRUE(CeMountDBVolEx(&volume, u"PIM.VOL", nullptr, OPEN_EXISTING));
    CEOID oid = 0;
    EXPECT_EQ(CeOpenDatabaseEx2(&volume, &oid, u"contacts.db", nullptr, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
