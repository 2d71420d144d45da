// Locale data and the time and date picture formatter.
#include "platform/locale.h"

#include <atomic>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/text.h"
#include "platform/time.h"

namespace {

// Formats times and dates and answers locale queries from one constant table of locales.
// GetTimeFormat and GetDateFormat resolve the locale, check flags and values and choose a picture;
// ExpandPicture then turns each run of letters into text through ExpandElement. GetLocaleInfo
// reads single fields of the same table row. All three end in Deliver, which applies the shared
// size convention, or in Fail. The only changing state kept here is the pair of default locale
// ids. Name arrays start at index 0 with Monday and January.
struct Names {
    const char16_t* days[7];  // Monday first
    const char16_t* abbreviatedDays[7];
    const char16_t* months[12];
    const char16_t* abbreviatedMonths[12];
};

constexpr Names englishNames = {
    {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"},
    {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"},
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September", u"October",
     u"November", u"December"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
};
constexpr Names germanNames = {
    {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag"},
    {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"},
    {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September", u"Oktober",
     u"November", u"Dezember"},
    {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
};
constexpr Names frenchNames = {
    {u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi", u"dimanche"},
    {u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam.", u"dim."},
    {u"janvier", u"février", u"mars", u"avril", u"mai", u"juin", u"juillet", u"août", u"septembre", u"octobre",
     u"novembre", u"décembre"},
    {u"janv.", u"févr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"août", u"sept.", u"oct.", u"nov.", u"déc."},
};
constexpr Names italianNames = {
    {u"lunedì", u"martedì", u"mercoledì", u"giovedì", u"venerdì", u"sabato", u"domenica"},
    {u"lun", u"mar", u"mer", u"gio", u"ven", u"sab", u"dom"},
    {u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno", u"luglio", u"agosto", u"settembre", u"ottobre",
     u"novembre", u"dicembre"},
    {u"gen", u"feb", u"mar", u"apr", u"mag", u"giu", u"lug", u"ago", u"set", u"ott", u"nov", u"dic"},
};
constexpr Names spanishNames = {
    {u"lunes", u"martes", u"miércoles", u"jueves", u"viernes", u"sábado", u"domingo"},
    {u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb", u"dom"},
    {u"enero", u"febrero", u"marzo", u"abril", u"mayo", u"junio", u"julio", u"agosto", u"septiembre", u"octubre",
     u"noviembre", u"diciembre"},
    {u"ene", u"feb", u"mar", u"abr", u"may", u"jun", u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"},
};
constexpr Names dutchNames = {
    {u"maandag", u"dinsdag", u"woensdag", u"donderdag", u"vrijdag", u"zaterdag", u"zondag"},
    {u"ma", u"di", u"wo", u"do", u"vr", u"za", u"zo"},
    {u"januari", u"februari", u"maart", u"april", u"mei", u"juni", u"juli", u"augustus", u"september", u"oktober",
     u"november", u"december"},
    {u"jan", u"feb", u"mrt", u"apr", u"mei", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
};
constexpr Names swedishNames = {
    {u"måndag", u"tisdag", u"onsdag", u"torsdag", u"fredag", u"lördag", u"söndag"},
    {u"må", u"ti", u"on", u"to", u"fr", u"lö", u"sö"},
    {u"januari", u"februari", u"mars", u"april", u"maj", u"juni", u"juli", u"augusti", u"september", u"oktober",
     u"november", u"december"},
    {u"jan", u"feb", u"mar", u"apr", u"maj", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
};

struct LocaleData {
    LCID id;
    const char16_t* englishLanguage;
    const char16_t* isoLanguage;
    const char16_t* isoCountry;
    const char16_t* shortDate;
    const char16_t* longDate;
    const char16_t* timeFormat;
    const char16_t* dateSeparator;
    const char16_t* timeSeparator;
    const char16_t* am;
    const char16_t* pm;
    const char16_t* decimal;
    const char16_t* thousand;
    const char16_t* era;
    int firstDayOfWeek;  // 0 Monday ... 6 Sunday
    int time24;          // 0 12-hour, 1 24-hour
    const Names* names;
};

// Rows are filled by position, so a new LocaleData field needs a value at the same place in every
// row. The quotes in the Spanish and Swedish long dates keep the d of "de" and "den" from being
// read as a day element.
constexpr LocaleData locales[] = {
    // id, language, ISO language and country, short date, long date, time, date and time separators,
    // AM, PM, decimal, thousand, era, first day of week, 24-hour, names
    {1033, u"English", u"en", u"US", u"M/d/yyyy", u"dddd, MMMM dd, yyyy", u"h:mm:ss tt", u"/", u":", u"AM", u"PM", u".",
     u",", u"A.D.", 6, 0, &englishNames},
    {2057, u"English", u"en", u"GB", u"dd/MM/yyyy", u"dd MMMM yyyy", u"HH:mm:ss", u"/", u":", u"AM", u"PM", u".", u",",
     u"A.D.", 0, 1, &englishNames},
    {1031, u"German", u"de", u"DE", u"dd.MM.yyyy", u"dddd, d. MMMM yyyy", u"HH:mm:ss", u".", u":", u"", u"", u",", u".",
     u"n. Chr.", 0, 1, &germanNames},
    {1036, u"French", u"fr", u"FR", u"dd/MM/yyyy", u"dddd d MMMM yyyy", u"HH:mm:ss", u"/", u":", u"", u"", u",",
     u"\u00A0", u"ap. J.-C.", 0, 1, &frenchNames},
    {1040, u"Italian", u"it", u"IT", u"dd/MM/yyyy", u"dddd d MMMM yyyy", u"H.mm.ss", u"/", u".", u"", u"", u",", u".",
     u"d.C.", 0, 1, &italianNames},
    {3082, u"Spanish", u"es", u"ES", u"dd/MM/yyyy", u"dddd, dd' de 'MMMM' de 'yyyy", u"H:mm:ss", u"/", u":", u"", u"",
     u",", u".", u"d.C.", 0, 1, &spanishNames},
    {1043, u"Dutch", u"nl", u"NL", u"d-M-yyyy", u"dddd d MMMM yyyy", u"H:mm:ss", u"-", u":", u"", u"", u",", u".",
     u"n.Chr.", 0, 1, &dutchNames},
    {1053, u"Swedish", u"sv", u"SE", u"yyyy-MM-dd", u"'den 'd MMMM yyyy", u"HH:mm:ss", u"-", u":", u"", u"", u",",
     u"\u00A0", u"e.Kr.", 0, 1, &swedishNames},
    {LOCALE_INVARIANT, u"Invariant Language", u"iv", u"IV", u"MM/dd/yyyy", u"dddd, dd MMMM yyyy", u"HH:mm:ss", u"/",
     u":", u"AM", u"PM", u".", u",", u"A.D.", 6, 1, &englishNames},
};

// Must be the id of a row above: ResolveLocale falls back to it, and without a row the default
// locales would resolve to null.
constexpr LCID defaultLocale = 1033;
std::atomic<LCID> systemLocale{defaultLocale};
std::atomic<LCID> userLocale{defaultLocale};

const LocaleData* FindLocale(LCID id)
{
    // Sort identifiers (bits 16-19) do not change formatting.
    if ((id >> 20) != 0) return nullptr;
    // LANGIDFROMLCID keeps the low 16 bits, so 0x00010407 is compared as 0x0407, which is 1031,
    // and finds the German row.
    for (const LocaleData& locale : locales) {
        if (locale.id == LANGIDFROMLCID(id)) return &locale;
    }
    return nullptr;
}

const LocaleData* ResolveLocale(LCID id)
{
    // The neutral id counts as the user default. Only these three ids get the fallback row; for
    // other ids the result may be null, and callers must check it.
    if (id == LOCALE_NEUTRAL || id == LOCALE_USER_DEFAULT || id == LOCALE_SYSTEM_DEFAULT) {
        const LocaleData* chosen = FindLocale(id == LOCALE_SYSTEM_DEFAULT ? systemLocale.load() : userLocale.load());
        return chosen != nullptr ? chosen : FindLocale(defaultLocale);
    }
    return FindLocale(id);
}

// Zero cannot be mistaken for a result, because Deliver counts the terminator and so returns at
// least 1 on success.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Hands a finished text out in the calls' size convention.
int Deliver(const std::u16string& text, LPWSTR buffer, int size)
{
    // Checked before the cast below, so that the length with its terminator fits an int.
    if (text.size() + 1 > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INVALID_PARAMETER);
    int needed = static_cast<int>(text.size()) + 1;
    // Answered before the buffer is touched, so it may be null here. For "9:05" the result is 5:
    // size 4 fails with nothing written, and size 5 copies the four characters and the terminator
    // that c_str() supplies.
    if (size == 0) return needed;
    if (size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed) * sizeof(WCHAR));
    return needed;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the array.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(const SYSTEMTIME& date)
{
    // The order matters: the month is checked before DaysInMonth uses it as an index. 29 February
    // passes for 2024 and fails for 2023. wDayOfWeek is not looked at.
    return date.wYear >= 1601 && date.wYear <= 30827 && date.wMonth >= 1 && date.wMonth <= 12 && date.wDay >= 1 &&
           date.wDay <= DaysInMonth(date.wYear, date.wMonth);
}

bool IsValidTime(const SYSTEMTIME& time)
{
    return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

// 0 Sunday ... 6 Saturday, whatever wDayOfWeek says.
int DayOfWeek(int year, int month, int day)
{
    static const int monthOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as part of the year before, which puts the leap day at the end of
    // the counted year. For 1 January 2024 the sum is 2023 + 505 - 20 + 5 + 0 + 1 = 2514, and 2514
    // % 7 = 1, a Monday.
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + monthOffsets[month - 1] + day) % 7;
}

std::u16string Number(int value, int minimumDigits)
{
    std::u16string digits;
    // The loop body runs once even for 0, which gives "0" and not an empty text. Padding only adds
    // digits: 7 with a minimum of 2 becomes "07", while 123 stays whole. The value must not be
    // negative.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (static_cast<int>(digits.size()) < minimumDigits) digits.insert(digits.begin(), u'0');
    return digits;
}

enum class PictureKind { Time, Date };

// The text of one picture element (a run of `count` letters), or false when
// the flags drop it. Letters that mean nothing in this kind of picture are
// not elements and never reach here.
bool ExpandElement(PictureKind kind, char16_t letter, int count, const LocaleData& locale, const SYSTEMTIME& t,
                   DWORD flags, std::u16string* text)
{
    if (kind == PictureKind::Time) {
        // Only the hour changes; an AM/PM marker in the picture stays unless TIME_NOTIMEMARKER is
        // given too.
        if (letter == 'h' && (flags & TIME_FORCE24HOURFORMAT) != 0) letter = 'H';
        switch (letter) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1, or 01 for "hh". Longer runs act like
        // two letters.
        case 'h': *text = Number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, count >= 2 ? 2 : 1); return true;
        case 'H': *text = Number(t.wHour, count >= 2 ? 2 : 1); return true;
        case 'm':
            if ((flags & TIME_NOMINUTESORSECONDS) != 0) return false;
            *text = Number(t.wMinute, count >= 2 ? 2 : 1);
            return true;
        case 's':
            if ((flags & (TIME_NOMINUTESORSECONDS | TIME_NOSECONDS)) != 0) return false;
            *text = Number(t.wSecond, count >= 2 ? 2 : 1);
            return true;
        // Only 't' is left here, because IsElementLetter lets no other letter through for times.
        default: {
            if ((flags & TIME_NOTIMEMARKER) != 0) return false;
            std::u16string marker = t.wHour < 12 ? locale.am : locale.pm;
            *text = count >= 2 ? marker : marker.substr(0, 1);
            return true;
        }
        }
    }
    // Time pictures have returned by now, which they must: GetTimeFormat does not check the date
    // fields, and the month indexes arrays from here on. The shift turns a Sunday-first number
    // into a Monday-first index: Sunday 0 becomes 6, Monday 1 becomes 0.
    const int weekday = (DayOfWeek(t.wYear, t.wMonth, t.wDay) + 6) % 7;
    switch (letter) {
    case 'd':
        // For one or two letters the run length is also the minimum number of digits; three give
        // the short name, four or more the full one.
        if (count <= 2) *text = Number(t.wDay, count);
        else *text = count == 3 ? locale.names->abbreviatedDays[weekday] : locale.names->days[weekday];
        return true;
    case 'M':
        if (count <= 2) *text = Number(t.wMonth, count);
        else *text = count == 3 ? locale.names->abbreviatedMonths[t.wMonth - 1] : locale.names->months[t.wMonth - 1];
        return true;
    // For 2005, "y" gives 5, "yy" gives 05, and three or more letters give 2005.
    case 'y': *text = count <= 2 ? Number(t.wYear % 100, count) : Number(t.wYear, 1); return true;
    default: *text = locale.era; return true;
    }
}

// Case matters: 'm' is an element only in times and 'M' only in dates. A letter added here also
// needs its own case in ExpandElement, or it would come out as the AM/PM marker or the era.
bool IsElementLetter(PictureKind kind, char16_t c)
{
    if (kind == PictureKind::Time) return c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
    return c == 'd' || c == 'M' || c == 'y' || c == 'g';
}

// Expands a picture. A dropped element takes the literal text before it
// along (the separator that led to it); when nothing came before it, the
// literal text after it goes instead.
std::u16string ExpandPicture(PictureKind kind, const WCHAR* picture, const LocaleData& locale, const SYSTEMTIME& t,
                             DWORD flags)
{
    std::u16string out;
    size_t literalStart = 0;  // where the text after the last element begins
    bool anyElement = false;
    bool skipLiteral = false;
    auto appendLiteral = [&](char16_t c) {
        if (!skipLiteral) out.push_back(c);
    };
    for (const WCHAR* p = picture; *p != 0;) {
        if (*p == '\'') {
            ++p;
            // Outside quoted text, two quotes in a row stand for one quote character and do not
            // open a quoted section.
            if (*p == '\'') {
                appendLiteral('\'');
                ++p;
                continue;
            }
            for (; *p != 0; ++p) {
                if (*p == '\'') {
                    // A single quote ends the section, while a doubled one adds a quote:
                    // 'o''clock' gives o'clock. Reading p[1] stays in bounds because *p is not the
                    // terminator. A section that is never closed runs to the end of the picture.
                    if (p[1] != '\'') {
                        ++p;
                        break;
                    }
                    ++p;
                }
                appendLiteral(*p);
            }
            continue;
        }
        if (!IsElementLetter(kind, *p)) {
            appendLiteral(*p++);
            continue;
        }
        char16_t letter = *p;
        int count = 0;
        // Also stops at the end of the picture, since letter is never 0.
        while (*p == letter) {
            ++p;
            ++count;
        }
        std::u16string text;
        if (ExpandElement(kind, letter, count, locale, t, flags, &text)) {
            out += text;
            // Marks the end of the last element kept; whatever is appended after this point is
            // literal text that a dropped element can still take away.
            literalStart = out.size();
            anyElement = true;
            skipLiteral = false;
        } else if (anyElement) {
            // With TIME_NOSECONDS, "h:mm:ss tt" at 9:05:07 has reached "9:05:" when the seconds
            // are dropped. Cutting back to position 4 leaves "9:05", and the rest makes it "9:05
            // AM". Several dropped elements in a row cut back to the same position.
            out.erase(literalStart);
        } else {
            // With TIME_NOTIMEMARKER, "tt h:mm" loses its marker first, so the space after it is
            // skipped until the hour is written, giving "9:05". Any literal text before the marker
            // is cleared as well.
            out.clear();
            skipLiteral = true;
        }
    }
    return out;
}

// A null buffer is allowed only when size is 0, the request for the needed length.
bool ValidBuffer(LPWSTR buffer, int size) { return size >= 0 && (size == 0 || buffer != nullptr); }

}  // namespace

// The ids are stored unchecked: one without a table row is still returned by the getters below,
// and is replaced by 1033 only in ResolveLocale. The two stores are separate, so another thread
// may briefly see one new id and one old.
void PlatformSetLocales(LCID system, LCID user)
{
    systemLocale.store(system);
    userLocale.store(user);
}

LCID GetUserDefaultLCID() { return userLocale.load(); }
LCID GetSystemDefaultLCID() { return systemLocale.load(); }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(userLocale.load()); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(systemLocale.load()); }

int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size)
{
    constexpr DWORD known =
        TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE;
    const LocaleData* data = ResolveLocale(locale);
    // LOCALE_NOUSEROVERRIDE is accepted but does not alter the text; combined with the caller's
    // own picture it is an error. The other time flags work with either kind of picture.
    if (data == nullptr || !ValidBuffer(buffer, size) || (flags & ~known) != 0 ||
        (format != nullptr && (flags & LOCALE_NOUSEROVERRIDE) != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    SYSTEMTIME now;
    if (time == nullptr) {
        GetLocalTime(&now);
        time = &now;
    }
    // Only the time fields are checked, since a time picture reads no others.
    if (!IsValidTime(*time)) return Fail(ERROR_INVALID_PARAMETER);
    return Deliver(ExpandPicture(PictureKind::Time, format != nullptr ? format : data->timeFormat, *data, *time, flags),
                   buffer, size);
}

int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size)
{
    constexpr DWORD known = DATE_SHORTDATE | DATE_LONGDATE | LOCALE_NOUSEROVERRIDE;
    const LocaleData* data = ResolveLocale(locale);
    // The short and long flags exclude each other, and a caller's own picture allows no flags at
    // all.
    if (data == nullptr || !ValidBuffer(buffer, size) || (flags & ~known) != 0 ||
        (flags & (DATE_SHORTDATE | DATE_LONGDATE)) == (DATE_SHORTDATE | DATE_LONGDATE) ||
        (format != nullptr && flags != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    SYSTEMTIME now;
    if (date == nullptr) {
        GetLocalTime(&now);
        date = &now;
    }
    if (!IsValidDate(*date)) return Fail(ERROR_INVALID_PARAMETER);
    // With neither flag set, the short date is used.
    if (format == nullptr) format = (flags & DATE_LONGDATE) != 0 ? data->longDate : data->shortDate;
    // DATE_SHORTDATE and DATE_LONGDATE have the same values as TIME_NOMINUTESORSECONDS and
    // TIME_NOSECONDS. This does no harm because ExpandElement reads the flags only for time
    // pictures.
    return Deliver(ExpandPicture(PictureKind::Date, format, *data, *date, flags), buffer, size);
}

int GetLocaleInfo(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    const LocaleData* l = ResolveLocale(locale);
    if (l == nullptr || !ValidBuffer(data, size)) return Fail(ERROR_INVALID_PARAMETER);
    // Cleared first, so that the range tests and the switch see the plain type number.
    type &= ~LOCALE_NOUSEROVERRIDE;
    const char16_t* text = nullptr;
    // The range tests rely on the ids of each group being consecutive and in array order:
    // LOCALE_SDAYNAME3 is 0x2C, and 0x2C - 0x2A = 2 is the index of Wednesday.
    if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) text = l->names->days[type - LOCALE_SDAYNAME1];
    else if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7)
        text = l->names->abbreviatedDays[type - LOCALE_SABBREVDAYNAME1];
    else if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12)
        text = l->names->months[type - LOCALE_SMONTHNAME1];
    else if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12)
        text = l->names->abbreviatedMonths[type - LOCALE_SABBREVMONTHNAME1];
    else {
        switch (type) {
        // The thirteenth month has ids outside the consecutive ranges and no array entry; it
        // succeeds with an empty text instead of failing.
        case LOCALE_SMONTHNAME13:
        case LOCALE_SABBREVMONTHNAME13: text = u""; break;
        case LOCALE_SSHORTDATE: text = l->shortDate; break;
        case LOCALE_SLONGDATE: text = l->longDate; break;
        case LOCALE_STIMEFORMAT: text = l->timeFormat; break;
        case LOCALE_SDATE: text = l->dateSeparator; break;
        case LOCALE_STIME: text = l->timeSeparator; break;
        case LOCALE_S1159: text = l->am; break;
        case LOCALE_S2359: text = l->pm; break;
        case LOCALE_SDECIMAL: text = l->decimal; break;
        case LOCALE_STHOUSAND: text = l->thousand; break;
        case LOCALE_SENGLANGUAGE: text = l->englishLanguage; break;
        case LOCALE_SISO639LANGNAME: text = l->isoLanguage; break;
        case LOCALE_SISO3166CTRYNAME: text = l->isoCountry; break;
        // Numbers go out as text in the same size convention: for 1033 this is "6", which needs a
        // size of 2.
        case LOCALE_IFIRSTDAYOFWEEK: return Deliver(Number(l->firstDayOfWeek, 1), data, size);
        case LOCALE_ITIME: return Deliver(Number(l->time24, 1), data, size);
        default: return Fail(ERROR_INVALID_PARAMETER);
        }
    }
    // The text is never null here, because the number cases and the default case have returned. A
    // new case must set it or return, as Deliver builds a string from it.
    return Deliver(text, data, size);
}
