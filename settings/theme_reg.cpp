/*
 * Turns a theme's settings into registry-style text and back. Two tables pair value names with
 * settings in memory, and writing walks them to print one line per value. Reading decodes the
 * bytes, splits them into lines and offers each line to both tables through TakeLine; the path
 * checks run once the last line is in. What passes sits in a ThemeRegValues, where an empty entry
 * means "leave the device's value alone", and WriteThemeRegValues must get it only after
 * ParseThemeReg returned true.
 */
#include "settings/theme_reg.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "settings/settings_export.h"
#include "settings/settings_store.h"

#include <string_view>

namespace {

struct TextValue {
    const WCHAR* name;
    WCHAR* setting;  // the setting in memory, saved into the file
    size_t size;     // its size with the terminator: what a text is cut to
};

// Indexed by ThemeText, so the rows must keep that enum's order; a swapped pair would put one
// setting's text under another's name.
const TextValue TextValues[ThemeTextCount] = {
    {u"TimeFormat", stored.TimeFormat, FormatLength},   {u"ClockPath", stored.ClockPath, LongFormatLength},
    {u"Time2Format", stored.Time2Format, FormatLength}, {u"Clock2Path", stored.Clock2Path, LongFormatLength},
    {u"Wallpaper", stored.Wallpaper, PathLength},       {u"WallpaperL", stored.WallpaperL, PathLength},
    {u"LockSound", stored.LockSound, PathLength},       {u"UnlockSound", stored.UnlockSound, PathLength},
};

struct ByteValue {
    const WCHAR* name;
    BYTE* setting;
};

// Indexed by ThemeByte, in that enum's order.
const ByteValue ByteValues[ThemeByteCount] = {
    {u"TopmostCurtain", &stored.TopmostCurtain},
    {u"TopCurtain", &stored.TopCurtain},
    {u"BottomCurtain", &stored.BottomCurtain},
    {u"CurtainAlpha", &stored.CurtainAlpha},
    {u"TextShadow", &stored.TextShadow},
    {u"AppointmentLine", &stored.AppointmentLine},
    {u"AlignAppointment", &stored.AlignAppointment},
};

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

bool HasControl(std::u16string_view text)
{
    for (const char16_t c : text)
        if (IsControl(c)) return true;
    return false;
}

// The rest of the line after `"name"=`, or nothing when the line does not
// begin, after spaces, with that quoted name.
std::optional<std::u16string_view> AfterName(std::u16string_view line, const WCHAR* name)
{
    const size_t start = line.find_first_not_of(u" \t");
    if (start == std::u16string_view::npos) return std::nullopt;
    line.remove_prefix(start);
    const std::u16string_view quoted = name;
    // The 3 counts two quotes and the equals sign. For "ClockPath"= the name has 9 characters, so
    // the closing quote is at index 10, the equals sign at 11 and the rest starts at 12. The
    // length test comes first and keeps these indexes inside the line. The match is exact: another
    // letter case or a space before the equals sign is no match.
    if (line.size() < quoted.size() + 3 || line[0] != u'"' || line.substr(1, quoted.size()) != quoted ||
        line[quoted.size() + 1] != u'"' || line[quoted.size() + 2] != u'=')
        return std::nullopt;
    return line.substr(quoted.size() + 3);
}

// Gives -1 for any other character, which ByteOf tests before it computes.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// "hex:" and exactly two hex digits, spaces after them allowed.
std::optional<BYTE> ByteOf(std::u16string_view rest)
{
    constexpr std::u16string_view Hex = u"hex:";
    if (rest.substr(0, Hex.size()) != Hex) return std::nullopt;
    rest.remove_prefix(Hex.size());
    if (rest.size() < 2 || HexDigit(rest[0]) < 0 || HexDigit(rest[1]) < 0) return std::nullopt;
    // Only blanks may follow: hex:1f gives 1 * 16 + 15 = 31, while hex:01,02 is refused for its
    // second byte.
    if (rest.substr(2).find_first_not_of(u" \t") != std::u16string_view::npos) return std::nullopt;
    return static_cast<BYTE>(HexDigit(rest[0]) * 16 + HexDigit(rest[1]));
}

// A quoted text, without control characters, not empty, cut to its size.
std::optional<std::u16string> TextOf(std::u16string_view rest, size_t size)
{
    // At least two characters, or a lone quote would count as both the opening and the closing
    // one.
    if (rest.size() < 2 || rest.front() != u'"' || rest.back() != u'"') return std::nullopt;
    std::u16string_view text = rest.substr(1, rest.size() - 2);
    if (text.empty() || HasControl(text)) return std::nullopt;
    // One place is kept for the terminator. The cut comes before the path checks, so a clock
    // folder that loses its final backslash here makes ParseThemeReg refuse the package.
    return std::u16string(text.substr(0, size - 1));
}

// A device path from the root that climbs no folder.
bool IsRootedPath(const std::u16string& path)
{
    if (path.size() < 2 || path[0] != u'\\') return false;
    size_t start = 1;
    // Walks the parts between backslashes: \a\.. gives "a", then "..", and is refused. A final
    // backslash leaves an empty last part, which passes; start then moves past the size and ends
    // the loop.
    while (start <= path.size()) {
        const size_t end = std::min(path.find(u'\\', start), path.size());
        if (std::u16string_view(path).substr(start, end - start) == u"..") return false;
        start = end + 1;
    }
    return true;
}

// A value is decided by the first line that names it, also when that
// line's form is wrong: the value is then left out.
struct ParseState {
    bool textDecided[ThemeTextCount] = {};
    bool byteDecided[ThemeByteCount] = {};
};

void TakeLine(std::u16string_view line, ParseState& state, ThemeRegValues& values)
{
    for (int i = 0; i < ThemeTextCount; ++i) {
        if (state.textDecided[i]) continue;
        if (const auto rest = AfterName(line, TextValues[i].name)) {
            // Set before the value is read, so a badly formed first line also shuts out a later
            // good one and the entry stays empty.
            state.textDecided[i] = true;
            values.texts[i] = TextOf(*rest, TextValues[i].size);
        }
    }
    for (int i = 0; i < ThemeByteCount; ++i) {
        if (state.byteDecided[i]) continue;
        if (const auto rest = AfterName(line, ByteValues[i].name)) {
            state.byteDecided[i] = true;
            values.bytes[i] = ByteOf(*rest);
        }
    }
}

}  // namespace

const WCHAR* ThemeTextName(ThemeText text) { return TextValues[text].name; }

const WCHAR* ThemeByteName(ThemeByte value) { return ByteValues[value].name; }

// The size test asks for at least one character before the backslash. "." and ".." are refused
// because they name the folder itself and its parent, and a separator or colon inside because it
// would reach beyond one level.
bool IsPlainFolderName(const std::u16string& folder)
{
    if (folder.size() < 2 || folder.back() != u'\\') return false;
    const std::u16string_view name = std::u16string_view(folder).substr(0, folder.size() - 1);
    if (name == u"." || name == u"..") return false;
    return name.find_first_of(u"\\/:") == std::u16string_view::npos && !HasControl(name);
}

// On false, values still holds what was read, so the result must be checked before they are used.
bool ParseThemeReg(const BYTE* data, size_t size, ThemeRegValues& values)
{
    values = {};
    size = std::min(size, ThemeRegMaxBytes);
    std::u16string text(size / 2, u'\0');
    // Low byte first: the bytes 41 00 make 0x0041. Halving the size drops an odd last byte, so the
    // second index stays inside the data.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    std::u16string_view rest = text;
    if (!rest.empty() && rest.front() == 0xFEFF) rest.remove_prefix(1);
    ParseState state;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find(u'\n'), rest.size());
        std::u16string_view line = rest.substr(0, end);
        // The last line may have no line feed; end is then the whole size, and the minimum keeps
        // the removal within what is left.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        // A longer line is skipped whole and decides nothing, so a later line may still set the
        // value it named.
        if (line.size() <= ThemeRegMaxLine) TakeLine(line, state, values);
    }
    for (const ThemeText clock : {ThemeClockPath, ThemeClock2Path})
        if (values.texts[clock] && !IsPlainFolderName(*values.texts[clock])) return false;
    // A bad path here costs only its own value, unlike a clock folder: the entry is emptied and
    // the rest of the theme still loads.
    for (const ThemeText path : {ThemeWallpaper, ThemeWallpaperL, ThemeLockSound, ThemeUnlockSound})
        if (values.texts[path] && !IsRootedPath(*values.texts[path])) values.texts[path].reset();
    return true;
}

// A failed value does not stop the others: the loop goes on and the result turns false, with the
// values written so far left in place.
bool WriteThemeRegValues(const ThemeRegValues& values)
{
    if (logEnabled) LogPrintf(u"LoadThemeReg");
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool written = true;
    for (int i = 0; i < ThemeTextCount; ++i) {
        if (!values.texts[i]) continue;
        const std::u16string& text = *values.texts[i];
        if (logEnabled) LogPrintf(u"LoadThemeReg %s=%s", TextValues[i].name, text.c_str());
        written &= RegSetValueEx(key, TextValues[i].name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                 static_cast<DWORD>(text.size() * sizeof(WCHAR))) == ERROR_SUCCESS;
    }
    for (int i = 0; i < ThemeByteCount; ++i) {
        if (!values.bytes[i]) continue;
        const BYTE value = *values.bytes[i];
        if (logEnabled) LogPrintf(u"LoadThemeReg %s=%d", ByteValues[i].name, static_cast<int>(value));
        // One byte of binary data, the same form that ByteOf accepts as hex: and two digits.
        written &= RegSetValueEx(key, ByteValues[i].name, 0, REG_BINARY, &value, 1) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return written;
}

bool WriteThemeRegFile()
{
    ExportFile file = OpenExportFile(u"theme.reg", TextLines::Raw);
    if (file.handle == nullptr) return false;
    WriteLine(file, u"Windows Registry Editor Version 5.00");
    WriteLine(file, u"");
    WriteLine(file, u"[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo]");
    // Reading back does not depend on this order, since TakeLine finds values by name.
    constexpr ThemeText FirstTexts[] = {ThemeTimeFormat, ThemeClockPath, ThemeTime2Format,
                                        ThemeClock2Path, ThemeWallpaper, ThemeWallpaperL};
    for (const ThemeText text : FirstTexts) WriteTextLine(file, TextValues[text].name, TextValues[text].setting);
    for (const ByteValue& value : ByteValues) WriteByteLine(file, value.name, *value.setting);
    for (const ThemeText text : {ThemeLockSound, ThemeUnlockSound})
        WriteTextLine(file, TextValues[text].name, TextValues[text].setting);
    CloseExportFile(file);
    return true;
}
