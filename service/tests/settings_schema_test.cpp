// The suite key's schema: what a first run writes, value by value, and what
// a later load keeps, rewrites and forces.
#include "service/tests/service_fixture.h"

#include "platform/error.h"

#include <cstring>

using namespace service_test;

namespace {

// The same key that SuiteKeyExists creates and that StoreText opens through suite::kSuiteKey; all
// three must agree, or the tests would read a key the load never touches.
constexpr const char* kKey = "HKCU\\Software\\Holvane\\Kelvo";

// One expected row of the service's table, spelled out by hand and not derived from
// kSettingsSchema, so that a default, size or rewrite rule changed in the service fails here until
// this table is changed too.
struct SchemaRow {
    const char* name;
    OptionType type;
    const char* data;  // the default as `reg get` prints it
    // Counted in bytes, not characters, and for texts it includes the terminator: 60 bytes are 30
    // two-byte characters, so the longest ClockPath that is kept has 29.
    DWORD readSize;
    // Unreadable values are written on a first run and again whenever a later load finds them
    // missing or of the wrong size. Never values are not written by either, though a stored one is
    // still read. FirstRunOnly is written with the two boxes and left absent afterwards.
    Rewrite rewrite;
};

constexpr OptionType B = OptionType::Byte;
constexpr OptionType D = OptionType::Dword;
constexpr OptionType T = OptionType::Text;
// Yes and No answer whether a later load puts the default back. The one FirstRunOnly row fits
// neither and is spelled out in the table.
constexpr Rewrite Yes = Rewrite::Unreadable;
constexpr Rewrite No = Rewrite::Never;

// In the order of the load.
const SchemaRow kSchema[] = {
    {"DebugOn", B, "00", 1, No},
    {"CallerIDKeyDelay", D, "70", 4, No},
    {"AutoStart", B, "01", 1, Yes},
    {"BlankStart", B, "01", 1, Yes},
    {"IdleStart", B, "01", 1, Yes},
    {"OffLCD", B, "11", 1, Yes},
    {"BlankScreen", B, "00", 1, Yes},
    {"ACIdleStart", B, "00", 1, Yes},
    {"ACOffLCD", B, "00", 1, Yes},
    {"ACBlankScreen", B, "00", 1, Yes},
    {"BlankOnTalk", B, "00", 1, Yes},
    {"ACBlankOnTalk", B, "00", 1, Yes},
    {"BlankOnTalkDelayMS", D, "300", 4, Yes},
    {"CallerID", B, "00", 1, Yes},
    {"PowerButtonEndCall", B, "01", 1, Yes},
    {"Slide2Answer", B, "00", 1, Yes},
    {"Slide2End", B, "00", 1, Yes},
    {"ZqAAnsKey", B, "00", 1, Yes},
    {"ZqAEndKey", B, "01", 1, Yes},
    {"SendBusySMS", B, "00", 1, Yes},
    {"CanonicalFormat", B, "00", 1, Yes},
    {"TextShadow", B, "00", 1, Yes},
    {"CurtainAlpha", B, "0f", 1, Yes},
    {"DialedID", B, "00", 1, No},
    {"ShowAppointment", B, "00", 1, Yes},
    {"AppointmentDays", B, "07", 1, Yes},
    {"AppointmentLine", B, "00", 1, Yes},
    {"AlignAppointment", B, "01", 1, Yes},
    {"DpadOn", B, "00", 1, Yes},
    {"ShowTask", B, "01", 1, Yes},
    {"ShowAlarm", B, "01", 1, Yes},
    {"ShowWeather", B, "00", 1, Yes},
    {"NoPowerSuspend", B, "00", 1, Yes},
    {"KoreanSMSpatch", B, "00", 1, No},
    {"DisplayMode", B, "01", 1, Yes},
    {"NoSoftKey", B, "00", 1, Yes},
    {"GifSpeed", B, "00", 1, Yes},
    {"WallpaperChangeTime", B, "00", 1, Yes},
    {"WallpaperRandom", B, "00", 1, Yes},
    {"TopmostCurtain", B, "01", 1, Yes},
    {"TopCurtain", B, "01", 1, Yes},
    {"BottomCurtain", B, "01", 1, Yes},
    {"GifEndless", B, "00", 1, Yes},
    {"ExceptionEXEisFG", B, "01", 1, Yes},
    {"WakeUpDelayMS", D, "500", 4, Yes},
    {"UnlockOnRotate", B, "00", 1, Yes},
    {"ActionOnAC", B, "01", 1, Yes},
    {"StylusOutUnlock", B, "01", 1, Yes},
    {"StylusInLock", B, "00", 1, Yes},
    {"VolumeControl", B, "00", 1, Yes},
    {"TransparentVC", B, "00", 1, Yes},
    {"AlwaysHideIncoming", B, "01", 1, Yes},
    {"NoTunara", B, "00", 1, Yes},
    {"TunaraControl", B, "01", 1, Yes},
    {"NoKeyBoardHook", B, "01", 1, Yes},
    {"ShowMMS", B, "00", 1, Yes},
    {"ShowBattery", B, "01", 1, Yes},
    {"HPstartTunara", B, "01", 1, Yes},
    {"HPcloseTunara", B, "00", 1, Yes},
    {"Unlock2Home", B, "00", 1, Yes},
    {"IgnoreScreenRotation", B, "00", 1, Yes},
    {"DigitalBattery", B, "00", 0, Rewrite::FirstRunOnly},
    {"SliderInertia", B, "00", 1, Yes},
    {"VibrateOnConnect", B, "00", 1, Yes},
    {"PasswordLock", B, "00", 1, Yes},
    {"HapticFeedback", B, "00", 1, Yes},
    {"PasswordTime", D, "0", 4, Yes},
    {"NoManilaLock", B, "00", 1, Yes},
    {"LockNotification", B, "00", 1, Yes},
    {"ShowEmailPreview", B, "00", 1, Yes},
    {"ShowSMSPreview", B, "00", 1, Yes},
    {"ShowMMSPreview", B, "00", 1, Yes},
    {"DelayUnknownCallerMS", D, "3000", 4, Yes},
    {"DelayBootUpMS", D, "5000", 4, Yes},
    {"AutoDismissNotification", B, "00", 1, Yes},
    {"ShowAllDay", B, "01", 1, Yes},
    {"ShowOwnerInfo", B, "00", 1, Yes},
    {"VibrationLED", B, "ff", 1, Yes},  // no LED found on the device
    {"DontHideTaskBar", B, "00", 1, No},
    {"TimeFormat", T, "H':'mm", 260, Yes},
    {"Time2Format", T, "H':'mm", 260, Yes},
    {"DateFormat", T, "dddd', 'd MMMM", 260, Yes},
    {"AppointmentTimeFormat", T, "h':'mmt", 260, Yes},
    {"AppointmentDateFormat", T, "", 260, Yes},
    {"Wallpaper", T, "", 520, Yes},
    {"WallpaperL", T, "", 520, Yes},
    {"LockSound", T, "", 520, Yes},
    {"UnlockSound", T, "", 520, Yes},
    {"UnlockRunEXE", T, "", 260, Yes},
    {"ClockPath", T, "clock\\", 60, Yes},
    {"Clock2Path", T, "", 60, Yes},
};

// Builds the text RegGet is compared with. Only the type's prefix is added, since data is already
// in printed form: OffLCD gives "REG_BINARY 11", and an empty text gives "REG_SZ " with the space
// at its end, which RegGet keeps because it strips only a newline.
std::string Printed(const SchemaRow& row)
{
    switch (row.type) {
    case OptionType::Byte: return std::string("REG_BINARY ") + row.data;
    case OptionType::Dword: return std::string("REG_DWORD ") + row.data;
    case OptionType::Text: return std::string("REG_SZ ") + row.data;
    }
    // Reached only by a type without a case above; the empty string then matches no printed value,
    // so the comparison fails.
    return "";
}

// Only for a device whose suite key exists. On a first run the load waits in its boxes, and Join
// would wait with it while nobody presses OK. Unlike ServiceRun, this clears no globals, so a
// second load in one test starts from the settings the first one left.
void LoadOnServiceThread(fixture::Device& device)
{
    ServiceThread load(device, [] { LoadSettings(); });
    // Once joined, the load has finished, so the caller may read settings, service and the
    // registry without a race.
    load.Join();
}

// Compares by position, so the two tables must agree in order as well as in content; a row added
// to the service's schema needs its counterpart at the same place in kSchema.
TEST(SettingsSchema, TheServiceKnowsEveryValueOfTheTable)
{
    // Has to stop the test when it fails: the loop runs to the service's count and would read past
    // the end of a shorter kSchema.
    ASSERT_EQ(kSettingsSchemaCount, std::size(kSchema));
    for (size_t i = 0; i < kSettingsSchemaCount; ++i) {
        SCOPED_TRACE(kSchema[i].name);
        // The schema entry holds just the option and its rewrite rule; name, type and read size
        // come from the option's own row.
        const SuiteOptionRow& row = SuiteRow(kSettingsSchema[i].option);
        EXPECT_EQ(Utf8FromWide(row.name), kSchema[i].name);
        EXPECT_EQ(row.type, kSchema[i].type);
        EXPECT_EQ(row.readSize, kSchema[i].readSize);
        EXPECT_EQ(kSettingsSchema[i].rewrite, kSchema[i].rewrite);
    }
}

// The load blocks in each box, so it runs on its own thread while the test's thread presses OK.
// The captions come back in the order shown, which also checks that the licence precedes the
// disclaimer.
TEST(SettingsSchema, FirstRunShowsBothBoxesThenWritesEveryDefault)
{
    fixture::Device device(WithSuite());
    ServiceThread load(device, [] { LoadSettings(); });
    EXPECT_EQ(AnswerFirstStartBoxes(device), (std::vector<std::string>{"FREEWARE LICENSE", "DISCLAIMER"}));
    // The defaults may still be on their way into the registry after the second box closes, so
    // nothing is read before the load has ended.
    load.Join();
    for (const SchemaRow& row : kSchema) {
        SCOPED_TRACE(row.name);
        // Only Never rows may be missing here. DigitalBattery, the FirstRunOnly row, must be
        // present as "REG_BINARY 00", which sets this run apart from the next test's.
        EXPECT_EQ(RegGet(device, kKey, row.name), row.rewrite == Rewrite::Never ? "absent" : Printed(row));
    }
    EXPECT_EQ(RegGet(device, kKey, "IncomingText"), "absent");
    // The lists in the subkeys are written in full too: slot 5 has a built-in program name, while
    // slot 19 and the launcher's parameters are stored as empty texts rather than left out.
    EXPECT_EQ(RegGet(device, std::string(kKey) + "\\Exceptions", "ExceptionEXE05"), "REG_SZ wmplayer.exe");
    EXPECT_EQ(RegGet(device, std::string(kKey) + "\\Exceptions", "ExceptionEXE19"), "REG_SZ ");
    EXPECT_EQ(RegGet(device, std::string(kKey) + "\\ZqVEXE", "8Parameters"), "REG_SZ ");
    // A first run keeps the built-in values in memory.
    EXPECT_EQ(settings.dontHideTaskBar, 0);
    EXPECT_EQ(std::u16string(service.incomingText), u"");
}

// The key's mere existence decides that this is no first run; SuiteKeyExists stores only
// DialNumber, which is not in the table, so each default found afterwards was written by this
// load.
TEST(SettingsSchema, AnExistingKeyShowsNoBoxAndGetsEveryRewrittenDefault)
{
    fixture::Device device(WithSuite());
    SuiteKeyExists(device);
    LoadOnServiceThread(device);
    EXPECT_EQ(device.Control({"dialog", "list"}), "");
    for (const SchemaRow& row : kSchema) {
        SCOPED_TRACE(row.name);
        // DigitalBattery moves to the absent side here, because its FirstRunOnly rule does not
        // apply once the key exists.
        EXPECT_EQ(RegGet(device, kKey, row.name), row.rewrite == Rewrite::Unreadable ? Printed(row) : "absent");
    }
}

// A stored state, a load, and what the registry and the service's
// variables then hold.
struct ReloadCase {
    // Also becomes part of the test's name, so it must be unique and made of letters and digits
    // only, as GoogleTest demands.
    const char* name;
    std::vector<std::vector<std::string>> stored;    // control commands after a first load
    std::vector<std::vector<std::string>> expected;  // {key, value, as `reg get` prints it}
    // Checks the globals after the second load, since a forced value often differs from the stored
    // one. It is nullptr where only the registry matters.
    std::function<bool()> memory;
};

// Not the fixture's Set, which takes the key first: here the key comes last and defaults to the
// suite key. String literals pick this overload, but a std::string as the first of four arguments
// would pick the fixture's and be taken for the key.
std::vector<std::string> Set(const char* value, const char* type, const std::string& data, const char* key = kKey)
{
    return {"reg", "set", key, value, type, data};
}
std::vector<std::string> Delete(const char* value, const char* key = kKey) { return {"reg", "delete", key, value}; }
// Makes texts of an exact length for the limits. With the terminator, 29 characters take 60 bytes,
// 129 take 260 and 259 take 520, each just filling its value's read size; one character more and
// the default replaces the text.
std::string Chars(size_t n) { return std::string(n, 'c'); }

// An entry of 49 characters fits its slot in memory. One of 50 leaves the slot empty but stays
// stored, unlike a suite text that is too long, which is overwritten.
const char* kExceptions = "HKCU\\Software\\Holvane\\Kelvo\\Exceptions";
// Launcher entries are written only when missing, as empty texts; even a 300-character file name
// must survive the load.
const char* kLaunchers = "HKCU\\Software\\Holvane\\Kelvo\\ZqVEXE";

// Two rules run through the cases. A value of the wrong size is replaced in the registry: OffLCD
// as a dword has 4 bytes instead of 1, so hex 11, or 17, comes back. A value of the right size but
// out of limits, or ruled out by another setting, is corrected in memory only: a stored
// AppointmentDays of c8, or 200, becomes 100, and a CallerIDKeyDelay of 50 becomes 70 while the
// registry keeps 50.
const ReloadCase kReloads[] = {
    {"FourByteFlagIsReplacedByTheOneByteDefault",
     {Set("OffLCD", "dword", "5")},
     {{kKey, "OffLCD", "REG_BINARY 11"}},
     [] { return settings.offLcd == 17; }},
    {"OneByteFlagIsKept",
     {Set("OffLCD", "binary", "05")},
     {{kKey, "OffLCD", "REG_BINARY 05"}},
     [] { return settings.offLcd == 5; }},
    {"TwoByteNumberIsReplaced",
     {Set("WakeUpDelayMS", "binary", "e8 03")},
     {{kKey, "WakeUpDelayMS", "REG_DWORD 500"}},
     [] { return settings.wakeUpDelayMs == 500; }},
    {"DeletedFlagIsWrittenAgain",
     {Delete("AutoStart")},
     {{kKey, "AutoStart", "REG_BINARY 01"}},
     [] { return settings.autoStart == 1; }},
    {"ValuesTheServiceNeverWritesStayAbsent",
     {},
     {{kKey, "DigitalBattery", "absent"}, {kKey, "DebugOn", "absent"}, {kKey, "KoreanSMSpatch", "absent"}},
     [] { return settings.debugOn == 0; }},
    {"SettingsProgramSpellingIsTheSameValue",
     {Set("Autostart", "binary", "00"), Set("WakeupDelayMS", "dword", "900")},
     {{kKey, "AutoStart", "REG_BINARY 00"}, {kKey, "WakeUpDelayMS", "REG_DWORD 900"}},
     [] { return settings.autoStart == 0 && settings.wakeUpDelayMs == 900; }},
    {"ClockPathOf29CharactersIsKept",
     {Set("ClockPath", "sz", Chars(29))},
     {{kKey, "ClockPath", "REG_SZ " + Chars(29)}},
     [] { return wcslen(settings.clockPath) == 29; }},
    {"ClockPathOf30CharactersIsReplaced",
     {Set("ClockPath", "sz", Chars(30))},
     {{kKey, "ClockPath", "REG_SZ clock\\"}},
     [] { return std::u16string(settings.clockPath) == u"clock\\"; }},
    {"ClockPathOf35CharactersIsReplaced",
     {Set("ClockPath", "sz", Chars(35))},
     {{kKey, "ClockPath", "REG_SZ clock\\"}},
     nullptr},
    {"UnlockRunExeOf129CharactersIsKept",
     {Set("UnlockRunEXE", "sz", Chars(129))},
     {{kKey, "UnlockRunEXE", "REG_SZ " + Chars(129)}},
     [] { return wcslen(settings.unlockRunExe) == 129; }},
    {"UnlockRunExeOf130CharactersIsReplaced",
     {Set("UnlockRunEXE", "sz", Chars(130))},
     {{kKey, "UnlockRunEXE", "REG_SZ "}},
     [] { return settings.unlockRunExe[0] == 0; }},
    {"WallpaperOf259CharactersIsKept",
     {Set("Wallpaper", "sz", Chars(259))},
     {{kKey, "Wallpaper", "REG_SZ " + Chars(259)}},
     [] { return wcslen(settings.wallpaper) == 259; }},
    {"PreviewsAreOffWithoutLockNotificationButStayStored",
     {Set("LockNotification", "binary", "00"), Set("ShowSMSPreview", "binary", "01")},
     {{kKey, "ShowSMSPreview", "REG_BINARY 01"}},
     [] { return settings.showSmsPreview == 0; }},
    {"PreviewsStayOnWithLockNotification",
     {Set("LockNotification", "binary", "01"), Set("ShowSMSPreview", "binary", "01")},
     {},
     [] { return settings.showSmsPreview == 1; }},
    {"KeyDelayHasAFloorInMemoryOnly",
     {Set("CallerIDKeyDelay", "dword", "50")},
     {{kKey, "CallerIDKeyDelay", "REG_DWORD 50"}},
     [] { return settings.callerIdKeyDelay == 70; }},
    {"UnknownCallerDelayHasAFloor",
     {Set("DelayUnknownCallerMS", "dword", "1000")},
     {{kKey, "DelayUnknownCallerMS", "REG_DWORD 1000"}},
     [] { return settings.delayUnknownCallerMs == 3000; }},
    {"AppointmentLimits",
     {Set("ShowAppointment", "binary", "09"), Set("AppointmentDays", "binary", "c8")},
     {{kKey, "ShowAppointment", "REG_BINARY 09"}},
     [] { return settings.showAppointment == 6 && settings.appointmentDays == 100; }},
    {"NoVolumeControlMeansNoHook",
     {Set("VolumeControl", "binary", "00"), Set("NoKeyBoardHook", "binary", "00")},
     {{kKey, "NoKeyBoardHook", "REG_BINARY 00"}},
     [] { return settings.noKeyboardHook == 1; }},
    {"NoCallerIdMeansNoDialingScreen", {Set("DialedID", "binary", "01")}, {}, [] { return settings.dialedId == 0; }},
    {"TwoPicturesStopTheWallpaperTimer",
     {Set("WallpaperChangeTime", "binary", "05"), Set("Wallpaper", "sz", "\\My Documents\\a.JPG"),
      Set("WallpaperL", "sz", "\\My Documents\\b.png")},
     {{kKey, "WallpaperChangeTime", "REG_BINARY 05"}},
     [] { return settings.wallpaperChangeTime == 0; }},
    {"AFolderKeepsTheWallpaperTimer",
     {Set("WallpaperChangeTime", "binary", "05"), Set("Wallpaper", "sz", "\\My Documents\\a.jpg"),
      Set("WallpaperL", "sz", "\\My Documents\\My Pictures\\")},
     {},
     [] { return settings.wallpaperChangeTime == 5; }},
    {"NoMusicPlayerMeansNoHeadsetRules",
     {Set("HPcloseTunara", "binary", "01")},
     {{kKey, "HPstartTunara", "REG_BINARY 01"}},
     [] { return settings.hpStartTunara == 0 && settings.hpCloseTunara == 0; }},
    {"MissingExceptionGetsItsDefault",
     {Delete("ExceptionEXE03", kExceptions), Delete("ExceptionEXE12", kExceptions)},
     {{kExceptions, "ExceptionEXE03", "REG_SZ SDDialer.exe"}, {kExceptions, "ExceptionEXE12", "REG_SZ "}},
     [] { return std::u16string(settings.exceptionExe[3]) == u"SDDialer.exe"; }},
    {"ExceptionTooLongForItsSlotStaysStored",
     {Set("ExceptionEXE00", "sz", Chars(50), kExceptions)},
     {{kExceptions, "ExceptionEXE00", "REG_SZ " + Chars(50)}},
     [] { return settings.exceptionExe[0][0] == 0; }},
    {"ExceptionOf49CharactersFitsItsSlot",
     {Set("ExceptionEXE07", "sz", Chars(49), kExceptions)},
     {},
     [] { return wcslen(settings.exceptionExe[7]) == 49; }},
    {"LongLauncherIsNeverWiped",
     {Set("0File", "sz", Chars(300), kLaunchers), Delete("3Parameters", kLaunchers)},
     {{kLaunchers, "0File", "REG_SZ " + Chars(300)}, {kLaunchers, "3Parameters", "REG_SZ "}},
     nullptr},
    {"IncomingTextFallsBackToNothing",
     {Delete("Default", "HKCU\\ControlPanel\\Notifications\\Phone")},
     {{kKey, "IncomingText", "absent"}},
     [] { return std::u16string(service.incomingText) == u"Nothing"; }},
    {"IncomingTextFallsBackToThePhoneName",
     {Set("Default", "sz", "Phone: incoming", "HKCU\\ControlPanel\\Notifications\\Phone")},
     {},
     [] { return std::u16string(service.incomingText) == u"Phone: incoming"; }},
    {"IncomingTextIsRead",
     {Set("IncomingText", "sz", "Phone - Incoming...")},
     {},
     [] { return std::u16string(service.incomingText) == u"Phone - Incoming..."; }},
    {"TaskBarStaysWhenTheStylusCanBeRead",
     {},
     {{kKey, "DontHideTaskBar", "absent"}},
     [] { return settings.dontHideTaskBar == 0; }},
    {"TaskBarIsNeverHiddenWithoutStylusSensor",
     {Delete("StylusOutStatus", "HKCU\\ControlPanel\\Keybd")},
     {},
     [] { return settings.dontHideTaskBar == 1; }},
    {"StoredDontHideTaskBarWins",
     {Delete("StylusOutStatus", "HKCU\\ControlPanel\\Keybd"), Set("DontHideTaskBar", "binary", "00")},
     {},
     [] { return settings.dontHideTaskBar == 0; }},
    {"DebugOnTurnsTheLogOn", {Set("DebugOn", "binary", "01")}, {}, [] { return logEnabled == 1; }},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ReloadCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ReloadCase& c, std::ostream* out) { *out << c.name; }

class Reload : public ::testing::TestWithParam<ReloadCase> {};

// Loads twice around the case's commands. The first load fills the key with defaults, so that a
// Delete has something to remove and the second load meets a complete key apart from what the case
// changed.
TEST_P(Reload, KeepsRewritesAndForces)
{
    const ReloadCase& c = GetParam();
    fixture::Device device(WithSuite());
    SuiteKeyExists(device);
    LoadOnServiceThread(device);
    for (const auto& command : c.stored) device.Control(command);
    LoadOnServiceThread(device);
    for (const auto& e : c.expected) EXPECT_EQ(RegGet(device, e[0], e[1]), e[2]) << e[1];
    // An empty std::function throws when called, so cases without a memory check are skipped here.
    if (c.memory) {
        EXPECT_TRUE(c.memory());
    }
    // The DebugOn case switches the log on for the whole test process; later tests must not
    // inherit that.
    logEnabled = 0;
}

INSTANTIATE_TEST_SUITE_P(SettingsSchema, Reload, ::testing::ValuesIn(kReloads),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) { return info.param.name; });

// Both loads share one settings object. The first turns the stored 9 into 6 in memory; after the
// value is deleted, the second must write the built-in 00. A load that took its default from the
// current variable would store 06.
TEST(SettingsSchema, ValueForcedByAnEarlierLoadIsNotWrittenAsItsDefault)
{
    fixture::Device device(WithSuite());
    SuiteKeyExists(device);
    device.Control(Set("ShowAppointment", "binary", "09"));
    LoadOnServiceThread(device);
    // Without the forced 6 in memory the rest would pass without proving anything.
    ASSERT_EQ(settings.showAppointment, 6);
    device.Control(Delete("ShowAppointment"));
    LoadOnServiceThread(device);
    EXPECT_EQ(RegGet(device, kKey, "ShowAppointment"), "REG_BINARY 00");
    EXPECT_EQ(settings.showAppointment, 0);
}

// As the settings program stores texts: without a terminator.
void StoreText(fixture::Device& device, const WCHAR* name, const std::u16string& text)
{
    device.UseDriver();
    HKEY key = nullptr;
    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs the helper to return void.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The size leaves out the terminator that REG_SZ data normally carries: 30 characters are
    // stored as exactly 60 bytes.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                  static_cast<DWORD>(text.size() * sizeof(WCHAR)));
    RegCloseKey(key);
}

// Covers the edge that texts stored with a terminator cannot reach. Thirty bare characters are 60
// bytes, which the read accepts but which leave no room for a terminator, so the default replaces
// them. Twenty-nine are 58 bytes and are kept, terminated in memory.
TEST(SettingsSchema, UnterminatedTextThatFillsTheReadSizeIsTooLong)
{
    fixture::Device device(WithSuite());
    SuiteKeyExists(device);
    LoadOnServiceThread(device);
    StoreText(device, u"ClockPath", std::u16string(30, u'c'));
    StoreText(device, u"Clock2Path", std::u16string(29, u'c'));
    LoadOnServiceThread(device);
    EXPECT_EQ(RegGet(device, kKey, "ClockPath"), "REG_SZ clock\\");
    EXPECT_EQ(std::u16string(settings.clock2Path), std::u16string(29, u'c'));
}

// Counterpart of the NoMusicPlayerMeansNoHeadsetRules case: with tunara.exe in the suite folder
// neither rule is forced to 0. Only HPcloseTunara has to be stored, since HPstartTunara is 1 by
// default.
TEST(SettingsSchema, MusicPlayerBesideTheServiceKeepsTheHeadsetRules)
{
    fixture::Device device(WithSuite({.kelvo = true, .tunara = true}));
    SuiteKeyExists(device);
    device.Control(Set("HPcloseTunara", "binary", "01"));
    LoadOnServiceThread(device);
    EXPECT_EQ(std::u16string(service.tunaraPath), u"\\Program Files\\Kelvo\\tunara.exe");
    EXPECT_EQ(settings.hpStartTunara, 1);
    EXPECT_EQ(settings.hpCloseTunara, 1);
}

// With no tunara.exe in the suite folder the path falls back to the player's own folder, although
// this setup creates no file there; the path alone does not show that the player is installed.
TEST(SettingsSchema, ProgramPathsAndTheMusicPlayersOwnFolder)
{
    fixture::Device device(WithSuite());
    SuiteKeyExists(device);
    LoadOnServiceThread(device);
    EXPECT_EQ(std::u16string(service.kelvoPath), u"\\Program Files\\Kelvo\\kelvo.exe");
    EXPECT_EQ(std::u16string(service.tunaraPath), u"\\Program Files\\Tunara\\tunara.exe");
}

}  // namespace

// Needs external linkage, hence its place outside the unnamed namespace: the fixture's ServiceRun
// assigns this same object. The test program must hold exactly one definition of it, or linking
// fails.
LogFile mainLog;
