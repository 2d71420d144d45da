// The texts of the four programs: "lang.ini" beside each program, UTF-16LE
// with CR LF line ends, one entry a line ("s_Cancel=" and the text). Every
// lookup has a built-in default, so a missing file, a missing key or a text
// too long for its field never fails. The file is read as raw 16-bit text:
// nothing is parsed but the key, which may stand anywhere in a line.
#pragma once

#include "platform/types.h"

#include <cstdio>

// A lookup reads the file in pieces of at most LangLineLength - 1
// characters; a longer line is searched piece by piece.
inline constexpr size_t LangLineLength = 260;

// Opens "<folder>\lang.ini" for reading ("rb"); null when the file is
// missing or the path does not fit MAX_PATH, which the lookups take as no
// file.
FILE* OpenLangFile(LPCWSTR programFolder);
// Closes a file OpenLangFile opened; null is allowed.
void CloseLangFile(FILE* file);

// out := the text after key in the first piece of the file that contains
// key (case-sensitive), up to the first CR, NUL or the piece's end; nothing
// is trimmed, so spaces after "=" and, in a file with LF line ends, the LF
// belong to the text. Without a file or a piece with the key, out := the
// default (null: ""). Either is cut to size - 1 characters and terminated;
// a size of 0 writes nothing.
void ReadLangString(FILE* file, LPCWSTR key, LPWSTR out, LPCWSTR defaultText, size_t size);

// A text of lang.ini is never a format: it may come from anyone. This copies
// text into out with the number in place of the first "%d" in it (at the
// end, after a space, when it has none); everything else stays as it stands.
// Cut to size - 1 characters and terminated; a size of 0 writes nothing.
void PutNumberInText(LPCWSTR text, int number, LPWSTR out, size_t size);
