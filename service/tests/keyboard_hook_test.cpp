// The keyboard hook as a table: a key sequence on the device, the options
// and the phone's state give the overlay requests kelvo gets and the keys
// that still reach the window in front.
#include "platform/input.h"
#include "service/tests/service_fixture.h"

using namespace service_test;

namespace {

using namespace suite;

// Runs key presses through the keyboard hook and compares two results: how often kelvo was asked
// for its volume overlay, and which key messages still reached the window in front. A table row
// supplies the options, the state to enter and the keys. The parameterised test enters that state,
// throws away the messages recorded so far, presses the keys, and lets Look sort the new
// recording. The global service object is shared with the code under test, so a state written
// straight into it has to be cleared again at the end. Two separate tests cover the locked phone
// and the log.
constexpr const char* kSuite = kSuiteKeyPath;

std::vector<std::string> Option(const char* name, const char* byte) { return Set(kSuite, name, "binary", byte); }

const Commands kVolumeControl = {Option("VolumeControl", "01"), Option("NoKeyBoardHook", "00")};

// Works on a copy, so kVolumeControl stays as it is for the table rows, and the extra options
// follow the two basic ones.
Commands With(Commands more)
{
    Commands all = kVolumeControl;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

enum class State { Unlocked, CameraOpen, OverlayOpen, KelvoInFront, IncomingCall, DisplayOff };

// A key press as seen by the window in front.
struct Key {
    WPARAM vk;
    bool up;
    // EXPECT_EQ on two key vectors needs this comparison, and it makes order, key code and
    // direction all count.
    bool operator==(const Key&) const = default;
};
// Used by the test framework when an expectation fails. The stream goes back to decimal after the
// code, so numbers printed later are not in hex; Key{0x25, true} prints as "0x25 up".
std::ostream& operator<<(std::ostream& out, const Key& k)
{
    return out << "0x" << std::hex << k.vk << std::dec << (k.up ? " up" : " down");
}

struct HookCase {
    const char* name;
    Commands options;
    State state;
    std::vector<std::string> keys;  // pressed in order, each down and up
    int overlayRequests;            // WM_VolumeControl(1) sent to kelvo
    std::vector<Key> passed;        // what the window in front got
};
void PrintTo(const HookCase& c, std::ostream* out) { *out << c.name; }

Key Down(WPARAM vk) { return Key{vk, false}; }
Key Up(WPARAM vk) { return Key{vk, true}; }

// An empty passed list demands that both the down and the up of a volume key vanish, so a hook
// that ate the press but let the release through would fail. The two VK_RWIN rows differ in the
// second key alone: volume up then passes with no request, while volume down is eaten and asks
// once.
const HookCase kHookCases[] = {
    {"VolumeDownOpensKelvosOverlayOncePerPress", kVolumeControl, State::Unlocked, {"VK_TVOLUMEDOWN"}, 1, {}},
    {"VolumeUpOpensKelvosOverlay", kVolumeControl, State::Unlocked, {"VK_TVOLUMEUP"}, 1, {}},
    {"EveryPressAsksAgain", kVolumeControl, State::Unlocked, {"VK_TVOLUMEDOWN", "VK_TVOLUMEDOWN"}, 2, {}},
    // Only the volume key's own release is eaten after it.
    {"TheNextKeyPassesWhole",
     kVolumeControl,
     State::Unlocked,
     {"VK_TVOLUMEDOWN", "VK_LEFT"},
     1,
     {Down(VK_LEFT), Up(VK_LEFT)}},
    {"VolumeKeysAreTheCamerasWhileItIsOpen",
     kVolumeControl,
     State::CameraOpen,
     {"VK_TVOLUMEDOWN"},
     0,
     {Down(VK_TVOLUMEDOWN), Up(VK_TVOLUMEDOWN)}},
    {"VolumeKeysWhileTheOverlayIsOpen",
     kVolumeControl,
     State::OverlayOpen,
     {"VK_TVOLUMEUP"},
     0,
     {Down(VK_TVOLUMEUP), Up(VK_TVOLUMEUP)}},
    {"VolumeKeysGoToKelvoInFront",
     kVolumeControl,
     State::KelvoInFront,
     {"VK_TVOLUMEDOWN"},
     0,
     {Down(VK_TVOLUMEDOWN), Up(VK_TVOLUMEDOWN)}},
    {"VolumeKeysDuringAnIncomingCall",
     kVolumeControl,
     State::IncomingCall,
     {"VK_TVOLUMEDOWN"},
     0,
     {Down(VK_TVOLUMEDOWN), Up(VK_TVOLUMEDOWN)}},
    {"VolumeKeysWhileTheDisplayIsOff",
     kVolumeControl,
     State::DisplayOff,
     {"VK_TVOLUMEDOWN"},
     0,
     {Down(VK_TVOLUMEDOWN), Up(VK_TVOLUMEDOWN)}},
    {"VolumeUpRightAfterKey5CIsTheSystems",
     kVolumeControl,
     State::Unlocked,
     {"VK_RWIN", "VK_TVOLUMEUP"},
     0,
     {Down(VK_RWIN), Up(VK_RWIN), Down(VK_TVOLUMEUP), Up(VK_TVOLUMEUP)}},
    {"VolumeDownRightAfterKey5C",
     kVolumeControl,
     State::Unlocked,
     {"VK_RWIN", "VK_TVOLUMEDOWN"},
     1,
     {Down(VK_RWIN), Up(VK_RWIN)}},
    {"KeyC8IsEaten", kVolumeControl, State::Unlocked, {"0xC8", "VK_LEFT"}, 0, {Down(VK_LEFT), Up(VK_LEFT)}},
    {"DPadKeysPass",
     kVolumeControl,
     State::Unlocked,
     {"VK_UP", "VK_DOWN"},
     0,
     {Down(VK_UP), Up(VK_UP), Down(VK_DOWN), Up(VK_DOWN)}},
    {"WithoutVolumeControlThereIsNoHook",
     {Option("VolumeControl", "00"), Option("NoKeyBoardHook", "00")},
     State::Unlocked,
     {"VK_TVOLUMEDOWN", "0xC8"},
     0,
     {Down(VK_TVOLUMEDOWN), Up(VK_TVOLUMEDOWN), Down(0xC8), Up(0xC8)}},
    {"NoKeyBoardHook",
     {Option("VolumeControl", "01"), Option("NoKeyBoardHook", "01")},
     State::Unlocked,
     {"VK_TVOLUMEDOWN"},
     0,
     {Down(VK_TVOLUMEDOWN), Up(VK_TVOLUMEDOWN)}},
};

void Enter(LockablePhone& phone, State state)
{
    switch (state) {
    case State::Unlocked: break;
    case State::CameraOpen: PlayWindow(phone.device().Start("camera"), u"camera", "camera", false); break;
    case State::OverlayOpen: phone.Post(WM_VolumeControl, 1); break;
    case State::KelvoInFront: phone.Front(phone.kelvoProgram(), phone.kelvo()); break;
    // This case and the next write the shared service state directly instead of driving the
    // device, so leaving the phone does not by itself undo them.
    case State::IncomingCall: service.incoming = 1; break;
    case State::DisplayOff: service.displayOff = 1; break;
    }
}

// What kelvo and the window in front (home or kelvo) got.
struct Seen {
    int overlayRequests = 0;
    std::vector<Key> passed;
};

// Sorts one recording into both results. Key messages are kept for the named front window alone,
// in order of arrival, and their wParam is the key code.
Seen Look(LockablePhone& phone, const std::string& front)
{
    Seen seen;
    for (const fixture::Seen& s : phone.device().Take()) {
        // A WM_VolumeControl with another wParam is not a request to open the overlay and is not
        // counted.
        if (s.window == "kelvo" && s.message == WM_VolumeControl && s.wParam == 1) ++seen.overlayRequests;
        if (s.window == front && (s.message == WM_KEYDOWN || s.message == WM_KEYUP))
            seen.passed.push_back(Key{s.wParam, s.message == WM_KEYUP});
    }
    return seen;
}

class Hook : public ::testing::TestWithParam<HookCase> {};

TEST_P(Hook, OverlayRequestsAndKeysPassedOn)
{
    const HookCase& c = GetParam();
    LockablePhone phone(c.options);
    Enter(phone, c.state);
    // Drops what was recorded while entering the state; OverlayOpen itself posts WM_VolumeControl
    // with 1, the message that Look counts.
    phone.device().Take();
    for (const std::string& key : c.keys) phone.device().Control({"key", key});
    // Keys are read from kelvo's window in the KelvoInFront state and from home in the others,
    // CameraOpen included.
    Seen seen = Look(phone, c.state == State::KelvoInFront ? "kelvo" : "home");
    EXPECT_EQ(seen.overlayRequests, c.overlayRequests);
    EXPECT_EQ(seen.passed, c.passed);
    EXPECT_EQ(phone.device().Control({"dialog", "list"}), "") << "no box";
    // The EXPECT checks above carry on after a failure, so these resets are still reached; an
    // ASSERT would return early and leave the state set for the next test.
    service.incoming = 0;
    service.displayOff = 0;
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(KeyboardHook, Hook, ::testing::ValuesIn(kHookCases),
                         [](const ::testing::TestParamInfo<HookCase>& info) { return info.param.name; });

// kelvo takes the keys itself while locked: the hook is off until the unlock.
TEST(KeyboardHook, OffWhileLocked)
{
    LockablePhone phone(kVolumeControl);
    phone.Lock();
    // Kelvo in front lets volume keys through by itself, as a table row shows. With home in front,
    // the lock is what keeps the hook off here.
    phone.FrontHome();
    phone.device().Take();
    phone.device().Control({"key", "VK_TVOLUMEDOWN"});
    Seen locked = Look(phone, "home");
    EXPECT_EQ(locked.overlayRequests, 0);
    EXPECT_EQ(locked.passed, (std::vector<Key>{Down(VK_TVOLUMEDOWN), Up(VK_TVOLUMEDOWN)}));

    // The same phone and key give one request after the unlock, which shows that the zero above
    // came from the lock and not from the options.
    phone.Post(WM_Unlocked, 0);
    phone.device().Take();
    phone.device().Control({"key", "VK_TVOLUMEDOWN"});
    EXPECT_EQ(Look(phone, "home").overlayRequests, 1);
}

// The log names the keys the hook acts on, never the others (digits of a
// phone number among them).
TEST(KeyboardHook, LogsOnlyTheKeysItActsOn)
{
    LockablePhone phone(With({Option("DebugOn", "01")}));
    for (const char* key : {"0", "1", "2", "VK_TVOLUMEDOWN", "5"}) phone.device().Control({"key", key});
    phone.run().Stop();
    std::string log = phone.run().Log();
    // 0x76 is the code of VK_TVOLUMEDOWN, the one key in the sequence that the hook acts on.
    EXPECT_NE(log.find("\tKey: 0x76\r\n"), std::string::npos) << log;
    // Digit keys have the codes 0x30 to 0x39, so a search for the prefix covers the four digits
    // pressed before and after the volume key.
    EXPECT_EQ(log.find("Key: 0x3"), std::string::npos) << log;
}

}  // namespace
