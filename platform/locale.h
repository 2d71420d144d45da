// Locales: the user and system locale of the device, the time and date
// pictures (GetTimeFormat, GetDateFormat) and the locale texts
// (GetLocaleInfo) of the locales the phone ships with: 1033 en-US, 2057 en-GB,
// 1031 de-DE, 1036 fr-FR, 1040 it-IT, 3082 es-ES, 1043 nl-NL, 1053 sv-SE.
//
// The device connection sets the two defaults; both are 1033 until it does.
// A default that names a locale without data here formats as 1033, while an
// explicitly named unknown locale fails with ERROR_INVALID_PARAMETER.
#pragma once

#include "platform/types.h"

using LCTYPE = DWORD;

#define MAKELANGID(primary, sub) (static_cast<LANGID>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary)))
#define PRIMARYLANGID(lang) (static_cast<WORD>(lang) & 0x3FF)
#define SUBLANGID(lang) (static_cast<WORD>(lang) >> 10)
#define SORT_DEFAULT 0x0
#define MAKELCID(lang, sort) \
    (static_cast<LCID>((static_cast<DWORD>(sort) << 16) | static_cast<DWORD>(static_cast<WORD>(lang))))
#define LANGIDFROMLCID(lcid) (static_cast<LANGID>(lcid))

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007F
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

void PlatformSetLocales(LCID system, LCID user);
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();

// Flags of the formatting calls.
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define TIME_NOMINUTESORSECONDS 0x00000001u
#define TIME_NOSECONDS 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u

// Time pictures: h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (the first
// letter or all of the AM/PM designator). Date pictures: d dd, ddd dddd (day
// names), M MM, MMM MMMM (month names), y yy yyyy, g gg (the era). Text in
// single quotes is copied, '' is a quote; any other character is copied.
// A null format takes the locale's default picture; a null time or date takes
// the current local time. Dropped parts (TIME_NOSECONDS ...) take the
// separator before them along. Both return the characters written with the
// terminator, or with size 0 the size needed; a smaller buffer fails with
// ERROR_INSUFFICIENT_BUFFER, bad arguments with ERROR_INVALID_PARAMETER.
int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size);
int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size);

// The locale texts.
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_SDATE 0x0000001Du
#define LOCALE_STIME 0x0000001Eu
#define LOCALE_SSHORTDATE 0x0000001Fu
#define LOCALE_SLONGDATE 0x00000020u
#define LOCALE_STIMEFORMAT 0x00001003u
#define LOCALE_ITIME 0x00000023u
#define LOCALE_S1159 0x00000028u
#define LOCALE_S2359 0x00000029u
// Day names run from Monday (1) to Sunday (7).
#define LOCALE_SDAYNAME1 0x0000002Au
#define LOCALE_SDAYNAME2 0x0000002Bu
#define LOCALE_SDAYNAME3 0x0000002Cu
#define LOCALE_SDAYNAME4 0x0000002Du
#define LOCALE_SDAYNAME5 0x0000002Eu
#define LOCALE_SDAYNAME6 0x0000002Fu
#define LOCALE_SDAYNAME7 0x00000030u
#define LOCALE_SABBREVDAYNAME1 0x00000031u
#define LOCALE_SABBREVDAYNAME2 0x00000032u
#define LOCALE_SABBREVDAYNAME3 0x00000033u
#define LOCALE_SABBREVDAYNAME4 0x00000034u
#define LOCALE_SABBREVDAYNAME5 0x00000035u
#define LOCALE_SABBREVDAYNAME6 0x00000036u
#define LOCALE_SABBREVDAYNAME7 0x00000037u
#define LOCALE_SMONTHNAME1 0x00000038u
#define LOCALE_SMONTHNAME2 0x00000039u
#define LOCALE_SMONTHNAME3 0x0000003Au
#define LOCALE_SMONTHNAME4 0x0000003Bu
#define LOCALE_SMONTHNAME5 0x0000003Cu
#define LOCALE_SMONTHNAME6 0x0000003Du
#define LOCALE_SMONTHNAME7 0x0000003Eu
#define LOCALE_SMONTHNAME8 0x0000003Fu
#define LOCALE_SMONTHNAME9 0x00000040u
#define LOCALE_SMONTHNAME10 0x00000041u
#define LOCALE_SMONTHNAME11 0x00000042u
#define LOCALE_SMONTHNAME12 0x00000043u
#define LOCALE_SMONTHNAME13 0x0000100Eu
#define LOCALE_SABBREVMONTHNAME1 0x00000044u
#define LOCALE_SABBREVMONTHNAME2 0x00000045u
#define LOCALE_SABBREVMONTHNAME3 0x00000046u
#define LOCALE_SABBREVMONTHNAME4 0x00000047u
#define LOCALE_SABBREVMONTHNAME5 0x00000048u
#define LOCALE_SABBREVMONTHNAME6 0x00000049u
#define LOCALE_SABBREVMONTHNAME7 0x0000004Au
#define LOCALE_SABBREVMONTHNAME8 0x0000004Bu
#define LOCALE_SABBREVMONTHNAME9 0x0000004Cu
#define LOCALE_SABBREVMONTHNAME10 0x0000004Du
#define LOCALE_SABBREVMONTHNAME11 0x0000004Eu
#define LOCALE_SABBREVMONTHNAME12 0x0000004Fu
#define LOCALE_SABBREVMONTHNAME13 0x0000100Fu
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_SISO3166CTRYNAME 0x0000005Au
#define LOCALE_SENGLANGUAGE 0x00001001u
// 0 Monday ... 6 Sunday.
#define LOCALE_IFIRSTDAYOFWEEK 0x0000100Cu

// The text with its terminator, in the size convention of the calls above;
// numbers (LOCALE_I...) come as decimal texts.
int GetLocaleInfo(LCID locale, LCTYPE type, LPWSTR data, int size);
