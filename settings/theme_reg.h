// theme.reg, the settings a theme package carries: written from the
// settings in memory when a theme is saved, and read back, as outside
// input, when a package is loaded. The reader takes only the fifteen theme
// values, each with its own type and size, and writes them under the suite
// key, nothing else.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string>

enum ThemeText : BYTE {
    ThemeTimeFormat,
    ThemeClockPath,
    ThemeTime2Format,
    ThemeClock2Path,
    ThemeWallpaper,
    ThemeWallpaperL,
    ThemeLockSound,
    ThemeUnlockSound,
    ThemeTextCount
};

enum ThemeByte : BYTE {
    ThemeTopmostCurtain,
    ThemeTopCurtain,
    ThemeBottomCurtain,
    ThemeCurtainAlpha,
    ThemeTextShadow,
    ThemeAppointmentLine,
    ThemeAlignAppointment,
    ThemeByteCount
};

inline constexpr size_t ThemeRegMaxBytes = 64 * 1024;
inline constexpr size_t ThemeRegMaxLine = 259;

// The values found; one left empty keeps the device's own.
struct ThemeRegValues {
    std::optional<std::u16string> texts[ThemeTextCount];
    std::optional<BYTE> bytes[ThemeByteCount];
};

const WCHAR* ThemeTextName(ThemeText text);
const WCHAR* ThemeByteName(ThemeByte value);

// Reads the first ThemeRegMaxBytes of a UTF-16LE text (a byte-order mark
// skipped). False when a clock folder is not one plain folder name ending
// in a backslash: such a package is refused whole.
bool ParseThemeReg(const BYTE* data, size_t size, ThemeRegValues& values);

// One plain folder name ending in a backslash, as "clock\".
bool IsPlainFolderName(const std::u16string& folder);

// Writes the values found under the suite key; false when the key cannot
// be opened or a value cannot be written.
bool WriteThemeRegValues(const ThemeRegValues& values);

// theme.reg in the program folder, from the settings in memory.
bool WriteThemeRegFile();
