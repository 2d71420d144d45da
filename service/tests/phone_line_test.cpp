// The phone line as sequence tables: the calls the device's other side and
// the phone's user make (caller ID early, late, never, withheld; answered,
// rejected, hung up; a waiting call; dialling; a data call; the dialer's
// emergency call) give the caller kelvo reads, the call messages kelvo
// receives, kelvo's window style and the service's lock state. The phone
// program stand-in plays the phone's own dialogs; kelvo and the home screen
// are recording windows.
#include "foundation/messages.h"
#include "platform/text.h"
#include "platform/window.h"
#include "service/caller_lookup.h"
#include "service/incoming_dialog.h"
#include "service/phone_line.h"
#include "service/tests/service_fixture.h"

#include <sstream>

using namespace service_test;

namespace {

using namespace suite;

// Plays scripted calls against the service and checks what kelvo, the registry and the service
// state look like afterwards. PhoneWithCalls prepares a phone with known callers, Drive carries
// out the script on the device clock, and KelvoCalls turns the recorded messages into text that a
// Road row can list. The locked-phone and data-call tests reuse that class for checks on windows
// and the line handle. The title tests need no full phone: they run one service function on a
// service thread over a fresh global service state, which is read after the thread is joined. The
// last tables call pure functions directly.
constexpr const char* kSuite = kSuiteKeyPath;

std::vector<std::string> Option(const char* name, const char* byte) { return Set(kSuite, name, "binary", byte); }

// Adds the program that owns the phone's dialogs to the shell set-up; the window lists checked
// further down show the incoming dialog under cprog.exe.
fixture::DeviceSetup WithPhone()
{
    fixture::DeviceSetup setup = WithShell();
    setup.programs.push_back("cprog.exe");
    return setup;
}

// The call messages kelvo got, in order, as "name wParam lParam"; the
// service's window and the phone's dialog are named.
std::string CallMessageName(UINT message)
{
    // A message without a name here gives an empty string, and KelvoCalls then leaves it out.
    // Adding a case therefore makes that message appear in the lists of all roads in which kelvo
    // gets it.
    switch (message) {
    case WM_RunCaller: return "RunCaller";
    case WM_EndCaller: return "EndCaller";
    case WM_Dialing: return "Dialing";
    case WM_TalkingChanged: return "TalkingChanged";
    case WM_CallDisconnected: return "CallDisconnected";
    case WM_CallBusy: return "CallBusy";
    case WM_UpdateLastCall: return "UpdateLastCall";
    case WM_Relock: return "Relock";
    case WM_CHANGE_INCOMINGNAME: return "IncomingName";
    case WM_CHANGE_INCOMINGPROPNAME: return "IncomingPropName";
    default: return "";
    }
}

struct Step {
    std::vector<std::string> command;  // a control command; {"advance", MS}; {"key", HEX} as kelvo's WM_PhoneKey
};

// One scripted call with its expected end state. The checks run once after the last step and the
// closing wait, not between steps.
struct Road {
    const char* name;
    Commands options;
    bool locked;
    // The first word selects the action. The formats differ: "advance" takes decimal milliseconds,
    // "key" a hex code, "post" a hex message and a decimal wParam; anything else goes to the
    // device as a control command.
    std::vector<std::vector<std::string>> steps;
    // Compared as a whole, so an extra, absent or reordered call message fails the row.
    std::vector<std::string> kelvoGets;
    // An empty string is not the same as nullptr: it demands that the value exists and is empty,
    // as in WithheldIsUnknown.
    const char* incomingName;  // nullptr: never written
    const char* incomingNumber;
    bool kelvoTopmost;
    bool lockedAfter;
};

// The service with CallerID on the phone with the shell and the phone
// program, a contact and a SIM entry; unlocked or locked.
class PhoneWithCalls {
public:
    // Stores the options before the service starts with them, then adds the callers. WM_Unlocked
    // is posted in both cases so that each road begins from the same state, and the lock follows
    // where it is wanted. The closing KelvoMessages call discards what this set-up sent to kelvo,
    // which would otherwise show up in the road's messages.
    PhoneWithCalls(const Commands& options, bool locked) : phone(Stored(options), WithPhone())
    {
        phone.device().Control({"contact", "add", "Office", "+15551234", "--label", "Work"});
        // Stored without a country prefix, while the SIM road rings from +15550077, so the name is
        // found only if the lookup accepts the longer form.
        phone.device().Control({"sim", "add", "Sim Anna", "5550077"});
        phone.Post(WM_Unlocked, 0);
        if (locked) phone.Lock();
        phone.KelvoMessages();
    }
    // Puts CallerID first and the row's own options after it. Being static, it can run in the
    // initialiser list before the phone member exists.
    static Commands Stored(const Commands& options)
    {
        Commands stored = {Option("CallerID", "01")};
        for (const auto& c : options) stored.push_back(c);
        return stored;
    }
    // Carries out the steps in order and then lets two more seconds pass. Each call adds that
    // wait, so a test that calls it twice must count it twice: an advance of 2900 ms really ends
    // at 4900 ms.
    void Drive(const std::vector<std::vector<std::string>>& steps)
    {
        fixture::Device& d = phone.device();
        for (const auto& step : steps) {
            if (step[0] == "advance") {
                d.Advance(std::stoi(step[1]));
            } else if (step[0] == "key") {
                // Codes are read as hex, so "70" is sent as 0x70, or 112.
                phone.Post(WM_PhoneKey, std::stoul(step[1], nullptr, 16));
            } else if (step[0] == "post") {
                phone.Post(std::stoul(step[1], nullptr, 16), std::stoul(step[2]));
            } else {
                d.Control(step);
            }
        }
        // Gives delayed work time to finish before the caller looks at the result.
        d.Advance(2000);
    }
    // Builds one "name wParam lParam" line for each named message kelvo got. Window handles differ
    // from run to run, so the two known ones are replaced by "service" and "dialog"; other values
    // stay decimal numbers. The recorded lParam is already text and is appended unchanged.
    std::vector<std::string> KelvoCalls()
    {
        std::vector<std::string> out;
        fixture::Device& d = phone.device();
        d.UseDriver();
        // Looked up after the steps have run, so a message that carried the dialog's handle is
        // named only if the window still exists and has this title by then.
        HWND dialog = FindWindow(u"Dialog", u"Phone");
        for (const fixture::Seen& s : SuiteMessages(d.Take())) {
            if (s.window != "kelvo" || CallMessageName(s.message).empty()) continue;
            std::string wParam = std::to_string(s.wParam);
            if (s.wParam == reinterpret_cast<WPARAM>(service.serviceWindow)) wParam = "service";
            else if (dialog != nullptr && s.wParam == reinterpret_cast<WPARAM>(dialog)) wParam = "dialog";
            out.push_back(CallMessageName(s.message) + " " + wParam + " " + s.lParam);
        }
        return out;
    }
    bool KelvoShown()
    {
        // Lets the device settle first, so that a show or hide still under way is counted.
        phone.device().Idle();
        phone.device().UseDriver();
        return IsWindowVisible(phone.kelvo()) != 0;
    }
    LockablePhone phone;
};

class CallRoad : public PhoneWithCalls, public testing::TestWithParam<Road> {
protected:
    // GetParam is static and is set before the fixture is built, so it can be used here although
    // PhoneWithCalls is constructed ahead of the test base.
    CallRoad() : PhoneWithCalls(GetParam().options, GetParam().locked) {}
};

TEST_P(CallRoad, GivesKelvoItsMessagesAndTheCaller)
{
    fixture::Device& d = phone.device();
    Drive(GetParam().steps);
    EXPECT_EQ(KelvoCalls(), GetParam().kelvoGets);
    // Turns the expected value into the form RegGet returns: nullptr becomes "absent", an empty
    // string becomes "REG_SZ " with nothing after it, and "Office" becomes "REG_SZ Office".
    auto written = [](const char* text) {
        return text == nullptr ? std::string("absent") : "REG_SZ " + std::string(text);
    };
    EXPECT_EQ(RegGet(d, kSuite, "IncomingName"), written(GetParam().incomingName));
    EXPECT_EQ(RegGet(d, kSuite, "IncomingNumber"), written(GetParam().incomingNumber));
    // Window calls made on the test's own thread need the device's driver selected first.
    d.UseDriver();
    EXPECT_EQ((GetWindowLong(phone.kelvo(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, GetParam().kelvoTopmost);
    EXPECT_EQ(service.lockScreenUp != 0, GetParam().lockedAfter);
}

// In these rows the last number of RunCaller is 1 for a call ringing on a locked phone, 2 on an
// unlocked one, 3 for a waiting call and 4 for dialling. A contact's name brings IncomingPropName,
// a SIM name does not. With the ID at once, the name comes before RunCaller; otherwise after it.
// Key 70 answers, 71 rejects, and 73 ends the current call and takes the waiting one. EndCaller
// carries 1 after a rejection while locked and 0 in the other rows. The emergency roads dial the
// stored DialNumber through the two posted messages.
const Road kRoads[] = {
    {"CallerIdLateWhileLocked",
     {},
     true,
     {{"call", "incoming", "+15551234"}, {"advance", "1000"}},
     {"RunCaller service 1", "IncomingPropName 0 0"},
     "Office",
     "+15551234",
     true,
     true},
    {"CallerIdEarlyComesBeforeTheDialog",
     {},
     false,
     {{"call", "incoming", "+15551234", "--id-after", "0"}, {"advance", "1000"}},
     {"IncomingPropName 0 0", "RunCaller service 2"},
     "Office",
     "+15551234",
     true,
     false},
    {"CallerIdNeverIsUnknownAfterItsDelay",
     {},
     true,
     {{"call", "incoming", "+15551234", "--id-after", "never"}, {"advance", "2900"}},
     {"RunCaller service 1"},
     "",
     "unknown",
     true,
     true},
    {"WithheldIsUnknown",
     {},
     true,
     {{"call", "incoming", "withheld"}, {"advance", "1000"}},
     {"RunCaller service 1"},
     "",
     "unknown",
     true,
     true},
    {"SimEntryNamesTheCaller",
     {},
     true,
     {{"call", "incoming", "+15550077"}, {"advance", "1000"}},
     {"RunCaller service 1"},
     "Sim Anna",
     "+15550077",
     true,
     true},
    {"AnsweredAndEndedWhileLocked",
     {},
     true,
     {{"call", "incoming", "+15551234"},
      {"advance", "1000"},
      {"key", "70"},
      {"advance", "1000"},
      {"call", "end"},
      {"advance", "1000"}},
     {"RunCaller service 1", "IncomingPropName 0 0", "TalkingChanged 0 0", "EndCaller 0 0", "CallDisconnected 0 0",
      "UpdateLastCall dialog 1", "Relock 0 0"},
     "Office",
     "+15551234",
     false,
     true},
    {"RejectedWhileLockedGoesBackToTheLock",
     {},
     true,
     {{"call", "incoming", "+15551234"}, {"advance", "1000"}, {"key", "71"}},
     {"RunCaller service 1", "IncomingPropName 0 0", "CallDisconnected 0 0", "EndCaller 1 0"},
     "Office",
     "+15551234",
     false,
     true},
    {"HungUpUnansweredWhileUnlocked",
     {},
     false,
     {{"call", "incoming", "+15551234"}, {"advance", "1000"}, {"call", "end"}},
     {"RunCaller service 2", "IncomingPropName 0 0", "CallDisconnected 0 0", "EndCaller 0 0"},
     "Office",
     "+15551234",
     false,
     false},
    {"KeysOutsideACallDoNothing", {}, true, {{"key", "70"}, {"key", "71"}}, {}, nullptr, nullptr, false, true},
    {"DialingWithDialedIdShowsTheDialingScreen",
     {Option("DialedID", "01")},
     false,
     {{"call", "outgoing", "5550000"}, {"advance", "500"}, {"call", "connect"}, {"advance", "500"}},
     {"Dialing 0 0", "RunCaller dialog 4", "TalkingChanged 0 0", "EndCaller 0 0"},
     nullptr,
     nullptr,
     false,
     false},
    {"DialingWithoutDialedIdShowsNothing",
     {},
     false,
     {{"call", "outgoing", "5550000"}, {"advance", "500"}, {"call", "connect"}, {"advance", "500"}},
     {"Dialing 0 0", "TalkingChanged 0 0"},
     nullptr,
     nullptr,
     false,
     false},
    {"EndDuringCallWaitingTakesTheWaitingCall",
     {},
     false,
     {{"call", "incoming", "5551111", "--id-after", "0"},
      {"advance", "1000"},
      {"call", "answer"},
      {"advance", "500"},
      {"call", "incoming", "5552222"},
      {"advance", "1000"},
      {"key", "73"}},
     {"RunCaller service 2", "TalkingChanged 0 0", "EndCaller 0 0", "RunCaller service 3", "CallDisconnected 0 0",
      "EndCaller 0 0"},
     "",
     "5552222",
     false,
     false},
    {"EmergencyCallPlacedAndEndedByTheOtherSide",
     {Set(kSuite, "DialNumber", "sz", "112")},
     true,
     {{"post", "805B", "1"},
      {"post", "805C", "0"},
      {"advance", "500"},
      {"call", "connect"},
      {"advance", "500"},
      {"call", "end"},
      {"advance", "4000"}},
     {"Dialing 0 0", "TalkingChanged 0 0", "CallDisconnected 0 0", "Relock 0 0"},
     nullptr,
     nullptr,
     false,
     true},
    {"EmergencyCallBusy",
     {Set(kSuite, "DialNumber", "sz", "112")},
     true,
     {{"post", "805B", "1"}, {"post", "805C", "0"}, {"advance", "500"}, {"call", "busy"}, {"advance", "4000"}},
     {"Dialing 0 0", "CallBusy 0 0", "CallDisconnected 0 0"},
     nullptr,
     nullptr,
     false,
     true},
    {"EmergencyCallRefusedWithTheRadioOff",
     {Set(kSuite, "DialNumber", "sz", "112")},
     true,
     {{"state", "radio", "off"}, {"post", "805B", "1"}, {"post", "805C", "0"}, {"advance", "4000"}},
     {},
     nullptr,
     nullptr,
     false,
     true},
};
INSTANTIATE_TEST_SUITE_P(PhoneLine, CallRoad, testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

class PhoneLineWhileLocked : public PhoneWithCalls, public testing::Test {
protected:
    // Starts locked with no options beyond CallerID, so a test that needs another value has to set
    // it in its own steps.
    PhoneLineWhileLocked() : PhoneWithCalls({}, true) {}
    std::string Windows() { return phone.device().Control({"windows"}); }
};

// Places the emergency call as the roads do, lets a second call ring, and ends that one by its
// number, 2. The remaining status line must still show the first call connected to 112.
TEST_F(PhoneLineWhileLocked, AWaitingCallThatEndsLeavesTheEmergencyCall)
{
    Drive({{"reg", "set", kSuite, "DialNumber", "sz", "112"},
           {"post", "805B", "1"},
           {"post", "805C", "0"},
           {"advance", "500"},
           {"call", "connect"},
           {"call", "incoming", "5552222"},
           {"advance", "1000"},
           {"call", "end", "2"},
           {"advance", "4000"}});
    EXPECT_NE(phone.device().Control({"call", "status"}).find("outgoing voice connected 112"), std::string::npos);
}

TEST_F(PhoneLineWhileLocked, ADialogThatNeverShowsIsGivenUpAfterNineSecondsAndTheShellStaysAway)
{
    // The advance and Drive's own wait add up to 8500 ms, just short of the nine-second limit, so
    // the search must still be running.
    Drive({{"call", "incoming", "+15551234", "--dialog-after", "never"}, {"advance", "6500"}});
    EXPECT_TRUE(service.dialog.searching) << "still looking after 8.5 s";
    // Another 1000 ms and the 2000 ms wait bring the clock to 11500 ms, past the limit.
    Drive({{"advance", "1000"}});
    EXPECT_FALSE(service.dialog.searching);
    // The caller's name still reaches kelvo, since it depends on the caller ID and not on the
    // dialog; RunCaller is what must not come.
    EXPECT_EQ(KelvoCalls(), std::vector<std::string>{"IncomingPropName 0 0"}) << "no call screen";
    EXPECT_FALSE(KelvoShown()) << "the phone's own dialog takes the call";
    // The rectangle reads left,top-right,bottom. The shell's bar still counts as visible, but it
    // has been given an empty area at -1,-1.
    EXPECT_NE(Windows().find("HHTaskBar \"\" shell.exe visible -1,-1--1,-1"), std::string::npos) << Windows();
    // The call ends unanswered: kelvo is back in front, AutoStart or not.
    Drive({{"call", "end"}, {"advance", "2000"}});
    EXPECT_TRUE(phone.KelvoInFront());
}

TEST_F(PhoneLineWhileLocked, TheDialogIsHiddenAndItsSkinKeptDown)
{
    Drive({{"call", "incoming", "+15551234"}, {"advance", "1000"}});
    // Taken once and searched three times, so the dialog, the untitled skin window and the
    // soft-key bar are judged at the same moment.
    std::string windows = Windows();
    EXPECT_NE(windows.find("Dialog \"Phone - Incoming...\" cprog.exe hidden"), std::string::npos) << windows;
    EXPECT_NE(windows.find("Dialog \"\" cprog.exe hidden"), std::string::npos) << "the skin: " << windows;
    EXPECT_NE(windows.find("menu_worker \"\" cprog.exe visible 0,588-480,640"), std::string::npos)
        << "AlwaysHideIncoming leaves the soft-key bar in place, under kelvo: " << windows;
    // The title that was found is written back with its dots, the form in which a later search can
    // use it directly.
    EXPECT_EQ(RegGet(phone.device(), kSuite, "IncomingText"), "REG_SZ Phone - Incoming...");
    EXPECT_TRUE(phone.KelvoInFront());
}

TEST(PhoneLineData, ADataCallsEndSetsTheLineUpAgain)
{
    PhoneWithCalls p({}, false);
    // The handle from start-up is kept, because the sign of a new set-up is that the handle
    // changes.
    const HLINEAPP before = service.line.lineApp;
    p.Drive({{"call", "data", "5550001"}, {"call", "end"}, {"advance", "1000"}});
    // Checked separately, since a line that was closed and never opened again would have a zero
    // handle, which also differs from the old one.
    EXPECT_NE(service.line.lineApp, 0u);
    EXPECT_NE(service.line.lineApp, before) << "a new line application";
}

// ---- the phone's title prefix and the dialog's localised titles -------------------

struct PrefixCase {
    const char* name;
    const char* notificationName;
    // Wide text, because it is compared with the service's own buffer, while the notification name
    // is passed as a narrow control argument.
    const char16_t* prefix;
};

class TitlePrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(TitlePrefix, IsTheFirstWordOfThePhonesNotificationName)
{
    fixture::Device d;
    d.Control({"reg", "set", "HKCU\\ControlPanel\\Notifications\\Phone", "Default", "sz", GetParam().notificationName});
    ServiceThread thread(d, [] {
        // The service object outlives each test, so a prefix left by an earlier row would
        // otherwise still be there; the row that expects an empty prefix depends on this reset.
        service = ServiceState{};
        ReadPhoneTitlePrefix();
    });
    // The prefix is written on the service thread, so it may be read only after the join.
    thread.Join();
    EXPECT_EQ(std::u16string(service.dialog.phoneTitlePrefix), GetParam().prefix);
}

// The word ends at a colon or a space. A name with neither, such as "Phone" alone, gives an empty
// prefix and not the word itself.
INSTANTIATE_TEST_SUITE_P(IncomingDialog, TitlePrefix,
                         testing::Values(PrefixCase{"WordColonText", "Phone: Incoming Call", u"Phone"},
                                         PrefixCase{"WordSpaceText", "Telefon eingehend", u"Telefon"},
                                         PrefixCase{"OneWord", "Phone", u""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's title ends in dots while the kept title does not, so the search has to try the kept
// text with "..." added. On success it stores the title that matched, and the registry then holds
// the dotted form.
TEST(IncomingDialogTitle, ALocalisedTitleIsFoundAndKeptFirstForNextTime)
{
    fixture::Device d;
    fixture::Program& phoneProgram = d.Start("phone");
    // The window belongs to another program, as the real dialog does, so the service thread has to
    // find it by class and title.
    phoneProgram.Run([] {
        WNDCLASS dialogClass{};
        dialogClass.lpfnWndProc = DefWindowProc;
        dialogClass.lpszClassName = u"Dialog";
        RegisterClass(&dialogClass);
        CreateWindowEx(0, u"Dialog", u"Telefon - Eingehender Anruf...", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                       nullptr);
    });
    HWND found = nullptr;
    ServiceThread thread(d, [&] {
        service = ServiceState{};
        // MAX_PATH is counted in characters including the terminator, so the buffer must hold at
        // least that many.
        StringCchCopy(service.incomingText, MAX_PATH, u"Telefon - Eingehender Anruf");
        found = FindIncomingDialog();
    });
    // The lambda fills found by reference, so the variable must outlive the thread and is read
    // after this join.
    thread.Join();
    EXPECT_NE(found, nullptr) << "the kept title with \"...\"";
    EXPECT_EQ(RegGet(d, kSuite, "IncomingText"), "REG_SZ Telefon - Eingehender Anruf...");
}

// ---- pure checks -----------------------------------------------------------------

struct CallerIdCase {
    const char16_t* number;
    bool shown;
};

class CallerIdText : public testing::TestWithParam<CallerIdCase> {};

// The rows sit on both sides of the limits: 29 digits count and 30 do not, and neither does an
// empty text. A tab or an accented letter rules the text out, while letters, spaces, brackets and
// the tilde are accepted, so it need not be a number.
TEST_P(CallerIdText, CountsOnlyWithOneToTwentyNinePrintableCharacters)
{
    EXPECT_EQ(IsShownCallerId(GetParam().number), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(PhoneLine, CallerIdText,
                         testing::Values(CallerIdCase{u"+15551234", true}, CallerIdCase{u"", false},
                                         CallerIdCase{u"12345678901234567890123456789", true},
                                         CallerIdCase{u"123456789012345678901234567890", false},
                                         CallerIdCase{u"555\u00e91234", false}, CallerIdCase{u"555\t1234", false},
                                         CallerIdCase{u"Anna ~ (work)", true}));

struct MatchCase {
    const char16_t* a;
    const char16_t* b;
    bool match;
};

class SimNumbers : public testing::TestWithParam<MatchCase> {};

// Punctuation is ignored and the numbers are compared from the end: +44 20 7946 0000 and 020 7946
// 0000 share the last ten digits, 2079460000, though the digits before them differ. A shared
// beginning is not enough, as 555123 against 5551234 shows. Short numbers match when they are
// equal, and an empty one does not match a real number.
TEST_P(SimNumbers, MatchAsTheContactStoreDoes)
{
    EXPECT_EQ(NumbersMatch(GetParam().a, GetParam().b), GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(CallerLookup, SimNumbers,
                         testing::Values(MatchCase{u"5551234", u"5551234", true},
                                         MatchCase{u"+1 (555) 123-4567", u"5551234567", true},
                                         MatchCase{u"+44 20 7946 0000", u"020 7946 0000", true},
                                         MatchCase{u"", u"5551234", false}, MatchCase{u"123", u"5551234", false},
                                         MatchCase{u"234", u"234", true}, MatchCase{u"555123", u"5551234", false}));

}  // namespace
