// The shell notification calls against a device: what a program reads back
// through the calls and from the registry keys (as the lock screen and the
// service find them there), which notifications go to the bubble, the
// errors, and the notify command. The shell's bubble window is played by a
// test window of its class and title.
#include "device_fixture.h"
#include "platform/error.h"
#include "platform/notification.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cstring>

namespace {

// The messaging and reminder classes, as the programs spell them.
constexpr CLSID kSmsClass = {0xA877D65B, 0x239C, 0x47A7, {0x93, 0x04, 0x0D, 0x34, 0x7F, 0x58, 0x04, 0x08}};
constexpr CLSID kReminderClass = {0x15F11F90, 0x8A5F, 0x454C, {0x89, 0xFC, 0xBA, 0x9B, 0x7A, 0xAB, 0x0C, 0xAD}};
// The class is spelled here with a lower-case a in 47a7, while the listing of the notify command
// prints 47A7. Registry key names compare without regard to case, so both spellings reach the same
// key.
constexpr WCHAR kSmsKey[] = u"System\\State\\Shell\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}";
constexpr WCHAR kReminderKey[] = u"System\\State\\Shell\\Notifications\\{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}";
// Unlike the two keys above, this one is opened under HKEY_CURRENT_USER, so the class's options
// and its pending notifications lie in different hives.
constexpr WCHAR kReminderOptions[] = u"ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}";

// Builds the structure that the add and update calls take. It keeps the title and text pointers as
// given, so the strings must outlive the call that uses the result; string literals and the named
// strings in the error test do. Null texts are passed where an update's mask names the flags
// alone.
SHNOTIFICATIONDATA Data(const CLSID& clsid, DWORD id, DWORD flags, LPCWSTR title, LPCWSTR text)
{
    // Value initialisation zeroes the fields that are not set below, so nothing from the stack
    // reaches the call.
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    data.dwID = id;
    data.grfFlags = flags;
    data.clsid = clsid;
    data.pszTitle = title;
    data.pszHTML = text;
    return data;
}

// The name of the first sub-key of a class, as the programs read it
// (at most 20 characters); empty when there is none.
std::u16string FirstSubKey(LPCWSTR classKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, classKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return u"";
    // Twenty characters and the terminating null. RegEnumKeyEx takes the length with room for the
    // null and gives it back without it, so a key named 7 comes back with length 1 and the string
    // below is built from exactly that.
    WCHAR name[21];
    DWORD length = 21;
    LONG result = RegEnumKeyEx(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    // Closed before the result is looked at, so the handle is released whether or not a sub-key
    // was found.
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::u16string(name, length) : u"";
}

// Reads the notification's place in the bubble. Zero means that it is not there, and of two that
// are, the larger value belongs to the newer. A failed read is reported by EXPECT, since ASSERT
// cannot be used in a function that returns a value.
DWORD OrderOf(LPCWSTR classKey, DWORD id)
{
    // The sub-key is the id in decimal, so id 7 is read from the class key followed by \7.
    std::u16string key = std::u16string(classKey) + u"\\" + WideFromUtf8(std::to_string(id));
    DWORD order = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), kNotificationOrderValue, &order), S_OK);
    return order;
}

// A device with the bubble window of the shell played by a test program.
class Notifications : public testing::Test {
protected:
    // The initialiser uses device_, which works because device_ is declared before shell_ and so
    // is built first.
    Notifications() : shell_(device_.Start("shell"))
    {
        // The window is created from within the shell program, which is why its messages are later
        // found among those taken of "shell".
        shell_.Run([&] {
            WNDCLASS wc{};
            wc.lpfnWndProc = fixture::RecordingProc;
            wc.lpszClassName = u"WinCENotify";
            RegisterClass(&wc);
            bubble_ =
                CreateWindowEx(0, u"WinCENotify", u"WinCENotify", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            // The recorder's name table is shared, so it is changed under its lock. The lock is
            // taken after CreateWindowEx has returned, because creating a window already calls its
            // procedure.
            std::lock_guard<std::mutex> guard(fixture::CurrentRecorder()->lock);
            // Messages to this window are recorded under this name, and Told checks for it.
            fixture::CurrentRecorder()->names[bubble_] = "shell.bubble";
        });
        // The calls that follow are made as the driver program. The tests repeat this after
        // fixture steps such as TakeOf or Control and before they call the platform directly.
        device_.UseDriver();
    }
    // The ids the bubble was told of, in order.
    std::vector<WPARAM> Told()
    {
        // Taking the messages also removes them, so a second call returns what has arrived since
        // the first. The message carries the id and not the class: notifications 1 of two classes
        // come back as {1, 1}.
        std::vector<WPARAM> ids;
        for (const fixture::Seen& seen : device_.TakeOf("shell")) {
            EXPECT_EQ(seen.window, "shell.bubble");
            EXPECT_EQ(seen.message, static_cast<UINT>(WM_NOTIFY));
            EXPECT_EQ(seen.lParam, "0");
            ids.push_back(seen.wParam);
        }
        device_.UseDriver();
        return ids;
    }

    // Must stay ahead of shell_, which refers to a program started on this device.
    fixture::Device device_;
    fixture::Program& shell_;
    HWND bubble_ = nullptr;
};

// Follows one notification through three views of the same data: the structure that
// SHNotificationGetData fills, the registry values below the class key, and the message to the
// bubble.
TEST_F(Notifications, ReadBackThroughTheCallsAndTheRegistry)
{
    SHNOTIFICATIONDATA data = Data(kSmsClass, 7, SHNF_DISPLAYON, u"Anna", u"See you at 8");
    ASSERT_EQ(SHNotificationAdd(&data), S_OK);

    SHNOTIFICATIONDATA read{};
    ASSERT_EQ(SHNotificationGetData(&kSmsClass, 7, &read), S_OK);
    EXPECT_EQ(read.dwID, 7u);
    EXPECT_EQ(read.grfFlags, SHNF_DISPLAYON);
    EXPECT_EQ(std::u16string(read.pszTitle), u"Anna");
    EXPECT_EQ(std::u16string(read.pszHTML), u"See you at 8");
    // A CLSID is 4 + 2 + 2 + 8 bytes with no padding, so comparing the raw memory compares exactly
    // its fields.
    EXPECT_EQ(std::memcmp(&read.clsid, &kSmsClass, sizeof(CLSID)), 0);
    // The texts read back are the caller's to release with LocalFree, which is why each successful
    // read in these tests ends with two such calls.
    LocalFree(const_cast<LPWSTR>(read.pszTitle));
    LocalFree(const_cast<LPWSTR>(read.pszHTML));

    // The key a program opens with the class as it spells it, the id as the
    // name of its first sub-key.
    EXPECT_EQ(FirstSubKey(kSmsKey), u"7");
    WCHAR text[64];
    std::u16string key = std::u16string(kSmsKey) + u"\\7";
    // The size is given in characters, not bytes, and matches the array above.
    ASSERT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, key.c_str(), kNotificationTitleValue, text, 64), S_OK);
    EXPECT_EQ(std::u16string(text), u"Anna");
    ASSERT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, key.c_str(), kNotificationTextValue, text, 64), S_OK);
    EXPECT_EQ(std::u16string(text), u"See you at 8");
    DWORD flags = 0;
    ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), kNotificationFlagsValue, &flags), S_OK);
    EXPECT_EQ(flags, SHNF_DISPLAYON);
    EXPECT_EQ(Told(), std::vector<WPARAM>{7});
}

// Clears a class the way a program does: read the name of the first sub-key, turn it into a
// number, remove that id. When the last notification goes, the class key goes with it, so opening
// it must fail and not show an empty key.
TEST_F(Notifications, RemovingTheFirstSubKeyLeavesNothingOfTheClass)
{
    SHNOTIFICATIONDATA data = Data(kSmsClass, 3, SHNF_SILENT, u"Anna", u"Hi");
    ASSERT_EQ(SHNotificationAdd(&data), S_OK);
    std::u16string first = FirstSubKey(kSmsKey);
    ASSERT_EQ(first, u"3");
    // The sub-key's name is the decimal id, so _wtoi turns "3" back into the 3 that was added.
    EXPECT_EQ(SHNotificationRemove(&kSmsClass, static_cast<DWORD>(_wtoi(first.c_str()))), S_OK);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSmsKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The same id a second time is reported as missing, as is the read below.
    EXPECT_EQ(SHNotificationRemove(&kSmsClass, 3), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    SHNOTIFICATIONDATA read{};
    EXPECT_EQ(SHNotificationGetData(&kSmsClass, 3, &read), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(Told().empty()) << "a silent notification does not go to the bubble";
}

// Follows the order value through four steps: two adds, a forced update that moves the older one
// to the front, a text update that leaves it in place, and a silent update that sets it to zero.
TEST_F(Notifications, AForcedUpdateBringsAReminderUpAgain)
{
    SHNOTIFICATIONDATA first = Data(kReminderClass, 1, SHNF_DISPLAYON, u"Reminder", u"Dentist");
    // The same id as the reminder but another class. Ids are kept per class, so the two do not
    // collide.
    SHNOTIFICATIONDATA second = Data(kSmsClass, 1, SHNF_DISPLAYON, u"Anna", u"Hi");
    ASSERT_EQ(SHNotificationAdd(&first), S_OK);
    ASSERT_EQ(SHNotificationAdd(&second), S_OK);
    EXPECT_LT(OrderOf(kReminderKey, 1), OrderOf(kSmsKey, 1));
    EXPECT_EQ(Told(), (std::vector<WPARAM>{1, 1}));

    // As the lock screen refreshes the pending reminder: the flags alone.
    SHNOTIFICATIONDATA refresh =
        Data(kReminderClass, 1, SHNF_FORCEMESSAGE | SHNF_DISPLAYON | SHNF_SILENT, nullptr, nullptr);
    // The mask names the flags alone, so the null title and text in the structure are not stored;
    // the read below still finds the old ones.
    ASSERT_EQ(SHNotificationUpdate(SHNUM_FLAGS, &refresh), S_OK);
    EXPECT_GT(OrderOf(kReminderKey, 1), OrderOf(kSmsKey, 1)) << "the newest in the bubble";
    EXPECT_EQ(Told(), std::vector<WPARAM>{1});
    SHNOTIFICATIONDATA read{};
    ASSERT_EQ(SHNotificationGetData(&kReminderClass, 1, &read), S_OK);
    // The three flags together: 0x08 + 0x10 + 0x20 = 0x38. SHNF_SILENT among them does not keep
    // the notification out when SHNF_FORCEMESSAGE is set too.
    EXPECT_EQ(read.grfFlags, 0x38u);
    EXPECT_EQ(std::u16string(read.pszTitle), u"Reminder") << "texts the mask does not name stay";
    EXPECT_EQ(std::u16string(read.pszHTML), u"Dentist");
    LocalFree(const_cast<LPWSTR>(read.pszTitle));
    LocalFree(const_cast<LPWSTR>(read.pszHTML));

    // New texts leave its place; silent flags take it out of the bubble.
    DWORD order = OrderOf(kReminderKey, 1);
    // The zero flags here are ignored because the mask below names the title and the text. Were
    // they stored, the reminder would lose its place, as the NoFlags case further down shows.
    SHNOTIFICATIONDATA texts = Data(kReminderClass, 1, 0, u"Reminder", u"Dentist at 3");
    ASSERT_EQ(SHNotificationUpdate(SHNUM_TITLE | SHNUM_HTML, &texts), S_OK);
    EXPECT_EQ(OrderOf(kReminderKey, 1), order);
    SHNOTIFICATIONDATA silent = Data(kReminderClass, 1, SHNF_SILENT, nullptr, nullptr);
    ASSERT_EQ(SHNotificationUpdate(SHNUM_FLAGS, &silent), S_OK);
    // Zero is the mark of a notification outside the bubble.
    EXPECT_EQ(OrderOf(kReminderKey, 1), 0u);
    // Covers both updates since the last look: neither the new texts nor the silent flags send the
    // bubble a message.
    EXPECT_TRUE(Told().empty());
}

// Puts a registry watch on the flags value of a notification that does not exist yet, then adds,
// updates and removes it. Each of the three steps must reach the watching window as one message.
TEST_F(Notifications, RegistryWatchesSeeEveryChange)
{
    std::u16string key = std::u16string(kSmsKey) + u"\\5";
    HWND watcher = shell_.NewWindow("watcher", 0);
    device_.UseDriver();
    HREGNOTIFY notify = nullptr;
    // The watch is registered while neither the key nor the value is there, so that the add itself
    // counts as a change. The null condition puts no filter on the changes.
    ASSERT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, key.c_str(), kNotificationFlagsValue, watcher, WM_APP + 1, 9,
                                   nullptr, &notify),
              S_OK);
    SHNOTIFICATIONDATA data = Data(kSmsClass, 5, SHNF_SILENT, u"Anna", u"Hi");
    ASSERT_EQ(SHNotificationAdd(&data), S_OK);
    // The same structure is used again with new flags; the texts in it do not matter to an update
    // that names the flags alone.
    data.grfFlags = SHNF_DISPLAYON;
    ASSERT_EQ(SHNotificationUpdate(SHNUM_FLAGS, &data), S_OK);
    ASSERT_EQ(SHNotificationRemove(&kSmsClass, 5), S_OK);
    std::vector<std::pair<UINT, WPARAM>> seen;
    // The update to SHNF_DISPLAYON also sends WM_NOTIFY to the bubble, which belongs to the same
    // program, so the messages are sorted out by window.
    for (const fixture::Seen& s : device_.TakeOf("shell"))
        if (s.window == "shell.watcher") seen.emplace_back(s.message, s.wParam);
    device_.UseDriver();
    // The message's wParam carries the new value of the flags, and the removal of the value
    // arrives as 0.
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{
                        {WM_APP + 1, SHNF_SILENT}, {WM_APP + 1, SHNF_DISPLAYON}, {WM_APP + 1, 0}}));
    RegistryCloseNotification(notify);
}

// ---- which notifications go to the bubble ---------------------------------------

struct BubbleCase {
    // Also becomes part of the test's name, in which GoogleTest accepts letters and digits but no
    // spaces.
    const char* name;
    DWORD flags;
    bool withOptions;  // the reminder class's options exist...
    DWORD options;     // ...with these bits
    // Whether the notification must get an order value and a message to the bubble; the test
    // checks both against this one field.
    bool shown;
};
// GoogleTest finds this by argument lookup and prints the name in place of the structure's raw
// bytes.
void PrintTo(const BubbleCase& c, std::ostream* out) { *out << c.name; }

// The two options values differ in bit 0x08 alone: 0x0F has it and lets SHNF_DISPLAYON through,
// 0x07 lacks it and keeps it out. The last row shows that SHNF_FORCEMESSAGE passes even with 0x07.
// Without options SHNF_DISPLAYON is shown.
const BubbleCase kBubbleCases[] = {
    {"DisplayOn", SHNF_DISPLAYON, false, 0, true},
    {"ForceMessage", SHNF_FORCEMESSAGE, false, 0, true},
    {"SilentAlone", SHNF_SILENT, false, 0, false},
    {"NoFlags", 0, false, 0, false},
    {"DisplayOnWithScreenMessages", SHNF_DISPLAYON, true, 0x0F, true},
    {"DisplayOnWithoutScreenMessages", SHNF_DISPLAYON, true, 0x07, false},
    {"ForcedWithoutScreenMessages", SHNF_FORCEMESSAGE | SHNF_DISPLAYON | SHNF_SILENT, true, 0x07, true},
};

// Takes the device and the bubble window from Notifications and adds the case, so every row runs
// on a fresh device whose registry holds no options from the row before.
class Bubble : public Notifications, public testing::WithParamInterface<BubbleCase> {};

TEST_P(Bubble, TakesWhatAsksForItAndWhatTheClassAllows)
{
    const BubbleCase& c = GetParam();
    if (c.withOptions) {
        // Written before the notification is added, because the choice is made at the add.
        ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kReminderOptions, u"Options", c.options), S_OK);
    }
    SHNOTIFICATIONDATA data = Data(kReminderClass, 4, c.flags, u"Reminder", u"Dentist");
    ASSERT_EQ(SHNotificationAdd(&data), S_OK);
    // The place in the registry and the message to the bubble are two signs of one decision and
    // have to agree.
    EXPECT_EQ(OrderOf(kReminderKey, 4) != 0, c.shown);
    EXPECT_EQ(Told(), c.shown ? std::vector<WPARAM>{4} : std::vector<WPARAM>{});
}

INSTANTIATE_TEST_SUITE_P(Notifications, Bubble, testing::ValuesIn(kBubbleCases),
                         [](const testing::TestParamInfo<BubbleCase>& info) { return info.param.name; });

// ---- errors ------------------------------------------------------------------------

TEST_F(Notifications, RefusesWhatItCannotDo)
{
    SHNOTIFICATIONDATA data = Data(kSmsClass, 2, SHNF_SILENT, u"Anna", u"Hi");
    ASSERT_EQ(SHNotificationAdd(&data), S_OK);
    // An id already in use is refused; changing an existing notification is the job of
    // SHNotificationUpdate.
    EXPECT_EQ(SHNotificationAdd(&data), HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
    SHNOTIFICATIONDATA other = Data(kSmsClass, 9, SHNF_SILENT, u"Anna", u"Hi");
    EXPECT_EQ(SHNotificationUpdate(SHNUM_FLAGS, &other), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(SHNotificationAdd(nullptr), E_INVALIDARG);
    EXPECT_EQ(SHNotificationUpdate(SHNUM_FLAGS, nullptr), E_INVALIDARG);
    EXPECT_EQ(SHNotificationRemove(nullptr, 2), E_INVALIDARG);
    EXPECT_EQ(SHNotificationGetData(&kSmsClass, 2, nullptr), E_INVALIDARG);

    // One character over each limit. The two strings are tried one at a time, so that each check
    // is seen to refuse by itself.
    std::u16string longTitle(kNotificationTitleLength + 1, u'x'), longText(kNotificationTextLength + 1, u'y');
    SHNOTIFICATIONDATA tooLong = Data(kSmsClass, 10, SHNF_DISPLAYON, longTitle.c_str(), u"Hi");
    EXPECT_EQ(SHNotificationAdd(&tooLong), E_INVALIDARG);
    tooLong = Data(kSmsClass, 10, SHNF_DISPLAYON, u"Anna", longText.c_str());
    EXPECT_EQ(SHNotificationAdd(&tooLong), E_INVALIDARG);
    // Id 10 does not exist at this point, since both adds above failed. The answer is still
    // E_INVALIDARG and not the missing-file error, so the length is checked before the
    // notification is looked up.
    EXPECT_EQ(SHNotificationUpdate(SHNUM_HTML, &tooLong), E_INVALIDARG);
    // The longest texts fit.
    longTitle.pop_back();
    // Now both strings are exactly as long as the limits, which therefore do not count the
    // terminating null.
    longText.pop_back();
    SHNOTIFICATIONDATA longest = Data(kSmsClass, 10, SHNF_SILENT, longTitle.c_str(), longText.c_str());
    EXPECT_EQ(SHNotificationAdd(&longest), S_OK);
    // The class now holds 2 and 10. Names sort as text, and "10" comes before "2".
    EXPECT_EQ(FirstSubKey(kSmsKey), u"10") << "ids as names, in the registry's order";
}

// ---- the notify command ------------------------------------------------------------

TEST_F(Notifications, CommandAddsListsAndRemoves)
{
    // The command prints the id it chose. No flags are given here, and the listing below shows
    // that 0x10 is then stored.
    EXPECT_EQ(device_.Control({"notify", "add", "sms", "--title", "Anna", "--text", "Hi there"}), "1\n");
    // The class name is taken in either case and the options in any order. The flags 0x20 are
    // silent, so this one gets order 0 and no message to the bubble.
    EXPECT_EQ(device_.Control({"notify", "add", "SMS", "--text", "Later", "--title", "Ben", "--flags", "0x20"}), "2\n");
    // The class may be given in braces with lower-case digits. Ids count per class, hence 1 again.
    // The flags are decimal here: 56 is 0x38.
    EXPECT_EQ(device_.Control({"notify", "add", "{15f11f90-8a5f-454c-89fc-ba9b7aab0cad}", "--title", "Reminder",
                               "--text", "Dentist", "--flags", "56"}),
              "1\n");
    // The lines are sorted by class and then by id, not by age. The order numbers run across the
    // classes: Anna came first with 1, the reminder second with 2, and Ben has 0 for being silent.
    EXPECT_EQ(device_.Control({"notify", "list"}),
              "{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD} 1 reminder flags 0x38 order 2 \"Reminder\" \"Dentist\"\n"
              "{A877D65B-239C-47A7-9304-0D347F580408} 1 sms flags 0x10 order 1 \"Anna\" \"Hi there\"\n"
              "{A877D65B-239C-47A7-9304-0D347F580408} 2 sms flags 0x20 order 0 \"Ben\" \"Later\"\n");
    std::string out;
    device_.UseDriver();
    // The last argument asks for the JSON form, in which the flags are a decimal number: 0x20 is
    // printed as 32.
    ASSERT_TRUE(testing_platform::Control({"notify", "list"}, out, true));
    EXPECT_NE(out.find("{\"class\": \"{A877D65B-239C-47A7-9304-0D347F580408}\", \"name\": \"sms\", \"id\": 2, "
                       "\"flags\": 32, \"order\": 0, \"title\": \"Ben\", \"text\": \"Later\"}"),
              std::string::npos)
        << out;
    // Anna and the reminder, both with id 1; the silent one of Ben adds nothing.
    EXPECT_EQ(Told(), (std::vector<WPARAM>{1, 1}));

    device_.Control({"notify", "remove", "sms", "1"});
    SHNOTIFICATIONDATA read{};
    EXPECT_EQ(SHNotificationGetData(&kSmsClass, 1, &read), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FirstSubKey(kSmsKey), u"2");
    // Ids 1 and 2 were given out and 1 is gone. The next is one above the highest left, 2 + 1 = 3;
    // the gap is not filled.
    EXPECT_EQ(device_.Control({"notify", "add", "sms", "--title", "Cleo", "--text", "Hello"}), "3\n")
        << "a new id above the class's last";
}

struct BadCommand {
    const char* name;
    // The whole command line, with the command's own name as the first word.
    std::vector<std::string> args;
};
void PrintTo(const BadCommand& c, std::ostream* out) { *out << c.name; }

// One mistake per row. 0x100000000 is one more than a 32-bit value can hold. RemoveMissing is well
// formed and fails because the fresh device has no notification to remove.
const BadCommand kBadCommands[] = {
    {"NoVerb", {"notify"}},
    {"UnknownVerb", {"notify", "show"}},
    {"UnknownClassName", {"notify", "add", "calls", "--title", "T", "--text", "X"}},
    {"ClassWithoutBraces", {"notify", "add", "A877D65B-239C-47A7-9304-0D347F580408", "--title", "T", "--text", "X"}},
    {"ClassNotHex", {"notify", "add", "{A877D65B-239C-47A7-9304-0D347F58040G}", "--title", "T", "--text", "X"}},
    {"NoText", {"notify", "add", "sms", "--title", "T"}},
    {"OptionWithoutValue", {"notify", "add", "sms", "--title", "T", "--text"}},
    {"TitleTwice", {"notify", "add", "sms", "--title", "T", "--title", "U", "--text", "X"}},
    {"UnknownOption", {"notify", "add", "sms", "--title", "T", "--text", "X", "--icon", "1"}},
    {"FlagsNotANumber", {"notify", "add", "sms", "--title", "T", "--text", "X", "--flags", "loud"}},
    {"FlagsTooLarge", {"notify", "add", "sms", "--title", "T", "--text", "X", "--flags", "0x100000000"}},
    {"FlagsNegative", {"notify", "add", "sms", "--title", "T", "--text", "X", "--flags", "-1"}},
    {"TextTooLong", {"notify", "add", "sms", "--title", "T", "--text", std::string(kNotificationTextLength + 1, 'x')}},
    {"RemoveWithoutId", {"notify", "remove", "sms"}},
    {"RemoveIdNotANumber", {"notify", "remove", "sms", "one"}},
    {"RemoveMissing", {"notify", "remove", "sms", "1"}},
    {"ListWithArguments", {"notify", "list", "sms"}},
};

class NotifyCommandErrors : public testing::TestWithParam<BadCommand> {};

TEST_P(NotifyCommandErrors, FailWithAMessageAndChangeNothing)
{
    fixture::Device device;
    device.UseDriver();
    std::string out;
    // Called directly and not through the device, because here the failure and its message are the
    // expected result.
    EXPECT_FALSE(testing_platform::Control(GetParam().args, out));
    EXPECT_FALSE(out.empty());
    // An empty listing prints nothing at all, so any output would be a notification left behind by
    // a refused add.
    EXPECT_EQ(device.Control({"notify", "list"}), "");
}

INSTANTIATE_TEST_SUITE_P(Notifications, NotifyCommandErrors, testing::ValuesIn(kBadCommands),
                         [](const testing::TestParamInfo<BadCommand>& info) { return info.param.name; });

}  // namespace
