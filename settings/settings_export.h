// The export of every option, the exception programs and the launch list
// into "kelvo Settings.reg" beside the program after a Save, for a
// registry editor to read: UTF-16LE lines ending in CR LF, texts escaped as
// that format reads them. The suite never reads the file back. The same
// line writer serves theme.reg, which only the suite's own parser reads,
// with its texts raw.
#pragma once

#include "platform/types.h"

inline constexpr const char16_t* ExportFileName = u"kelvo Settings.reg";

// How a text line holds its text: escaped for a registry editor (a
// backslash doubled, a quote after a backslash), or as stored.
enum class TextLines : BYTE { Escaped, Raw };

struct ExportFile {
    HANDLE handle = nullptr;  // none when it could not be created: writes are skipped
    TextLines texts = TextLines::Escaped;
};

// A name of 4 characters or more whose second is not ':' lies in the
// program folder; another is used as it is. Created anew.
ExportFile OpenExportFile(LPCWSTR name, TextLines texts);
void WriteLine(ExportFile& file, LPCWSTR text);
void WriteByteLine(ExportFile& file, LPCWSTR name, BYTE value);
void WriteDwordLine(ExportFile& file, LPCWSTR name, DWORD value);
// A text holding a CR or LF gets no line: it could start a line of its own.
void WriteTextLine(ExportFile& file, LPCWSTR name, LPCWSTR text);
// Flushes and closes; a second close does nothing.
void CloseExportFile(ExportFile& file);

// After Save's writes, with the suite key open (it stays open for the
// caller): every option from the settings just saved, "UnlockRunEXE" when
// it reads, then the Exceptions and ZqVEXE sections while their keys open.
// A file that cannot be created is skipped; false then.
bool WriteSettingsExport(HKEY key);
