// The phone's line as a program sees it: the events each call gives in a
// network's order, the caller ID when it arrives, placing, answering and
// dropping calls, records that ask for more room, the values the phone
// publishes and its call log; the SIM's phonebook with its notifications.
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/sim.h"
#include "platform/telephony.h"
#include "platform/tests/device_fixture.h"
#include "platform/text.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// Guards both events and simCodes, which the platform's callbacks fill while the tests read them.
std::mutex eventsLock;
// Global because the callback is a plain function with no fixture to write to. It outlives each
// test, so the Line fixture empties it before it registers the callback.
std::vector<std::string> events;

std::string StateName(DWORD state)
{
    switch (state) {
    case LINECALLSTATE_OFFERING: return "offering";
    case LINECALLSTATE_DIALING: return "dialing";
    case LINECALLSTATE_BUSY: return "busy";
    case LINECALLSTATE_CONNECTED: return "connected";
    case LINECALLSTATE_ONHOLD: return "held";
    case LINECALLSTATE_DISCONNECTED: return "disconnected";
    default: return std::to_string(state);
    }
}

// Turns each line message into one short text, so a test can compare a whole sequence at once. For
// call messages the first argument is the call's handle, hence "call 1". For a reply p2 is the
// result, 0 meaning success. An unexpected message is recorded too, so it makes the comparison
// fail instead of passing unseen.
void Recorded(DWORD device, DWORD message, DWORD_PTR, DWORD_PTR p1, DWORD_PTR p2, DWORD_PTR)
{
    std::string text;
    if (message == LINE_CALLSTATE) text = "call " + std::to_string(device) + " " + StateName(static_cast<DWORD>(p1));
    else if (message == LINE_CALLINFO)
        text = "call " + std::to_string(device) + " info 0x" +
               std::to_string(p1 == LINECALLINFOSTATE_CALLERID ? 8000 : p1);
    else if (message == LINE_REPLY) text = std::string("reply ") + (p2 == 0 ? "ok" : "failed");
    else text = "message " + std::to_string(message);
    // Taken only once the text is ready, so the lock is held just for the append.
    std::lock_guard<std::mutex> guard(eventsLock);
    events.push_back(text);
}

std::vector<std::string> TakeEvents()
{
    std::lock_guard<std::mutex> guard(eventsLock);
    // Reading and emptying happen under one lock, so an event arriving meanwhile is either in this
    // list or in the next, never lost. Each call therefore returns only what came since the last
    // one.
    return std::exchange(events, {});
}

// A program with a line application and the line open, as the service has it.
class Line : public testing::Test {
protected:
    // The device is declared before the program reference and so is built first, as Start needs
    // it.
    explicit Line(fixture::DeviceSetup setup = {}) : d(setup), app(d.Start("app"))
    {
        // Drops what an earlier test left in the global list.
        TakeEvents();
        app.Run([this] {
            // Asks for events through a hidden window and the callback, so they arrive only as the
            // program's messages are handled. That is why the tests call Idle before they take the
            // events.
            LINEINITIALIZEEXPARAMS params{sizeof params, 0, 0, LINEINITIALIZEEXOPTION_USEHIDDENWINDOW};
            DWORD version = 0;
            initialized = lineInitializeEx(&lineApp, nullptr, Recorded, u"app", &devices, &version, &params);
            // Without a line device nothing is opened and opened keeps its -1; initialising alone
            // can still succeed, as the profile without a phone line shows.
            if (initialized == 0 && devices > 0)
                opened = lineOpen(lineApp, 0, &line, 0x20000, 0, 0, LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER,
                                  LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM, nullptr);
        });
    }
    ~Line() override
    {
        app.Run([this] {
            // Runs while the device and its program still exist, since members are destroyed after
            // this body. A handle of 0 means that initialising gave nothing to shut down.
            if (lineApp != 0) lineShutdown(lineApp);
        });
    }
    std::string Call(const std::vector<std::string>& args)
    {
        std::vector<std::string> command{"call"};
        command.insert(command.end(), args.begin(), args.end());
        return d.Control(command);
    }
    std::string Phone(const char* value)
    {
        // Reads through the platform's own control entry point, so the driver has to be chosen
        // first. The text includes the type and a line end, as in "REG_DWORD 65536\n".
        d.UseDriver();
        std::string out;
        testing_platform::Control({"reg", "get", "HKLM\\System\\State\\Phone", value}, out);
        return out;
    }
    // The caller ID of a call as the program reads it, with a record just big
    // enough for the fixed part first.
    std::string CallerId(HCALL call)
    {
        // Stays empty when the call cannot be read as well as when the caller ID is not known yet.
        // The returns below leave only the lambda, not this method.
        std::string id;
        app.Run([&] {
            LINECALLINFO small{};
            small.dwTotalSize = sizeof small;
            if (lineGetCallInfo(call, &small) != 0) return;
            // The record is of variable length: the first call succeeds with just the fixed part
            // and reports the full size, and the second one fills a buffer of that size.
            std::vector<BYTE> buffer(small.dwNeededSize);
            auto* info = reinterpret_cast<LINECALLINFO*>(buffer.data());
            info->dwTotalSize = static_cast<DWORD>(buffer.size());
            if (lineGetCallInfo(call, info) != 0 || info->dwCallerIDSize == 0) return;
            // The offset counts from the start of the record, not from the end of its fixed part.
            id = Utf8FromWide(reinterpret_cast<const WCHAR*>(buffer.data() + info->dwCallerIDOffset));
        });
        return id;
    }

    fixture::Device d;
    fixture::Program& app;
    HLINEAPP lineApp = 0;
    HLINE line = 0;
    DWORD devices = 0;
    LONG initialized = -1, opened = -1;
};

TEST_F(Line, HasOneLineWithVoiceAndData)
{
    ASSERT_EQ(initialized, 0);
    EXPECT_EQ(devices, 1u);
    EXPECT_EQ(opened, 0);
    app.Run([this] {
        LINEDEVCAPS small{};
        small.dwTotalSize = sizeof small;
        ASSERT_EQ(lineGetDevCaps(lineApp, 0, 0x20000, 0, &small), 0);
        EXPECT_GT(small.dwNeededSize, small.dwTotalSize) << "the name needs more room";
        EXPECT_EQ(small.dwMediaModes, static_cast<DWORD>(LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM));
        // Device numbers start at 0, so with one line the number 1 is already out of range.
        EXPECT_EQ(lineGetDevCaps(lineApp, 1, 0x20000, 0, &small), LINEERR_BADDEVICEID);
    });
}

// A call as the other side and the phone's user drive it, and the events
// the program's callback got for it, in order.
struct CallCase {
    const char* name;
    std::vector<std::vector<std::string>> steps;  // control commands; {"advance", MS} moves the clock
    // The complete list in order; one event too many fails the case as surely as one missing.
    std::vector<std::string> events;
};

class CallRoads : public Line, public testing::WithParamInterface<CallCase> {};

// Events are compared only at the end, after Idle has let the pending ones arrive, so a case
// checks their order but not the step at which each one came.
TEST_P(CallRoads, GiveTheEventsInTheNetworksOrder)
{
    for (const auto& step : GetParam().steps) {
        if (step[0] == "advance") d.Advance(std::stoi(step[1]));
        else d.Control(step);
    }
    d.Idle();
    EXPECT_EQ(TakeEvents(), GetParam().events);
}

// By default the caller ID follows the offering within 500 ms, here given as 400 + 100. A withheld
// number still gives the information event. Answering a second call puts the first on hold before
// the second connects, and a busy call ends by itself without an end command. A data call is
// connected from its first event on.
const CallCase kCallCases[] = {
    {"CallerIdLate",
     {{"call", "incoming", "+15551234"}, {"advance", "400"}, {"advance", "100"}},
     {"call 1 offering", "call 1 info 0x8000"}},
    {"CallerIdEarly",
     {{"call", "incoming", "+15551234", "--id-after", "0"}},
     {"call 1 offering", "call 1 info 0x8000"}},
    {"CallerIdNever",
     {{"call", "incoming", "+15551234", "--id-after", "never"}, {"advance", "5000"}},
     {"call 1 offering"}},
    {"AnsweredAndHungUp",
     {{"call", "incoming", "+15551234", "--id-after", "0"}, {"call", "answer"}, {"call", "end"}},
     {"call 1 offering", "call 1 info 0x8000", "call 1 connected", "call 1 disconnected"}},
    {"Rejected",
     {{"call", "incoming", "withheld", "--id-after", "0"}, {"call", "end", "1"}},
     {"call 1 offering", "call 1 info 0x8000", "call 1 disconnected"}},
    {"WaitingCallHoldsTheFirst",
     {{"call", "incoming", "1", "--id-after", "never"},
      {"call", "answer"},
      {"call", "incoming", "2", "--id-after", "never"},
      {"call", "answer"}},
     {"call 1 offering", "call 1 connected", "call 2 offering", "call 1 held", "call 2 connected"}},
    {"PhoneDialsBusy",
     {{"call", "outgoing", "5550000"}, {"call", "busy"}},
     {"call 1 dialing", "call 1 busy", "call 1 disconnected"}},
    {"PhoneDialsAndConnects",
     {{"call", "outgoing", "5550000"}, {"call", "connect"}, {"call", "end"}},
     {"call 1 dialing", "call 1 connected", "call 1 disconnected"}},
    {"DataCall", {{"call", "data", "5550001"}, {"call", "end"}}, {"call 1 connected", "call 1 disconnected"}},
};
INSTANTIATE_TEST_SUITE_P(Line, CallRoads, testing::ValuesIn(kCallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Line, CallerIdComesWithTheInformationEvent)
{
    d.Control({"call", "incoming", "+15551234"});
    // The first call has handle 1, the number its events carry.
    EXPECT_EQ(CallerId(1), "") << "not yet known";
    d.Advance(500);
    EXPECT_EQ(CallerId(1), "+15551234");
}

TEST_F(Line, AProgramPlacesAndDropsItsCall)
{
    LONG request = 0;
    // Declared outside the lambda because the request is completed later; the handle may be used
    // only once the successful reply is in.
    HCALL call = 0;
    app.Run([&] { request = lineMakeCall(line, &call, u"112", 0, nullptr); });
    // A positive result is the number of an asynchronous request, not a success. The outcome comes
    // as a reply event, and here it must come before the call's first state.
    EXPECT_GT(request, 0);
    d.Idle();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"reply ok", "call 1 dialing"}));
    EXPECT_NE(Call({"status"}).find("outgoing voice dialing 112"), std::string::npos);
    app.Run([&] { EXPECT_GT(lineDrop(call, nullptr, 0), 0); });
    d.Idle();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"reply ok", "call 1 disconnected"}));
    // Dropping ends the call but leaves the handle with the program, which gives it back only
    // after the disconnected event.
    app.Run([&] { EXPECT_EQ(lineDeallocateCall(call), 0); });
}

TEST_F(Line, WithTheRadioOffCallsAreRefused)
{
    d.Control({"state", "radio", "off"});
    LONG request = 0;
    HCALL call = 0;
    app.Run([&] { request = lineMakeCall(line, &call, u"112", 0, nullptr); });
    EXPECT_GT(request, 0) << "the request is taken; its answer fails";
    d.Idle();
    // The failed reply stands alone: no call state follows, because no call came into being.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"reply failed"}));
    d.UseDriver();
    std::string out;
    // The platform's own Control is used where a refusal is expected, since it returns whether the
    // command was taken.
    EXPECT_FALSE(testing_platform::Control({"call", "incoming", "5551234"}, out));
}

TEST_F(Line, AnIncomingCallIsPublishedUntilItEnds)
{
    d.Control({"contact", "add", "Office", "+15551234", "--label", "Work"});
    d.Control({"call", "incoming", "+15551234"});
    EXPECT_EQ(Phone("Status"), "REG_DWORD 65536\n");
    // The contact already matches the number, but the name may show only when the caller ID
    // arrives. Until then the value exists and is empty.
    EXPECT_EQ(Phone("Incoming Caller Name"), "REG_SZ \n") << "before the caller ID";
    d.Advance(500);
    EXPECT_EQ(Phone("Incoming Caller Number"), "REG_SZ +15551234\n");
    EXPECT_EQ(Phone("Incoming Caller Name"), "REG_SZ Office\n");
    EXPECT_EQ(Phone("Incoming Caller PropName"), "REG_SZ Work\n");
    d.UseDriver();
    std::string refused;
    EXPECT_FALSE(testing_platform::Control({"state", "call", "idle"}, refused)) << "the phone writes Status now";
    d.Control({"call", "answer"});
    EXPECT_EQ(Phone("Status"), "REG_DWORD 536870912\n");
    EXPECT_EQ(Phone("Active Call Count"), "REG_DWORD 1\n");
    d.Control({"call", "incoming", "5550000", "--id-after", "0"});
    d.Control({"call", "answer"});
    // The value for talking, 536870912, plus 16384 for the call on hold.
    EXPECT_EQ(Phone("Status"), "REG_DWORD 536887296\n") << "talking and one on hold";
    // Two calls are up, one talking and one held, and each command ends one of them.
    d.Control({"call", "end"});
    d.Control({"call", "end"});
    EXPECT_EQ(Phone("Status"), "REG_DWORD 0\n");
    EXPECT_EQ(Phone("Active Call Count"), "REG_DWORD 0\n");
}

TEST_F(Line, EveryEndedCallIsLoggedAndAMissedOneCounted)
{
    d.Control({"call", "incoming", "+15551234", "--name", "Anna", "--id-after", "0"});
    d.Control({"call", "answer"});
    // Three seconds pass between answering and hanging up, which gives the 3 s in the log. The
    // second call is ended without an answer, so it is logged as missed with 0 s and is the one
    // counted below.
    d.Advance(3000);
    d.Control({"call", "end"});
    d.Control({"call", "incoming", "withheld"});
    d.Control({"call", "end"});
    EXPECT_EQ(d.Control({"calllog", "list"}),
              "1 incoming connected +15551234 \"Anna\" \"\" 3 s\n2 incoming missed withheld \"\" \"\" 0 s\n");
    d.UseDriver();
    DWORD missed = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", &missed), S_OK);
    EXPECT_EQ(missed, 1u);
}

TEST_F(Line, OutsideNumbersAreRefusedByTheCommand)
{
    d.UseDriver();
    std::string out;
    for (const char* number :
         {"'; DROP TABLE call_log; --", "", "1234567890123456789012345678901234567890123456789012345678901234567"})
        EXPECT_FALSE(testing_platform::Control({"call", "incoming", number}, out)) << number;
    // No refused number may leave a call behind, not even one that ended at once.
    EXPECT_EQ(d.Control({"call", "status"}), "no calls\n");
}

class NoPhoneLine : public Line {
protected:
    // Initialising still succeeds on this profile but finds no devices, so the base fixture never
    // opens a line.
    NoPhoneLine() : Line(fixture::OnProfile("vga,no-phone-line")) {}
};

TEST_F(NoPhoneLine, HasNoLineDeviceAndTakesNoCall)
{
    EXPECT_EQ(initialized, 0);
    EXPECT_EQ(devices, 0u);
    d.UseDriver();
    std::string out;
    EXPECT_FALSE(testing_platform::Control({"call", "incoming", "5551234"}, out));
}

// ---- the SIM ---------------------------------------------------------------------

std::vector<DWORD> simCodes;
// Keeps only the code, under the same lock as the line events. Nothing empties this list, so a
// further SIM test would first have to clear it.
void SimRecorded(DWORD code, const void*, DWORD, DWORD)
{
    std::lock_guard<std::mutex> guard(eventsLock);
    simCodes.push_back(code);
}

TEST(Sim, ReadsItsPhonebookFromOneAndTellsOfChanges)
{
    fixture::Device d;
    fixture::Program& app = d.Start("app");
    d.Control({"sim", "add", "Anna", "5551234"});
    d.Control({"sim", "add", "Ben", "+445550000"});
    HSIM sim = 0;
    // Registered after the first two entries are stored, so only the later add and delete may show
    // up in simCodes.
    app.Run([&] { ASSERT_EQ(SimInitialize(SIM_INIT_SIMCARDNOTIFICATIONS, SimRecorded, 0, &sim), S_OK); });
    app.Run([&] {
        DWORD used = 0, total = 0;
        ASSERT_EQ(SimGetPhonebookStatus(sim, SIM_PBSTORAGE_SIM, &used, &total), S_OK);
        EXPECT_EQ(used, 2u);
        EXPECT_EQ(total, 500u);
        SIMPHONEBOOKENTRY entry{};
        // The record's size has to be filled in before the call, which uses it to know the layout
        // it was given.
        entry.cbSize = sizeof entry;
        ASSERT_EQ(SimReadPhonebookEntry(sim, SIM_PBSTORAGE_SIM, 1, &entry), S_OK);
        EXPECT_EQ(Utf8FromWide(entry.lpszText), "Anna");
        EXPECT_EQ(Utf8FromWide(entry.lpszAddress), "5551234");
        // Valid indexes run from 1 to the number of entries in use. 3 is refused with two entries
        // stored although the card has room for 500, and 0 is refused as well.
        EXPECT_EQ(SimReadPhonebookEntry(sim, SIM_PBSTORAGE_SIM, 3, &entry), SIM_E_INVALIDINDEX);
        EXPECT_EQ(SimReadPhonebookEntry(sim, SIM_PBSTORAGE_SIM, 0, &entry), SIM_E_INVALIDINDEX);
    });
    d.Control({"sim", "add", "Cleo", "5559999"});
    d.Control({"sim", "delete", "1"});
    d.Idle();
    {
        // Held only for the comparison; a callback arriving during the later calls must be able to
        // take it.
        std::lock_guard<std::mutex> guard(eventsLock);
        EXPECT_EQ(simCodes, (std::vector<DWORD>{SIM_NOTIFY_PBE_STORED, SIM_NOTIFY_PBE_DELETED}));
    }
    // Deleting entry 1 moves the others up: Ben goes from 2 to 1 and Cleo from 3 to 2. An index is
    // therefore good only until the next deletion.
    EXPECT_EQ(d.Control({"sim", "list"}), "1 \"Ben\" +445550000\n2 \"Cleo\" 5559999\n");
    app.Run([&] { EXPECT_EQ(SimDeinitialize(sim), S_OK); });
}

}  // namespace
