// The status readers following the device's state commands and registry
// values: glyphs, network type, calls, the data connection, the profile, the
// Bluetooth stack's own key, and the state and alarm commands' own checks.
#include "foundation/status.h"
#include "platform/tests/device_fixture.h"
#include "platform/timeconv.h"

#include <gtest/gtest.h>

using fixture::Device;

namespace {

// Drives a simulated device with its text commands and raw registry writes and checks what the
// status readers make of them. The first tests need no device and hand raw values to the mapping
// functions. The reader tests send commands, call UseDriver and then refresh, with results landing
// in the globals statusIcons and networkType; where an untouched slot matters, the globals are
// filled with a marker first. The command tests look at the other side: the text the commands
// print, the registry values they leave and the input they refuse.
struct CellularCase {
    DWORD flags;
    BYTE type;
};

// The highest set bit among the low seven decides, counted from 1: 0x41 has bits 0 and 6 and gives
// 7, and 0x06 gives 3. Bits from 0x80 up are ignored, so 0xFFFFFF80 gives 0 like no flag at all.
TEST(StatusReaders, MapCellularSystem)
{
    for (const CellularCase& c :
         {CellularCase{0, 0}, CellularCase{0x80, 0}, CellularCase{0x41, 7}, CellularCase{0x06, 3},
          CellularCase{0x01, 1}, CellularCase{0x20, 6}, CellularCase{0xFFFFFF80u, 0}})
        EXPECT_EQ(MapCellularSystem(c.flags), c.type) << std::hex << c.flags;
}

// The pairs 14 and 15, 34 and 35 stand on both sides of a step; steps of 20 from 15 reach the
// fifth bar at 95. Values above 100 stay at five bars. The largest DWORD is there for overflow: a
// sum such as raw + 5 would wrap to 4 and show no bar.
TEST(StatusReaders, SignalBars)
{
    const std::pair<DWORD, BYTE> cases[] = {{0, 0},  {14, 0},  {15, 1},  {34, 1},  {35, 2},
                                            {95, 5}, {100, 5}, {101, 5}, {255, 5}, {0xFFFFFFFFu, 5}};
    for (const auto& [raw, bars] : cases) EXPECT_EQ(SignalBars(raw), bars) << raw;
}

// Blanks, hyphens and single dots inside a name pass. An empty name, a leading dot, two dots in a
// row, a slash or backslash, a colon and a tab are refused, so no accepted name of these forms can
// point to another folder or drive.
TEST(StatusReaders, OperatorLogoNames)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"Vodafone", true}, {u"T-Mobile UK", true}, {u"O2 - de", true},   {u"a.b", true},        {u"", false},
        {u".hidden", false}, {u"..", false},         {u"a..b", false},     {u"..\\kelvo", false}, {u"a\\b", false},
        {u"a/b", false},     {u"C:x", false},        {u"tab\tname", false}};
    // The message gives the index, because a char16_t string does not print as text on a narrow
    // stream.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(IsOperatorLogoName(cases[i].first), cases[i].second) << "case " << i;
    EXPECT_FALSE(IsOperatorLogoName(nullptr));
}

// A list of control commands and the readers' answers after them.
struct StateCase {
    const char* name;
    std::vector<std::vector<std::string>> commands;
    // The slots are, in order, the profile, Bluetooth, Wi-Fi, the headset and the data connection.
    BYTE icons[5];
    BYTE network;
    int incoming, talking, dataBusy;
};
void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

class StateTable : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateTable, ReadersFollowTheDevice)
{
    const StateCase& c = GetParam();
    Device device;
    for (const auto& command : c.commands) device.Control(command);
    device.UseDriver();
    // No case expects 0xEE, so an expected 0 passes only if the reader really wrote it.
    std::fill(std::begin(statusIcons), std::end(statusIcons), 0xEE);
    networkType = 0xEE;
    UpdateStatusIcons();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(statusIcons[i], c.icons[i]) << "icon " << i;
    EXPECT_EQ(networkType, c.network);
    EXPECT_EQ(IsIncomingCall(), c.incoming);
    EXPECT_EQ(IsCallTalking(), c.talking);
    EXPECT_EQ(IsDataConnectionBusy(), c.dataBusy);
}

// Some rows pin down an order of precedence. Bluetooth 0x15 sets several bits and shows 9, as
// stereo does, not the 8 of hands-free; Bluetooth audio also comes before the wired headset's 6.
// Once ActiveProfileMask exists it decides the headset slot alone: 0 empties it despite stereo,
// and 9 shows 6 with Bluetooth off. Missing values and values of the wrong type read as 0, which
// for the profile means the ring glyph 2. Waiting data counts as busy without a glyph, while
// disconnecting data has both.
INSTANTIATE_TEST_SUITE_P(
    Status, StateTable,
    ::testing::Values(
        StateCase{"FreshDevice", {}, {2, 0, 0, 0, 0}, 0, 0, 0, 0},
        StateCase{"Everything",
                  {{"state", "bluetooth", "on"},
                   {"state", "wifi", "on"},
                   {"state", "headset", "on"},
                   {"state", "data", "on"},
                   {"state", "network", "5"},
                   {"state", "profile", "vibrate"}},
                  {3, 4, 5, 6, 7},
                  5,
                  0,
                  0,
                  1},
        StateCase{"StereoWinsOverHandsFree",
                  {{"reg", "set", "HKLM\\System\\State\\Hardware", "Bluetooth", "dword", "0x15"}},
                  {2, 4, 0, 9, 0},
                  0,
                  0,
                  0,
                  0},
        StateCase{"HandsFree", {{"state", "bluetooth", "handsfree"}}, {2, 4, 0, 8, 0}, 0, 0, 0, 0},
        StateCase{"BluetoothAudioBeforeTheWiredHeadset",
                  {{"state", "bluetooth", "stereo"}, {"state", "headset", "on"}},
                  {2, 4, 0, 9, 0},
                  0,
                  0,
                  0,
                  0},
        StateCase{"OwnStackKeyDecides",
                  {{"state", "bluetooth", "stereo"},
                   {"reg", "set", "HKLM\\SOFTWARE\\WIDCOMM\\BTConfig\\Platform\\PowerMode", "ActiveProfileMask",
                    "dword", "0"}},
                  {2, 4, 0, 0, 0},
                  0,
                  0,
                  0,
                  0},
        StateCase{"OwnStackProfileActive",
                  {{"reg", "set", "HKLM\\SOFTWARE\\WIDCOMM\\BTConfig\\Platform\\PowerMode", "ActiveProfileMask",
                    "dword", "9"}},
                  {2, 0, 0, 6, 0},
                  0,
                  0,
                  0,
                  0},
        StateCase{"SilentProfile", {{"state", "profile", "silent"}}, {1, 0, 0, 0, 0}, 0, 0, 0, 0},
        StateCase{"ModeTwoIsSilent",
                  {{"reg", "set", "HKCU\\ControlPanel\\Notifications\\ShellOverrides", "Mode", "dword", "2"}},
                  {1, 0, 0, 0, 0},
                  0,
                  0,
                  0,
                  0},
        StateCase{"MissingModeRings",
                  {{"state", "profile", "silent"},
                   {"reg", "delete", "HKCU\\ControlPanel\\Notifications\\ShellOverrides", "Mode"}},
                  {2, 0, 0, 0, 0},
                  0,
                  0,
                  0,
                  0},
        StateCase{"MissingConnectionsKey",
                  {{"state", "data", "on"}, {"reg", "delete", "HKLM\\System\\State\\Connections"}},
                  {2, 0, 0, 0, 0},
                  0,
                  0,
                  0,
                  0},
        StateCase{"TextInsteadOfANumber",
                  {{"reg", "set", "HKLM\\System\\State\\Hardware", "Wifi", "sz", "on"}},
                  {2, 0, 0, 0, 0},
                  0,
                  0,
                  0,
                  0},
        StateCase{"IncomingCall", {{"state", "call", "incoming"}}, {2, 0, 0, 0, 0}, 0, 1, 0, 0},
        StateCase{"Talking", {{"state", "call", "talking"}}, {2, 0, 0, 0, 0}, 0, 0, 1, 0},
        StateCase{"CallEnded", {{"state", "call", "talking"}, {"state", "call", "idle"}}, {2, 0, 0, 0, 0}, 0, 0, 0, 0},
        StateCase{"DataWaiting", {{"state", "data", "waiting"}}, {2, 0, 0, 0, 0}, 0, 0, 0, 1},
        StateCase{"DataDisconnecting", {{"state", "data", "disconnecting"}}, {2, 0, 0, 0, 7}, 0, 0, 0, 1},
        StateCase{"DataOff", {{"state", "data", "on"}, {"state", "data", "off"}}, {2, 0, 0, 0, 0}, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusReaders, TheBrowserShowsOneBluetoothAudioProfile)
{
    Device device;
    device.Control({"state", "bluetooth", "stereo"});
    device.UseDriver();
    // This rule shows the plain headset glyph for stereo and nothing for hands-free, where the
    // default rule shows 9 and 8. Both run on one device, so the second refresh must also clear
    // the glyph the first one left.
    UpdateStatusIcons(HeadsetRule::Browser);
    EXPECT_EQ(statusIcons[3], GlyphHeadset);
    device.Control({"state", "bluetooth", "handsfree"});
    device.UseDriver();
    UpdateStatusIcons(HeadsetRule::Browser);
    EXPECT_EQ(statusIcons[3], 0);
}

TEST(StatusReaders, TheProfileReadStaysInItsSlot)
{
    Device device;
    // Twice the size of a DWORD, with ff in the upper half: bytes copied past the value's end
    // would show up as damage in the slots beside the profile's.
    device.Control({"reg", "set", "HKCU\\ControlPanel\\Notifications\\ShellOverrides", "Mode", "binary",
                    "01 00 00 00 ff ff ff ff"});
    device.UseDriver();
    std::fill(std::begin(statusIcons), std::end(statusIcons), 0xAB);
    UpdateProfileIcon();
    EXPECT_EQ(statusIcons[0], GlyphRing);  // 8 bytes do not fit the 4-byte value: read as 0
    // UpdateProfileIcon refreshes the first slot only; the other four must still hold the marker.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(statusIcons[i], 0xAB);
}

TEST(StatusReaders, TheVgaProfileIsNoSmartphone)
{
    Device device;
    device.UseDriver();
    EXPECT_EQ(IsSmartphone(), 0);
}

TEST(StatusCommands, ShowAndRefuse)
{
    Device device;
    const std::string fresh = device.Control({"state"});
    // The line break belongs to the search, so that a longer number beginning with 80 would not
    // match.
    EXPECT_NE(fresh.find("signal 80\n"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("operator Kelvo Mobile\n"), std::string::npos);
    device.Control({"state", "signal", "35"});
    // The words after operator are joined with single blanks, so a name of several words needs no
    // quoting.
    device.Control({"state", "operator", "Far", "Away", "Net"});
    device.Control({"state", "radio", "off"});
    const std::string changed = device.Control({"state"});
    EXPECT_NE(changed.find("signal 35\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("operator Far Away Net\n"), std::string::npos);
    EXPECT_NE(changed.find("radio off\n"), std::string::npos);
    // The radio has no value of its own in this check: switching it off shows as 16 in the phone's
    // Status number.
    EXPECT_EQ(device.Control({"reg", "get", "HKLM\\System\\State\\Phone", "Status"}), "REG_DWORD 16\n");
    // Removes the value instead of storing an empty name, which is why the reg get after it has to
    // fail.
    device.Control({"state", "operator", "--none"});
    std::string out;
    // The platform's own Control reports failure as its result and puts the text in out, which
    // suits commands that are meant to be refused.
    EXPECT_FALSE(testing_platform::Control({"reg", "get", "HKLM\\System\\State\\Phone", "Current Operator Name"}, out));

    EXPECT_EQ(device.Control({"battery", "15", "--ac", "on"}), "battery 15% on external power\n");
    EXPECT_EQ(device.Control({"reg", "get", "HKLM\\System\\State\\Battery", "Main Battery Percent"}), "REG_DWORD 15\n");
    // Covers numbers just outside the range, unknown words, and arguments missing or left over.
    // Only the first list names its type, since the loop takes the element type from it and the
    // plain braces after it convert to that.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"state", "signal", "101"},
                                                {"state", "signal", "-1"},
                                                {"state", "wifi", "maybe"},
                                                {"state", "network", "8"},
                                                {"state", "colour", "red"},
                                                {"state", "wifi", "on", "now"},
                                                {"state", "signal"},
                                                {"battery", "200"},
                                                {"battery", "50", "--ac"},
                                                {"battery", "50", "--ac", "yes"}})
        EXPECT_FALSE(testing_platform::Control(bad, out)) << bad[1] << " " << out;
}

// The shell's next alarm: its local time as a FILETIME in eight bytes.
TEST(StatusCommands, TheNextAlarm)
{
    Device device;
    EXPECT_EQ(device.Control({"alarm"}), "no alarm\n");
    EXPECT_EQ(device.Control({"alarm", "set", "2026-01-05T11:42:30"}), "next alarm 2026-01-05T11:42:30\n");
    // The 0 after the month is the day of the week, which SystemTimeToFileTime ignores; the 5 is
    // the day of the month.
    const SYSTEMTIME local{2026, 1, 0, 5, 11, 42, 30, 0};
    FILETIME file{};
    ASSERT_TRUE(SystemTimeToFileTime(&local, &file));
    std::string bytes = "REG_BINARY";
    // A FILETIME is two 32-bit halves. The high one is widened before the shift, since shifting a
    // DWORD by 32 would be undefined.
    const unsigned long long value = static_cast<unsigned long long>(file.dwHighDateTime) << 32 | file.dwLowDateTime;
    // The registry shows the bytes in memory order, lowest first, so a value of 0x0102 would begin
    // with 02 01.
    for (int i = 0; i < 8; ++i) {
        // Room for the blank, two hex digits and the terminating zero.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02llx", value >> (8 * i) & 0xFF);
        bytes += hex;
    }
    EXPECT_EQ(device.Control({"reg", "get", "HKCU\\System\\State\\Shell\\Alarms", "Next"}), bytes + "\n");
    std::string out;
    // The last argument asks for the answer as JSON; in this form no line break follows it.
    ASSERT_TRUE(testing_platform::Control({"alarm"}, out, true));
    EXPECT_EQ(out, "{\"next\": \"2026-01-05T11:42:30\"}");
    EXPECT_EQ(device.Control({"alarm", "clear"}), "no alarm\n");
    // Clearing when no alarm is set is no error and gives the same answer again.
    EXPECT_EQ(device.Control({"alarm", "clear"}), "no alarm\n");
    // A month of 13, a blank in place of the T, a missing time, an unknown word and a word too
    // many must each be refused.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"alarm", "set", "2026-13-05T11:42:30"},
                                                {"alarm", "set", "2026-01-05 11:42:30"},
                                                {"alarm", "set"},
                                                {"alarm", "snooze"},
                                                {"alarm", "clear", "now"}})
        EXPECT_FALSE(testing_platform::Control(bad, out)) << bad.back() << " " << out;
}

}  // namespace
