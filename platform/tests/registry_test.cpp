// The registry as programs see it: names without case, byte-exact data,
// short buffers, limits, key trees, and change notifications posted to a
// window on create, change and delete, with masks and batching.
#include "device_fixture.h"
#include "platform/error.h"
#include "platform/registry.h"

#include <cstring>

using fixture::Device;
using fixture::Program;
using fixture::Seen;

namespace {

// Runs registry calls against a test device that each fixture object owns, and checks the return
// codes, the reported sizes and the bytes or messages that come back. Several tests store a value
// through Set, then open the key and read it, so writing and reading use separate handles. The
// notification tests register watches inside a program's Run, switch to the driver, make changes
// and compare the whole list from Take, so a missing, extra or misplaced message fails them. The
// last test stops the server and starts a second device on the same root.
constexpr const char16_t* kKey = u"Software\\Holvane\\Kelvo";

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Lays the text out as UTF-16 with the low byte first, whatever the host's own byte order. Each
// code unit gives two bytes, so the six characters of \a.jpg make 12 bytes, or 14 with the
// terminator.
std::vector<uint8_t> Text(const char16_t* text, bool terminator)
{
    std::vector<uint8_t> out;
    for (const char16_t* p = text; *p; ++p) {
        out.push_back(static_cast<uint8_t>(*p & 0xFF));
        out.push_back(static_cast<uint8_t>(*p >> 8));
    }
    if (terminator) out.insert(out.end(), {0, 0});
    return out;
}

// Creates kKey if needed, stores one value and returns the error of the first of these two calls
// that failed. The handle is closed whether or not the write worked, and a failed close is not
// reported.
LONG Set(const char16_t* name, DWORD type, const std::vector<uint8_t>& data)
{
    HKEY key = nullptr;
    LONG error = RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return error;
    error = RegSetValueEx(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return error;
}

class Registry : public ::testing::Test {
protected:
    Device device;
};

struct ReadCase {
    const char* name;
    const char16_t* stored;  // value name as written
    const char16_t* asked;   // value name as read
    DWORD type;
    std::vector<uint8_t> data;
    // The size told to the call, not the real allocation, which is 64 bytes in each case.
    DWORD buffer;   // the reader's buffer size
    LONG error;     // what the read returns
    // With a short buffer this is the full stored size, 5 against a buffer of 4, so a caller can
    // learn how much to allocate. A missing value leaves the caller's number as it was.
    DWORD sizeOut;  // the size it reports
    bool touched;   // whether the buffer was written
};

class RegistryRead : public Registry, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegistryRead, ReturnsDataByteForByte)
{
    const ReadCase& c = GetParam();
    ASSERT_EQ(Set(c.stored, c.type, c.data), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    // The marker byte makes stray writes visible. The cases name a buffer of at most 64 and hold
    // at most 14 bytes of data, so the call stays inside the vector and a marker is left to check
    // behind the data. A new case must keep its data under 64 bytes.
    std::vector<uint8_t> buffer(64, 0xEE);
    DWORD size = c.buffer, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, c.asked, nullptr, &type, buffer.data(), &size), c.error);
    RegCloseKey(key);
    EXPECT_EQ(size, c.sizeOut);
    if (c.touched) {
        EXPECT_EQ(type, c.type);
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), buffer.begin()));
        // Nothing is added after the data, not even a terminator.
        EXPECT_EQ(buffer[c.data.size()], 0xEE);
    } else {
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xEE), 64);
    }
}

INSTANTIATE_TEST_SUITE_P(Platform, RegistryRead,
                         ::testing::Values(ReadCase{"NameWithoutCase", u"DebugOn", u"DEBUGON", REG_BINARY, Bytes({1}),
                                                    4, ERROR_SUCCESS, 1, true},
                                           ReadCase{"DwordExact", u"PasswordTime", u"passwordtime", REG_DWORD,
                                                    Bytes({0x2C, 1, 0, 0}), 4, ERROR_SUCCESS, 4, true},
                                           ReadCase{"TextWithoutTerminator", u"Wallpaper", u"Wallpaper", REG_SZ,
                                                    Text(u"\\a.jpg", false), 64, ERROR_SUCCESS, 12, true},
                                           ReadCase{"TextWithTerminator", u"Wallpaper", u"Wallpaper", REG_SZ,
                                                    Text(u"\\a.jpg", true), 64, ERROR_SUCCESS, 14, true},
                                           ReadCase{"ShortBufferFailsUntouched", u"Owner", u"Owner", REG_BINARY,
                                                    Bytes({1, 2, 3, 4, 5}), 4, ERROR_MORE_DATA, 5, false},
                                           ReadCase{"MissingValue", u"Present", u"Absent", REG_BINARY, Bytes({1}), 4,
                                                    ERROR_FILE_NOT_FOUND, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Registry, SizeQueryWithoutBuffer)
{
    ASSERT_EQ(Set(u"LockSound", REG_SZ, Text(u"\\x.wav", true)), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, 0, &key), ERROR_SUCCESS);
    // With no buffer, a size of 0 is not too short: the call succeeds and fills in the size
    // needed, seven UTF-16 units of two bytes each, or 14.
    DWORD size = 0, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"locksound", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    RegCloseKey(key);
}

TEST_F(Registry, LimitsFailWithTheirErrorNeverCrash)
{
    std::u16string longName(REGISTRY_MAX_VALUE_NAME + 1, u'n');
    EXPECT_EQ(Set(longName.c_str(), REG_BINARY, Bytes({1})), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Set(u"Big", REG_BINARY, std::vector<uint8_t>(REGISTRY_MAX_VALUE_DATA + 1, 7)), ERROR_INVALID_PARAMETER);
    // Exactly at the limit is still accepted, so the bound is inclusive.
    EXPECT_EQ(Set(u"Edge", REG_BINARY, std::vector<uint8_t>(REGISTRY_MAX_VALUE_DATA, 7)), ERROR_SUCCESS);
    std::u16string longKey = u"Software\\" + std::u16string(REGISTRY_MAX_KEY_NAME + 1, u'k');
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, longKey.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234)), u"x", 0, 0, &key),
              ERROR_INVALID_HANDLE);
}

TEST_F(Registry, CreateReportsItsDispositionAndDeleteTakesSubKeys)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creates the missing levels of the path in one call; the disposition speaks of the last one.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo\\Appointments\\1", 0, nullptr, 0, 0, nullptr,
                             &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    // Appointments came into being only as a step on the way to 1, and a path in other case finds
    // it instead of making a second key.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"software\\holvane\\kelvo\\APPOINTMENTS", 0, nullptr, 0, 0, nullptr,
                             &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(key, u"Appointments"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyEx(key, u"Appointments\\1", 0, 0, &gone), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// `reg deny` refuses a program's creating opens and writes under the key
// (for the failure paths of a save) and leaves reading alone.
TEST_F(Registry, ADeniedKeyRefusesWritesUntilAllowedAgain)
{
    ASSERT_EQ(Set(u"Autostart", REG_BINARY, Bytes({1})), ERROR_SUCCESS);
    // Both Control calls in this test are followed by UseDriver before the next registry call;
    // keep that pairing.
    device.Control({"reg", "deny", "HKCU\\Software\\Holvane\\Kelvo"});
    device.UseDriver();
    HKEY key = nullptr;
    // The key exists, yet a creating open is refused outright, while RegOpenKeyEx below gets a
    // handle even when it asks for KEY_ALL_ACCESS. There the refusal comes at the write.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"software\\holvane\\kelvo\\Exceptions", 0, nullptr, 0, 0, nullptr,
                             &key, nullptr),
              ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    BYTE value = 0;
    DWORD size = 1;
    EXPECT_EQ(RegQueryValueEx(key, u"Autostart", nullptr, nullptr, &value, &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1);
    const BYTE off = 0;
    EXPECT_EQ(RegSetValueEx(key, u"Autostart", 0, REG_BINARY, &off, 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(key, u"Autostart"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // A neighbour and the parent stay writable.
    HKEY parent = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Holvane", 0, nullptr, 0, 0, nullptr, &parent, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(parent, u"Other", 0, REG_BINARY, &off, 1), ERROR_SUCCESS);
    RegCloseKey(parent);

    device.Control({"reg", "allow", "HKCU\\Software\\Holvane\\Kelvo"});
    device.UseDriver();
    // Set needs both the creating open and the value write, so its success shows that both are
    // allowed again.
    EXPECT_EQ(Set(u"Autostart", REG_BINARY, Bytes({0})), ERROR_SUCCESS);
}

TEST_F(Registry, EnumeratesKeysByNameAndValuesInCreationOrder)
{
    // Created in an order that differs from the sorted one. Ignoring case gives appointments, SMS,
    // Tasks; comparing raw code units would put the lower-case name last.
    for (const char16_t* sub : {u"Tasks", u"appointments", u"SMS"}) {
        HKEY key = nullptr;
        std::u16string path = std::u16string(kKey) + u"\\" + sub;
        RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
        RegCloseKey(key);
    }
    Set(u"Zeta", REG_BINARY, Bytes({1}));
    Set(u"Alpha", REG_BINARY, Bytes({2}));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, 0, &key), ERROR_SUCCESS);
    std::vector<std::u16string> keys, values;
    WCHAR name[64];
    for (DWORD i = 0;; ++i) {
        // Holds the buffer's length in characters on the way in and the name's length on the way
        // out, so it must be reset on each pass.
        DWORD size = 64;
        if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        keys.push_back(name);
    }
    for (DWORD i = 0;; ++i) {
        DWORD size = 64;
        if (RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        values.push_back(name);
    }
    RegCloseKey(key);
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"appointments", u"SMS", u"Tasks"}));
    EXPECT_EQ(values, (std::vector<std::u16string>{u"Zeta", u"Alpha"}));
}

TEST_F(Registry, ShellHelpersReadAndWriteInOneCall)
{
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0x10), S_OK);
    DWORD value = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"system\\state\\phone", u"STATUS", &value), S_OK);
    EXPECT_EQ(value, 0x10u);
    ASSERT_EQ(Set(u"Owner", REG_SZ, Text(u"Ann Lee", false)), ERROR_SUCCESS);
    // Ann Lee is seven characters and needs eight with the terminator, so four are too few and the
    // sixteen below are enough.
    WCHAR text[4];
    // Too long for the buffer: the helper fails rather than cut the text.
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kKey, u"Owner", text, 4), HRESULT_FROM_WIN32(ERROR_MORE_DATA));
    WCHAR full[16];
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kKey, u"Owner", full, 16), S_OK);
    // The value was stored without a terminator, so this comparison works only if the helper adds
    // one.
    EXPECT_EQ(std::u16string(full), u"Ann Lee");
    EXPECT_NE(RegistryGetDWORD(HKEY_CURRENT_USER, kKey, u"Owner", &value), S_OK);
}

TEST_F(Registry, TheControlInterfaceShowsAValuesByteCount)
{
    // Three characters and a terminator make four units, the 8 bytes reported below. The count
    // includes the terminator although the displayed text does not.
    ASSERT_EQ(Set(u"Path", REG_SZ, Text(u"\\a\\", true)), ERROR_SUCCESS);
    ASSERT_EQ(Set(u"Flag", REG_BINARY, {1}), ERROR_SUCCESS);
    std::string out;
    ASSERT_TRUE(testing_platform::Control({"reg", "get", "HKCU\\Software\\Holvane\\Kelvo", "Path"}, out, true));
    // The JSON form doubles each backslash and the C++ literal doubles them again, so four in the
    // source stand for one in the value.
    EXPECT_EQ(out, "{\"type\": \"REG_SZ\", \"data\": \"\\\\a\\\\\", \"bytes\": 8}");
    ASSERT_TRUE(testing_platform::Control({"reg", "get", "HKCU\\Software\\Holvane\\Kelvo", "Flag"}, out, true));
    EXPECT_EQ(out, "{\"type\": \"REG_BINARY\", \"data\": \"01\", \"bytes\": 1}");
    ASSERT_TRUE(testing_platform::Control({"reg", "get", "HKCU\\Software\\Holvane\\Kelvo", "Path"}, out));
    EXPECT_EQ(out, "REG_SZ \\a\\\n") << "the plain form as it was";
}

// Notifications: wParam is the new DWORD value AND the mask, lParam the user data.
struct NotifyStep {
    const char* what;
    std::function<void()> change;
    std::vector<std::pair<WPARAM, std::string>> posted;  // wParam, lParam as seen
};

void SetDword(const char16_t* name, DWORD v)
{
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", name, v);
}

TEST_F(Registry, NotificationsFollowCreateChangeDeleteAndMasks)
{
    Program& a = device.Start("a");
    constexpr UINT kBluetooth = WM_APP + 0x50;
    constexpr UINT kWifi = WM_APP + 0x20;
    constexpr UINT kHeadset = WM_APP + 0x4F;
    a.Run([&] {
        HREGNOTIFY n1, n2, n3;
        // The mask is applied before values are compared: 0x11 and 0x13 both give 0x10, so the
        // second write posts nothing, and 0x03 gives 0, which is a change. The conditions are
        // locals of the lambda and are gone by the time the changes are made.
        NOTIFICATIONCONDITION bit{REG_CT_ANYCHANGE, 0x10, {}};
        NOTIFICATIONCONDITION wifi{REG_CT_ANYCHANGE, 2, {}};
        // Watches on values and keys that do not exist yet.
        EXPECT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", a.window(),
                                       kBluetooth, 7, &bit, &n1),
                  S_OK);
        EXPECT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Wifi", a.window(), kWifi, 0,
                                       &wifi, &n2),
                  S_OK);
        EXPECT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Headset", a.window(), kHeadset,
                                       0, nullptr, &n3),
                  S_OK);
    });
    device.UseDriver();
    SetDword(u"Bluetooth", 0x11);  // masked bit set: 0x10
    SetDword(u"Bluetooth", 0x13);  // masked bit unchanged: nothing
    SetDword(u"Bluetooth", 0x03);  // masked bit cleared: 0
    SetDword(u"Wifi", 2);
    SetDword(u"Headset", 1);  // created
    SetDword(u"Headset", 1);  // the same value again: no change
    SetDword(u"Headset", 0);  // changed
    RegistrySetString(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Headset", u"x");  // text: 0
    HKEY key = nullptr;
    RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", 0, 0, &key);
    RegDeleteValue(key, u"Wifi");  // deleted: 0
    RegCloseKey(key);
    // Nine calls give seven messages: two for Bluetooth, two for Wifi and three for Headset. The
    // last two for Headset look alike, the first from the number 0 and the second from the text.
    EXPECT_EQ(device.Take(), (std::vector<Seen>{{"a", "a.main", kBluetooth, 0x10, "7"},
                                                {"a", "a.main", kBluetooth, 0, "7"},
                                                {"a", "a.main", kWifi, 2, "0"},
                                                {"a", "a.main", kHeadset, 1, "0"},
                                                {"a", "a.main", kHeadset, 0, "0"},
                                                {"a", "a.main", kHeadset, 0, "0"},
                                                {"a", "a.main", kWifi, 0, "0"}}));
}

TEST_F(Registry, BatchedNotificationWaitsForQuiet)
{
    Program& a = device.Start("a");
    constexpr UINT kAlbum = WM_APP + 0x2E;
    a.Run([&] {
        HREGNOTIFY n;
        ASSERT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, u"Software\\Holvane\\Tunara", u"CurrentAlbum", a.window(),
                                       kAlbum, 0, nullptr, &n),
                  S_OK);
        // Quiet time and longest delay are both 500 ms. The first change starts the delay at 0,
        // and the second at 300 would put off a message that waits only for quiet until 800; the
        // longest delay brings it at 500.
        ASSERT_EQ(RegistryBatchNotification(n, 500, 500), S_OK);
    });
    device.UseDriver();
    RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Holvane\\Tunara", u"CurrentAlbum", 1);
    device.Advance(300);
    RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Holvane\\Tunara", u"CurrentAlbum", 2);
    device.Advance(199);
    EXPECT_TRUE(device.Take().empty());
    // The longest delay holds even while changes keep coming.
    device.Advance(1);
    EXPECT_EQ(device.Take(), (std::vector<Seen>{{"a", "a.main", kAlbum, 2, "0"}}));
}

TEST_F(Registry, ValuesSurviveARestartOfTheDevice)
{
    ASSERT_EQ(Set(u"PasswordLock", REG_BINARY, Bytes({1})), ERROR_SUCCESS);
    // Taken before the server stops, and the server stops before a second one opens the same
    // directory.
    std::string root = device.root();
    device.StopServer();
    dev::DeviceOptions options;
    options.root = root;
    options.manualClock = true;
    options.install = false;
    options.runStartup = false;
    dev::TestDevice again(options);
    ASSERT_TRUE(again.ok());
    ProcessContext* reader = testing_platform::ConnectProgram(again.socketPath(), root + "/Windows/reader.exe");
    BYTE value = 0;
    DWORD size = 1;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, u"passwordlock", nullptr, nullptr, &value, &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1);
    RegCloseKey(key);
    // The second device is a local destroyed at the end of the test, so the program is
    // disconnected while that device still exists.
    testing_platform::DisconnectProgram(reader);
}

}  // namespace
