/*
 * Writes the settings out as a registry file in text form. WriteSettingsExport opens the file,
 * writes the heading and the main section from the ExportRows table, adds one value read from the
 * caller's key, and then the sections of two further registry keys if they can be opened. The line
 * writers format one value each and pass it to WriteLine, which adds the line end. A null handle
 * in ExportFile stands for a file that is not open, and nothing is written then.
 */
#include "settings/settings_export.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/suite_options.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/sync.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "settings/program.h"
#include "settings/settings_store.h"

#include <cstring>

namespace {

using enum SuiteOption;

// A text value escaped may double in length: the line holds it whole.
constexpr size_t LineLength = 2 * MAX_PATH + 64;
// A count of bytes, not characters: 260 bytes hold 130 of the two-byte characters.
constexpr DWORD TextReadBytes = MAX_PATH;

enum class Form : BYTE { Byte, Text, Dword };

struct ExportRow {
    const WCHAR* name;
    SuiteOption option;
    Form form;
};

constexpr ExportRow B(const WCHAR* name, SuiteOption option) { return {name, option, Form::Byte}; }
constexpr ExportRow S(const WCHAR* name, SuiteOption option) { return {name, option, Form::Text}; }
constexpr ExportRow D(const WCHAR* name, SuiteOption option) { return {name, option, Form::Dword}; }

// The main section, in the file's order and with its names.
constexpr ExportRow ExportRows[] = {
    B(u"Autostart", AutoStart),
    B(u"BlankStart", BlankStart),
    B(u"PasswordLock", PasswordLock),
    D(u"PasswordTime", PasswordTime),
    B(u"LockNotification", LockNotification),
    B(u"AutoDismissNotification", AutoDismissNotification),
    B(u"ShowSMSPreview", ShowSMSPreview),
    B(u"ShowMMSPreview", ShowMMSPreview),
    B(u"ShowEmailPreview", ShowEmailPreview),
    B(u"IdleStart", IdleStart),
    B(u"OffLCD", OffLCD),
    B(u"BlankScreen", BlankScreen),
    B(u"BlankOnTalk", BlankOnTalk),
    B(u"ACIdleStart", ACIdleStart),
    B(u"ACOffLCD", ACOffLCD),
    B(u"ACBlankScreen", ACBlankScreen),
    B(u"ACBlankOnTalk", ACBlankOnTalk),
    S(u"DateFormat", DateFormat),
    S(u"TimeFormat", TimeFormat),
    S(u"ClockPath", ClockPath),
    S(u"Time2Format", Time2Format),
    S(u"Clock2Path", Clock2Path),
    B(u"ShowAlarm", ShowAlarm),
    B(u"ShowTask", ShowTask),
    B(u"ShowMMS", ShowMMS),
    B(u"ShowWeather", ShowWeather),
    B(u"ShowOwnerInfo", ShowOwnerInfo),
    B(u"DigitalBattery", DigitalBattery),
    B(u"ShowAppointment", ShowAppointment),
    B(u"AppointmentDays", AppointmentDays),
    B(u"ShowAllDay", ShowAllDay),
    B(u"AppointmentLine", AppointmentLine),
    B(u"AlignAppointment", AlignAppointment),
    S(u"AppointmentDateFormat", AppointmentDateFormat),
    S(u"AppointmentTimeFormat", AppointmentTimeFormat),
    B(u"CallerID", CallerID),
    B(u"Slide2Answer", Slide2Answer),
    B(u"Slide2End", Slide2End),
    B(u"ZqAAnsKey", ZqAAnsKey),
    B(u"ZqAEndKey", ZqAEndKey),
    B(u"PowerButtonEndCall", PowerButtonEndCall),
    B(u"AlwaysHideIncoming", AlwaysHideIncoming),
    B(u"SendBusySMS", SendBusySMS),
    B(u"CanonicalFormat", CanonicalFormat),
    B(u"VolumeControl", VolumeControl),
    B(u"TransparentVC", TransparentVC),
    S(u"Wallpaper", Wallpaper),
    S(u"WallpaperL", WallpaperL),
    B(u"ShowBattery", ShowBattery),
    B(u"GifSpeed", GifSpeed),
    B(u"GifEndless", GifEndless),
    B(u"WallpaperChangeTime", WallpaperChangeTime),
    B(u"WallpaperRandom", WallpaperRandom),
    B(u"NoSoftKey", NoSoftKey),
    B(u"TopmostCurtain", TopmostCurtain),
    B(u"TopCurtain", TopCurtain),
    B(u"BottomCurtain", BottomCurtain),
    B(u"CurtainAlpha", CurtainAlpha),
    B(u"TextShadow", TextShadow),
    B(u"TunaraControl", TunaraControl),
    B(u"HPstartTunara", HPstartTunara),
    B(u"HPcloseTunara", HPcloseTunara),
    B(u"NoTunara", NoTunara),
    S(u"LockSound", LockSound),
    S(u"UnlockSound", UnlockSound),
    B(u"SliderInertia", SliderInertia),
    B(u"VibrationLED", VibrationLED),
    B(u"HapticFeedback", HapticFeedback),
    B(u"VibrateOnConnect", VibrateOnConnect),
    B(u"DpadOn", DpadOn),
    B(u"UnlockOnRotate", UnlockOnRotate),
    B(u"ActionOnAC", ActionOnAC),
    B(u"StylusOutUnlock", StylusOutUnlock),
    B(u"StylusInLock", StylusInLock),
    B(u"Unlock2Home", Unlock2Home),
    B(u"IgnoreScreenRotation", IgnoreScreenRotation),
    B(u"NoPowerSuspend", NoPowerSuspend),
    B(u"DisplayMode", DisplayMode),
    B(u"KoreanSMSpatch", KoreanSMSpatch),
    B(u"NoKeyBoardHook", NoKeyBoardHook),
    B(u"NoManilaLock", NoManilaLock),
    B(u"ExceptionEXEisFG", ExceptionEXEisFG),
    D(u"WakeupDelayMS", WakeUpDelayMS),
    D(u"BlankOnTalkDelayMS", BlankOnTalkDelayMS),
    D(u"DelayBootUpMS", DelayBootUpMS),
};
// Adding or removing a row means changing this count with it, which catches a row lost or doubled
// by accident.
static_assert(std::size(ExportRows) == 85);

// The headings are fixed text, while the values under the last two come from the keys WriteSection
// opens; heading and key have to be changed together.
constexpr const WCHAR* SuiteSection = u"[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo]";
constexpr const WCHAR* ExceptionsSection = u"[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo\\Exceptions]";
constexpr const WCHAR* LaunchersSection = u"[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo\\ZqVEXE]";
constexpr int ExceptionCount = 20;
constexpr int LauncherCount = 9;

// An option without a pointer of the row's form is written as 0 or as empty text, so its line is
// still there.
void WriteRow(ExportFile& file, const ExportRow& row)
{
    const OptionField field = StoredField(row.option);
    switch (row.form) {
    case Form::Byte: WriteByteLine(file, row.name, field.byteValue != nullptr ? *field.byteValue : 0); break;
    case Form::Dword: WriteDwordLine(file, row.name, field.dwordValue != nullptr ? *field.dwordValue : 0); break;
    case Form::Text: WriteTextLine(file, row.name, field.textValue != nullptr ? field.textValue : u""); break;
    }
}

// A text line for the value when it reads (at most 260 bytes); its text
// ends after the characters read.
void WriteStoredText(ExportFile& file, HKEY key, LPCWSTR name)
{
    // One element more than can be read, so the closing zero at index 130 still fits when all 260
    // bytes arrive.
    WCHAR text[TextReadBytes / sizeof(WCHAR) + 1] = {};
    DWORD size = TextReadBytes;
    if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) return;
    // Registry text may come without its closing zero. Two letters without one are 4 bytes and the
    // zero goes to index 2; with one they are 6 bytes, and a second zero at index 3 changes
    // nothing.
    text[size / sizeof(WCHAR)] = 0;
    WriteTextLine(file, name, text);
}

// The section of a key, each value that reads; false when the key is not
// there.
template <class Names> bool WriteSection(ExportFile& file, LPCWSTR subKey, LPCWSTR section, Names names)
{
    HKEY key = nullptr;
    // Opened before the heading is written, so a missing key leaves no empty section behind.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    WriteLine(file, u"");
    WriteLine(file, section);
    names([&](LPCWSTR name) { WriteStoredText(file, key, name); });
    RegCloseKey(key);
    return true;
}

// The text with every backslash doubled and a backslash before every quote;
// false when it holds a CR or LF.
bool EscapeText(LPCWSTR text, WCHAR* out, size_t capacity)
{
    size_t at = 0;
    for (; *text != 0; ++text) {
        if (*text == u'\r' || *text == u'\n') return false;
        const bool escaped = *text == u'\\' || *text == u'"';
        // The comparison keeps one place for the closing zero. With a capacity of 4 and 2 places
        // used, a plain character still fits and an escaped one does not. On failure the output
        // has no closing zero and must not be used.
        if (at + (escaped ? 2 : 1) >= capacity) return false;
        if (escaped) out[at++] = u'\\';
        out[at++] = *text;
    }
    out[at] = 0;
    return true;
}

}  // namespace

ExportFile OpenExportFile(LPCWSTR name, TextLines texts)
{
    ExportFile file;
    file.texts = texts;
    WCHAR path[MAX_PATH];
    LPCWSTR target = name;
    // A name of at least four characters without a drive colon is put in the program folder, so
    // settings.reg lands beside the executable. C:\a.reg is used as given, and so is a shorter
    // name.
    if (wcslen(name) >= 4 && name[1] != u':') {
        bool cut = false;
        FormatStringChecked(path, MAX_PATH, &cut, u"%s\\%s", settingsProgram.programFolder, name);
        if (cut) return file;
        target = path;
    }
    HANDLE handle = CreateFile(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) file.handle = handle;
    else if (logEnabled) LogPrintf(u"Cannot create %s", target);
    return file;
}

void WriteLine(ExportFile& file, LPCWSTR text)
{
    if (file.handle == nullptr) return;
    // Two places beyond LineLength take the CR and LF, which overwrite the closing zero; the write
    // goes by byte count and needs none. An empty line is 2 characters, 4 bytes.
    WCHAR line[LineLength + 2];
    bool cut = false;
    const int length = FormatStringChecked(line, LineLength, &cut, u"%s", text);
    // A line too long is dropped whole, since a cut one would lose its end.
    if (cut || length < 0) return;
    line[length] = u'\r';
    line[length + 1] = u'\n';
    DWORD written = 0;
    WriteFile(file.handle, line, static_cast<DWORD>((length + 2) * sizeof(WCHAR)), &written, nullptr);
}

void WriteByteLine(ExportFile& file, LPCWSTR name, BYTE value)
{
    WCHAR line[LineLength];
    FormatString(line, LineLength, u"\"%s\"=hex:%02x", name, value);
    WriteLine(file, line);
}

// The value is padded to eight hex digits, so 300 is written as dword:0000012c.
void WriteDwordLine(ExportFile& file, LPCWSTR name, DWORD value)
{
    WCHAR line[LineLength];
    FormatString(line, LineLength, u"\"%s\"=dword:%08x", name, value);
    WriteLine(file, line);
}

// Only the text is escaped, not the name, so names must hold no quotes or backslashes. Text that
// cannot be escaped, such as one with a line break in it, gets no line.
void WriteTextLine(ExportFile& file, LPCWSTR name, LPCWSTR text)
{
    WCHAR escaped[LineLength];
    if (file.texts == TextLines::Escaped) {
        if (!EscapeText(text, escaped, LineLength)) return;
        text = escaped;
    }
    WCHAR line[LineLength];
    bool cut = false;
    FormatStringChecked(line, LineLength, &cut, u"\"%s\"=\"%s\"", name, text);
    if (!cut) WriteLine(file, line);
}

void CloseExportFile(ExportFile& file)
{
    if (file.handle == nullptr) return;
    FlushFileBuffers(file.handle);
    CloseHandle(file.handle);
    // Makes a second close and later writes do nothing.
    file.handle = nullptr;
}

// The key serves only for UnlockRunEXE; the table's rows get their values through StoredField.
// False means the file could not be opened.
bool WriteSettingsExport(HKEY key)
{
    ExportFile file = OpenExportFile(ExportFileName, TextLines::Escaped);
    if (file.handle == nullptr) return false;
    WriteLine(file, u"Windows Registry Editor Version 5.00");
    WriteLine(file, u"");
    WriteLine(file, SuiteSection);
    for (const ExportRow& row : ExportRows) WriteRow(file, row);
    // Has to come before the next heading, because a value belongs to the section above it.
    WriteStoredText(file, key, u"UnlockRunEXE");
    const bool exceptions = WriteSection(file, suite::kExceptionsKey, ExceptionsSection, [](auto write) {
        WCHAR name[32];
        for (int n = 0; n < ExceptionCount; ++n) {
            // Numbers below ten get a leading zero: 5 gives ExceptionEXE05 and 12 gives
            // ExceptionEXE12.
            FormatString(name, 32, n < 10 ? u"ExceptionEXE0%d" : u"ExceptionEXE%d", n);
            write(name);
        }
    });
    // The launchers follow only if the exceptions key could be opened.
    if (exceptions)
        WriteSection(file, suite::kLaunchersKey, LaunchersSection, [](auto write) {
            WCHAR name[32];
            for (int n = 0; n < LauncherCount; ++n) {
                FormatString(name, 32, u"%dFile", n);
                write(name);
                FormatString(name, 32, u"%dParameters", n);
                write(name);
            }
        });
    CloseExportFile(file);
    return true;
}
