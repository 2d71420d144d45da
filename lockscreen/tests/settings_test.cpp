// The options as kelvo reads them: read sizes, built-in values, the
// corrections, the text values with their sizes; and the lock and unlock
// sounds by sound profile.
#include "foundation/log.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/tests/theme_fixture.h"
#include "platform/sound.h"

#include <filesystem>
#include <sstream>

using lockfixture::LockScreen;
using lockfixture::ThemedLockScreen;

namespace {

// One stored value: REG_BINARY bytes, a REG_DWORD or a REG_SZ text.
struct Stored {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
};

Stored Byte(const char16_t* name, BYTE value) { return {name, REG_BINARY, {value}}; }
Stored Dword(const char16_t* name, DWORD value)
{
    // Lowest byte first, as REG_DWORD data lies in memory: 300 is 0x12C and becomes 2C 01 00 00.
    return {name, REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)}};
}
// Writes two bytes for each UTF-16 unit, the low one first. Without terminated the data ends with
// the last character, so the stored size alone tells the length: nineteen characters make 38
// bytes, or 40 with the terminator.
Stored Sz(const char16_t* name, const std::u16string& text, bool terminated = false)
{
    Stored stored{name, REG_SZ, {}};
    for (char16_t c : text) {
        stored.bytes.push_back(BYTE(c));
        stored.bytes.push_back(BYTE(c >> 8));
    }
    if (terminated) stored.bytes.insert(stored.bytes.end(), {0, 0});
    return stored;
}

// Puts the values under the suite's key before the program loads its options. RegCreateKeyEx opens
// the key if it is there already and makes it if not, so even an empty list leaves a key to read,
// and values not named in the list keep what they hold.
void Store(fixture::Device& device, const std::vector<Stored>& values)
{
    device.UseDriver();
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    for (const Stored& v : values)
        RegSetValueEx(key, v.name, 0, v.type, v.bytes.data(), static_cast<DWORD>(v.bytes.size()));
    RegCloseKey(key);
}

// One option as a number: what is stored, which member of the loaded settings to look at and what
// it must be. A double takes every DWORD without loss as well as a fraction such as 0.5.
struct NumberCase {
    const char* name;
    std::vector<Stored> stored;
    double (*field)(const LockSettings&);
    double expected;
};

class Options : public LockScreen, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(Options, ReadAndCorrected)
{
    Store(device, GetParam().stored);
    LockSettings loaded;
    kelvo.Run([&] {
        // Set before loading, as the shadow values are worked out from it during the load:
        // TextShadow 1 gives a shadowOffset of 1 here and 0 at normal density.
        scaleShift = 1;  // the vga phone's double density
        LoadLockSettings();
        loaded = lockSettings;
    });
    EXPECT_EQ(GetParam().field(loaded), GetParam().expected);
}

#define OPTION(member) [](const LockSettings& s) { return static_cast<double>(s.member); }

// Corrections the rows pin down: OffLCD 1 or 3 and ACOffLCD 4 rise to 5, while OffLCD 0 stays 0.
// Too large values are cut to their limit, and what is derived uses the cut value, so GifSpeed 200
// becomes 10 and then a factor of 1.0. PasswordTime 0xFFFFFFFF has to be compared unsigned, as a
// signed -1 would slip under the limit of 86400. A value of the wrong registry type counts as not
// stored. Some options depend on others: NoSoftKey switches DpadOn on and Slide2Answer off.
INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(
        NumberCase{"OffLCDDefault", {}, OPTION(OffLCD), 17},
        NumberCase{"OffLCDNever", {Byte(u"OffLCD", 0)}, OPTION(OffLCD), 0},
        NumberCase{"OffLCDThreeActsAsFive", {Byte(u"OffLCD", 3)}, OPTION(OffLCD), 5},
        NumberCase{"OffLCDOneActsAsFive", {Byte(u"OffLCD", 1)}, OPTION(OffLCD), 5},
        NumberCase{"OffLCDFiveStays", {Byte(u"OffLCD", 5)}, OPTION(OffLCD), 5},
        NumberCase{"OffLCDStoredAsDwordKeepsItsDefault", {Dword(u"OffLCD", 30)}, OPTION(OffLCD), 17},
        NumberCase{"ACOffLCDFourActsAsFive", {Byte(u"ACOffLCD", 4)}, OPTION(ACOffLCD), 5},
        NumberCase{"ShowAlarmStoredAsDwordKeepsItsDefault", {Dword(u"ShowAlarm", 0)}, OPTION(ShowAlarm), 1},
        NumberCase{"ShowAppointmentAtMostSix", {Byte(u"ShowAppointment", 9)}, OPTION(ShowAppointment), 6},
        NumberCase{"AlignAppointmentAtMostTwo", {Byte(u"AlignAppointment", 7)}, OPTION(AlignAppointment), 2},
        NumberCase{"GifSpeedAtMostTen", {Byte(u"GifSpeed", 25)}, OPTION(GifSpeed), 10},
        NumberCase{"GifSpeedFactor", {Byte(u"GifSpeed", 5)}, OPTION(gifSpeedFactor), 0.5},
        NumberCase{"GifSpeedFactorOfTheCutValue", {Byte(u"GifSpeed", 200)}, OPTION(gifSpeedFactor), 1.0},
        NumberCase{"SliderInertiaAtMostTen", {Byte(u"SliderInertia", 11)}, OPTION(SliderInertia), 10},
        NumberCase{"PasswordTimeDefault", {}, OPTION(PasswordTime), 0},
        NumberCase{"PasswordTime", {Dword(u"PasswordTime", 300)}, OPTION(PasswordTime), 300},
        NumberCase{"PasswordTimeActsAsADay", {Dword(u"PasswordTime", 100000)}, OPTION(PasswordTime), 86400},
        NumberCase{"PasswordTimeIsUnsigned", {Dword(u"PasswordTime", 0xFFFFFFFF)}, OPTION(PasswordTime), 86400},
        NumberCase{"NoSoftKeyTurnsTheDpadOn", {Byte(u"NoSoftKey", 1)}, OPTION(DpadOn), 1},
        NumberCase{
            "NoSoftKeyClearsSlideToAnswer", {Byte(u"NoSoftKey", 1), Byte(u"Slide2Answer", 1)}, OPTION(Slide2Answer), 0},
        NumberCase{"NoSoftKeyKeepsSlideToEnd", {Byte(u"NoSoftKey", 1), Byte(u"Slide2End", 1)}, OPTION(Slide2End), 1},
        NumberCase{"SlideToAnswerWithSoftKeys", {Byte(u"Slide2Answer", 1)}, OPTION(Slide2Answer), 1},
        NumberCase{"AutoDismissNeedsLockNotification",
                   {Byte(u"AutoDismissNotification", 1)},
                   OPTION(AutoDismissNotification),
                   0},
        NumberCase{"AutoDismissWithLockNotification",
                   {Byte(u"LockNotification", 1), Byte(u"AutoDismissNotification", 1)},
                   OPTION(AutoDismissNotification),
                   1},
        NumberCase{"TasksSlotByDefault", {}, OPTION(lastUnreadSlot), 8},
        NumberCase{"NoTasksSlotWithoutShowTask", {Byte(u"ShowTask", 0)}, OPTION(lastUnreadSlot), 7},
        NumberCase{"DisplayMode", {Byte(u"DisplayMode", 0)}, OPTION(DisplayMode), 0},
        NumberCase{"CurtainAlphaDefault", {}, OPTION(CurtainAlpha), 15},
        NumberCase{"TextShadowMakesTheHardShadowAtDoubleDensity", {Byte(u"TextShadow", 2)}, OPTION(shadowFlag), 1},
        NumberCase{"TextShadowOffsetAtDoubleDensity", {Byte(u"TextShadow", 1)}, OPTION(shadowOffset), 1},
        NumberCase{"NoHardShadowWithoutTextShadow", {Byte(u"TextShadow", 0)}, OPTION(shadowFlag), 0}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

#undef OPTION

struct TextCase {
    const char* name;
    std::vector<Stored> stored;
    const WCHAR* (*field)(const LockSettings&);
    std::u16string expected;
};

class TextOptions : public LockScreen, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextOptions, ReadWithTheirSize)
{
    Store(device, GetParam().stored);
    std::u16string text;
    kelvo.Run([&] {
        LoadLockSettings();
        text = GetParam().field(lockSettings);
    });
    EXPECT_EQ(text, GetParam().expected);
}

#define TEXT_OPTION(member) [](const LockSettings& s) -> const WCHAR* { return s.member; }

// The folder part has 14 characters, so 245 more make 259, which together with a terminating null
// fills 260 characters.
const std::u16string Long259 = u"\\Storage Card\\" + std::u16string(245, u'w');
const std::u16string Long260 = Long259 + u"x";

// TimeFormat takes nineteen characters, and takes them with a terminator too (40 bytes), but
// twenty without one, also 40 bytes, fail and the default stays. Wallpaper accepts 259 characters
// and refuses 260; a ClockPath of 30 is refused. TimeFormat and the appointment formats lose the
// blanks at both ends, DateFormat does not. An AppointmentTimeFormat that is empty after trimming,
// or an empty ClockPath, leaves the default in place.
INSTANTIATE_TEST_SUITE_P(
    Table, TextOptions,
    ::testing::Values(
        TextCase{"TimeFormatDefault", {}, TEXT_OPTION(TimeFormat), u"H':'mm"},
        TextCase{"TimeFormatTrimmed", {Sz(u"TimeFormat", u" \thh:mm tt  ")}, TEXT_OPTION(TimeFormat), u"hh:mm tt"},
        TextCase{"TimeFormatForTheClock", {Sz(u"TimeFormat", u"HH:mm")}, TEXT_OPTION(clockTimeFormat), u"HH:mm"},
        TextCase{"TimeFormatForTheStatusTime", {Sz(u"TimeFormat", u"HH:mm")}, TEXT_OPTION(statusTimeFormat), u"HH:mm"},
        TextCase{"TimeFormatOfNineteenCharacters",
                 {Sz(u"TimeFormat", u"HH:mm:ss' o''clock'")},
                 TEXT_OPTION(TimeFormat),
                 u"HH:mm:ss' o''clock'"},
        TextCase{"TimeFormatWithItsTerminator",
                 {Sz(u"TimeFormat", u"HH:mm:ss' o''clock'", true)},
                 TEXT_OPTION(TimeFormat),
                 u"HH:mm:ss' o''clock'"},
        TextCase{"TimeFormatOfTwentyCharactersFails",
                 {Sz(u"TimeFormat", u"HH:mm:ss' o''clock' ")},
                 TEXT_OPTION(TimeFormat),
                 u"H':'mm"},
        TextCase{"Time2FormatMissing", {}, TEXT_OPTION(Time2Format), u"H':'mm"},
        TextCase{"DateFormatNotTrimmed", {Sz(u"DateFormat", u" d MMM ")}, TEXT_OPTION(DateFormat), u" d MMM "},
        TextCase{"AppointmentTimeFormatEmptyAfterTrimming",
                 {Sz(u"AppointmentTimeFormat", u"   ")},
                 TEXT_OPTION(AppointmentTimeFormat),
                 u"h':'mmt"},
        TextCase{"AppointmentDateFormatTrimmed",
                 {Sz(u"AppointmentDateFormat", u" dd/MM ")},
                 TEXT_OPTION(AppointmentDateFormat),
                 u"dd/MM"},
        TextCase{
            "WallpaperOfTwoHundredFiftyNineCharacters", {Sz(u"Wallpaper", Long259)}, TEXT_OPTION(Wallpaper), Long259},
        TextCase{"WallpaperTooLongFails", {Sz(u"Wallpaper", Long260)}, TEXT_OPTION(Wallpaper), u""},
        TextCase{"ClockPathEmptyKeepsTheDefault", {Sz(u"ClockPath", u"")}, TEXT_OPTION(ClockPath), u"clock\\"},
        TextCase{"ClockPath", {Sz(u"ClockPath", u"clockA\\")}, TEXT_OPTION(ClockPath), u"clockA\\"},
        TextCase{
            "ClockPathForTheFirstClock", {Sz(u"ClockPath", u"clockA\\")}, TEXT_OPTION(firstClockPath), u"clockA\\"},
        TextCase{"ClockPathOfThirtyCharactersFails",
                 {Sz(u"ClockPath", std::u16string(29, u'c') + u"\\")},
                 TEXT_OPTION(ClockPath),
                 u"clock\\"},
        TextCase{"Clock2PathOfThirtyCharactersFails",
                 {Sz(u"Clock2Path", std::u16string(29, u'c') + u"\\")},
                 TEXT_OPTION(Clock2Path),
                 u""},
        TextCase{"Clock2Path", {Sz(u"Clock2Path", u"clockD\\")}, TEXT_OPTION(Clock2Path), u"clockD\\"},
        TextCase{"CreditURLEmptyByDefault", {}, TEXT_OPTION(CreditURL), u""},
        TextCase{"CreditURL", {Sz(u"CreditURL", u"kelvo.example")}, TEXT_OPTION(CreditURL), u"kelvo.example"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

#undef TEXT_OPTION

TEST_F(LockScreen, WithoutTheSuiteKeyEveryOptionKeepsItsDefault)
{
    device.UseDriver();
    RegDeleteKey(HKEY_CURRENT_USER, suite::kSuiteKey);
    LockSettings loaded;
    kelvo.Run([&] {
        // A 3 shows whether the corrections ran: stored under the key it would be read as 5, as in
        // the table above.
        lockSettings.OffLCD = 3;  // as built in, no correction runs
        LoadLockSettings();
        loaded = lockSettings;
    });
    EXPECT_EQ(loaded.OffLCD, 3);
    EXPECT_EQ(loaded.lastUnreadSlot, 8);
    EXPECT_EQ(std::u16string(loaded.TimeFormat), u"H':'mm");
}

TEST_F(LockScreen, DebugOnSwitchesTheLogOn)
{
    Store(device, {Byte(u"DebugOn", 1)});
    BYTE enabled = 0;
    kelvo.Run([&] {
        // logEnabled outlives the load, so it is cleared before to prove that the load sets it,
        // and cleared again afterwards to keep the log off for the rest of the run.
        logEnabled = 0;
        LoadLockSettings();
        enabled = logEnabled;
        logEnabled = 0;
    });
    EXPECT_EQ(enabled, 1);
}

class QvgaOptions : public LockScreen {
protected:
    QvgaOptions() : LockScreen(fixture::OnProfile("qvga")) {}
};

// The counterpart of the shadow rows in the table: TextShadow itself is loaded as 1, yet both
// values derived from it stay 0 when scaleShift is 0.
TEST_F(QvgaOptions, NoHardShadowAtNormalDensity)
{
    Store(device, {Byte(u"TextShadow", 1)});
    LockSettings loaded;
    kelvo.Run([&] {
        scaleShift = 0;
        LoadLockSettings();
        loaded = lockSettings;
    });
    EXPECT_EQ(loaded.TextShadow, 1);
    EXPECT_EQ(loaded.shadowFlag, 0);
    EXPECT_EQ(loaded.shadowOffset, 0);
}

class SmartphoneOptions : public LockScreen {
protected:
    SmartphoneOptions() : LockScreen(fixture::OnProfile("vga,smartphone")) {}
};

// The stored 0 has to give way to the profile: DpadOn comes out as 1 even though NoSoftKey is not
// stored.
TEST_F(SmartphoneOptions, TheDpadIsAlwaysOn)
{
    Store(device, {Byte(u"DpadOn", 0)});
    LockSettings loaded;
    kelvo.Run([&] {
        LoadLockSettings();
        loaded = lockSettings;
    });
    EXPECT_EQ(loaded.DpadOn, 1);
}

// The shell's sound functions by name, as the program looks them up.
void LoadShellSounds()
{
    // Has to run inside the program, since it fills the program's soundFunctions. The library is
    // kept loaded, because the addresses from GetProcAddress are good only as long as it is.
    HMODULE shell = LoadLibrary(u"aygshell.dll");
    soundFunctions.SndOpen = reinterpret_cast<decltype(soundFunctions.SndOpen)>(GetProcAddress(shell, u"SndOpen"));
    soundFunctions.SndClose = reinterpret_cast<decltype(soundFunctions.SndClose)>(GetProcAddress(shell, u"SndClose"));
    soundFunctions.SndPlayAsync =
        reinterpret_cast<decltype(soundFunctions.SndPlayAsync)>(GetProcAddress(shell, u"SndPlayAsync"));
    soundFunctions.SndStop = reinterpret_cast<decltype(soundFunctions.SndStop)>(GetProcAddress(shell, u"SndStop"));
}

// The lock and unlock sounds, on a phone with the theme's sound files.
struct SoundCase {
    const char* name;
    DWORD profile;  // the shell's Mode: 0 ring, 1 vibrate, 2 silent
    bool unlock;
    bool musicPanel;
    bool fileThere;
    const char* played;  // the file of the trace's note; "" none
    bool vibrates;
};

// Gives each case its own copies of the two sound files, the options that name them and the
// shell's sound functions, then reads back what the device's trace and the service's window
// recorded.
class Sounds : public ThemedLockScreen, public ::testing::WithParamInterface<SoundCase> {
protected:
    Sounds() : ThemedLockScreen("vga")
    {
        namespace fs = std::filesystem;
        // Copied out of the theme's folder, so that a case can remove its file and leave the theme
        // as it is.
        fs::copy_file(lockfixture::InProgramFolder(device, "gfx/_program/Lock.wav"),
                      lockfixture::InProgramFolder(device, "Lock.wav"));
        fs::copy_file(lockfixture::InProgramFolder(device, "gfx/_program/Unlock.wav"),
                      lockfixture::InProgramFolder(device, "Unlock.wav"));
        // The option holds the path as the device sees it, while the copies above were made by
        // paths of the host's file system.
        SetText(u"LockSound", u"\\Program Files\\Kelvo\\Lock.wav");
        SetText(u"UnlockSound", u"\\Program Files\\Kelvo\\Unlock.wav");
        kelvo.Run(LoadShellSounds);
        // The trace and the recorded messages are emptied last, so that nothing from the set-up
        // counts as a sound or a vibration of the case.
        device.Control({"trace", "clear"});
        device.Take();
    }
    ~Sounds() override
    {
        // Runs before the base class takes the program down; the cleared table leaves no function
        // pointers behind for a later test.
        kelvo.Run([] { soundFunctions = SoundFunctions(); });
    }
    // The sound the device played, from the trace's notes.
    std::vector<std::string> Played()
    {
        std::istringstream lines(device.Control({"trace"}));
        std::vector<std::string> played;
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find("sound play ");
            if (at != std::string::npos) played.push_back(line.substr(at + 11));
        }
        return played;
    }
    void SwitchProfile(DWORD mode)
    {
        kelvo.Run([&] {
            SNDFILEINFO info{};
            // Mode 0 becomes sound on, 1 vibrate and anything else none; SND_EVENT_ALL sets it for
            // all events at once.
            info.soundType = mode == 0 ? SND_SOUNDTYPE_ON : mode == 1 ? SND_SOUNDTYPE_VIBRATE : SND_SOUNDTYPE_NONE;
            EXPECT_EQ(SndSetSound(SND_EVENT_ALL, &info, TRUE), S_OK);
        });
        // The service relays the shell's change; the status bar's glyph follows.
        FromService(suite::WM_CHANGE_SN_PHONERINGER);
    }
};

TEST_P(Sounds, FollowTheProfile)
{
    const SoundCase& c = GetParam();
    // The profile comes first because the play functions choose by it between a sound and a
    // vibration.
    SwitchProfile(c.profile);
    if (!c.fileThere)
        std::filesystem::remove(lockfixture::InProgramFolder(device, c.unlock ? "Unlock.wav" : "Lock.wav"));
    ServiceSaw();
    OnKelvo([&] {
        musicPanel.active = c.musicPanel ? 1 : 0;
        if (c.unlock) PlayUnlockSound();
        else PlayLockSound();
    });
    std::vector<std::string> expected;
    // An empty played adds nothing, so the comparison then demands that no sound at all was
    // traced.
    if (c.played[0] != 0) expected.push_back(c.played);
    EXPECT_EQ(Played(), expected);
    std::vector<fixture::Seen> vibrations;
    for (const fixture::Seen& s : device.Take())
        if (s.window == "Tarnel2" && s.message == suite::WM_Vibrate) vibrations.push_back(s);
    ASSERT_EQ(vibrations.size(), c.vibrates ? 1u : 0u);
    if (c.vibrates) {
        EXPECT_EQ(vibrations[0].wParam, 150u);
    }
}

// Only the vibrate profile replaces the sound by a message; on silent the file is still handed
// over to be played, and the trace still names it. An active music panel or a missing file stops
// both the sound and the vibration.
INSTANTIATE_TEST_SUITE_P(
    ByProfile, Sounds,
    ::testing::Values(SoundCase{"LockOnRing", 0, false, false, true, "\\Program Files\\Kelvo\\Lock.wav", false},
                      SoundCase{"UnlockOnRing", 0, true, false, true, "\\Program Files\\Kelvo\\Unlock.wav", false},
                      SoundCase{"LockOnVibrate", 1, false, false, true, "", true},
                      SoundCase{"UnlockOnVibrate", 1, true, false, true, "", true},
                      SoundCase{"UnlockOnSilent", 2, true, false, true, "\\Program Files\\Kelvo\\Unlock.wav", false},
                      SoundCase{"NothingWithTheMusicPanel", 0, false, true, true, "", false},
                      SoundCase{"NothingVibratesWithTheMusicPanel", 1, true, true, true, "", false},
                      SoundCase{"AMissingFilePlaysNothing", 0, false, false, false, "", false},
                      SoundCase{"AMissingFileDoesNotVibrate", 1, true, false, false, "", false}),
    [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(ThemedLockScreen, ASoundPathOfTwoHundredCharactersPlays)
{
    const std::string folder = "Storage Card/" + std::string(180, 's');
    std::filesystem::create_directories(device.root() + "/" + folder);
    std::filesystem::copy_file(lockfixture::InProgramFolder(device, "gfx/_program/Lock.wav"),
                               device.root() + "/" + folder + "/Lock.wav");
    // The same folder in the device's notation: 14 characters, 180 letters and 9 for the file make
    // 203.
    std::u16string path = u"\\Storage Card\\" + std::u16string(180, u's') + u"\\Lock.wav";
    SetText(u"LockSound", path);
    kelvo.Run([&] {
        // The loading and clearing that Sounds does in its constructor and destructor has to be
        // done here by hand.
        LoadShellSounds();
        PlayLockSound();
        soundFunctions = SoundFunctions();
    });
    EXPECT_NE(device.Control({"trace"}).find("sound play \\Storage Card\\sss"), std::string::npos);
}

}  // namespace
