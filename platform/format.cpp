// The bounded UTF-16 printf engine. One parser and one set of conversions
// serve both argument sources: the typed list of the variadic templates and
// a va_list.
#include "platform/format.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Kind = FormatArgument::Kind;

// Stores up to capacity - 1 characters; the first one refused marks the cut.
class Output {
public:
    // A capacity of 0 makes every Put fail before buffer_ is touched, which is how a null buffer
    // is handled: FormatWith passes 0 for it.
    Output(WCHAR* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    // One slot is held back for the terminator. With capacity 4, three characters are stored and
    // the fourth is refused because 3 + 1 >= 4. A refusal leaves length_ as it was, so later calls
    // are refused too and the stored text stays a clean prefix.
    bool Put(WCHAR character)
    {
        if (length_ + 1 >= capacity_) {
            cut_ = true;
            return false;
        }
        buffer_[length_++] = character;
        return true;
    }

    // Stops at the first refused character, so a count near INT_MAX costs no more steps than the
    // buffer has room for. A count of zero or less writes nothing and succeeds.
    bool PutRepeated(WCHAR character, int64_t count)
    {
        for (int64_t i = 0; i < count; ++i) {
            if (!Put(character)) return false;
        }
        return true;
    }

    // Each byte becomes exactly one WCHAR, so callers can use the byte length as the field's body
    // length.
    bool PutNarrow(const char* text, size_t length)
    {
        for (size_t i = 0; i < length; ++i) {
            if (!Put(WideFromAnsiChar(text[i]))) return false;
        }
        return true;
    }

    bool Cut() const { return cut_; }

    // Writes the terminator into the slot Put kept free; length_ is at most capacity_ - 1 here.
    // The count returned leaves the terminator out.
    int Finish()
    {
        if (capacity_ > 0) buffer_[length_] = 0;
        return static_cast<int>(length_);
    }

private:
    WCHAR* buffer_;
    size_t capacity_;
    size_t length_ = 0;
    bool cut_ = false;
};

enum class Length : uint8_t { None, Char, Short, Long, LongLong, Size, Wide, LongDouble };

enum class Family : uint8_t { SignedInteger, UnsignedInteger, Character, Floating, Text, Pointer, Percent };

// Kept apart from 0 because an explicit precision of 0 has its own meaning: it prints no digits
// for a zero integer and no characters of a text.
constexpr int noValue = -1;

// One parsed conversion. start and end point into the caller's format text, so that text must
// outlive the directive; end is set only once the conversion letter has been recognised.
struct Directive {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    bool widthFromArgument = false;
    bool precisionFromArgument = false;
    int width = noValue;
    int precision = noValue;
    Length length = Length::None;
    WCHAR conversion = 0;
    Family family = Family::Percent;
    const WCHAR* start = nullptr;  // the '%'
    const WCHAR* end = nullptr;    // just after the conversion letter
};

bool IsDigit(WCHAR c) { return c >= '0' && c <= '9'; }

// Moves p past the digits and holds the value at INT_MAX. The clamp runs after every digit, so the
// 64-bit product cannot overflow however long the number is. Without any digit the result is 0,
// which makes "%.f" mean precision 0.
int ReadCount(const WCHAR*& p)
{
    int64_t value = 0;
    while (IsDigit(*p)) {
        value = value * 10 + (*p++ - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<int>(value);
}

// Decides which length prefixes a family accepts. A pair refused here, such as "%Ld" or "%hf",
// makes the whole directive malformed, so no argument is read with the wrong size.
bool LengthFits(Family family, Length length)
{
    switch (family) {
    case Family::SignedInteger:
    case Family::UnsignedInteger: return length != Length::Wide && length != Length::LongDouble;
    case Family::Character:
    case Family::Text:
        return length == Length::None || length == Length::Short || length == Length::Long || length == Length::Wide;
    case Family::Floating: return length == Length::None || length == Length::Long || length == Length::LongDouble;
    case Family::Pointer:
    case Family::Percent: return length == Length::None;
    }
    return false;
}

// Parses the conversion that starts at p ('%') without touching arguments.
bool ParseDirective(const WCHAR* p, Directive* directive)
{
    // Flags may come in any order and may repeat. Since '0' is consumed here, a width never starts
    // with it: "%05d" gives zeroPad and width 5.
    directive->start = p++;
    for (;; ++p) {
        if (*p == '-') directive->leftAlign = true;
        else if (*p == '+') directive->plusSign = true;
        else if (*p == ' ') directive->spaceSign = true;
        else if (*p == '0') directive->zeroPad = true;
        else if (*p == '#') directive->alternate = true;
        else break;
    }
    if (*p == '*') {
        directive->widthFromArgument = true;
        ++p;
    } else if (IsDigit(*p)) {
        directive->width = ReadCount(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            directive->precisionFromArgument = true;
            ++p;
        } else {
            directive->precision = ReadCount(p);
        }
    }
    // Longer prefixes are tested before their single letters, or "ll" would be read as 'l'
    // followed by an unknown conversion. The && chains stop at the terminator, so looking ahead
    // does not run past the end of the format.
    if (p[0] == 'h' && p[1] == 'h') {
        directive->length = Length::Char;
        p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
        directive->length = Length::LongLong;
        p += 2;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        directive->length = Length::LongLong;
        p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
        directive->length = Length::Long;
        p += 3;
    } else if (*p == 'h' || *p == 'l' || *p == 'I' || *p == 'z' || *p == 'w' || *p == 'L') {
        // The default case covers the two letters left, 'I' and 'z', which both take the width of
        // size_t.
        switch (*p) {
        case 'h': directive->length = Length::Short; break;
        case 'l': directive->length = Length::Long; break;
        case 'w': directive->length = Length::Wide; break;
        case 'L': directive->length = Length::LongDouble; break;
        default: directive->length = Length::Size; break;
        }
        ++p;
    }
    directive->conversion = *p;
    switch (*p) {
    case 'd':
    case 'i': directive->family = Family::SignedInteger; break;
    case 'u':
    case 'x':
    case 'X':
    case 'o': directive->family = Family::UnsignedInteger; break;
    case 'c':
    case 'C': directive->family = Family::Character; break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': directive->family = Family::Floating; break;
    case 's':
    case 'S': directive->family = Family::Text; break;
    case 'p': directive->family = Family::Pointer; break;
    case '%':
        directive->family = Family::Percent;
        // Only a bare "%%" counts as a percent sign. With a flag, width or length in between, as
        // in "%5%", p has moved further and the directive is refused.
        if (p != directive->start + 1) return false;
        break;
    // Also reached when the format ends in the middle of a directive, since the terminator is no
    // conversion letter.
    default: return false;
    }
    directive->end = p + 1;
    return LengthFits(directive->family, directive->length);
}

// Whether a text or character conversion means a char (not WCHAR) argument.
bool WantsNarrow(const Directive& directive)
{
    // An explicit length wins over the letter's case: "%hS" and "%hs" are both narrow, "%ls" and
    // "%lS" both wide. Case decides only when no such length is given.
    bool upper = directive.conversion == 'S' || directive.conversion == 'C';
    if (directive.length == Length::Short) return true;
    if (directive.length == Length::Long || directive.length == Length::Wide) return false;
    return upper;
}

// The typed arguments of the variadic calls: each is taken once, in order.
class ListSource {
public:
    ListSource(const FormatArgument* arguments, size_t count) : arguments_(arguments), count_(count) {}

    // Fetches a '*' width or precision. The argument is used up even when its kind is unfit and
    // the call fails.
    bool NextCount(int* value)
    {
        FormatArgument argument;
        if (!Next(Directive{}, &argument)) return false;
        if (argument.kind != Kind::Signed && argument.kind != Kind::Unsigned) return false;
        auto signedValue = static_cast<int64_t>(argument.bits);
        // An unsigned value above INT64_MAX would turn negative in the cast and be taken for a
        // left-aligned width, so large unsigned values are set to INT_MAX first.
        if (argument.kind == Kind::Unsigned && argument.bits > INT_MAX) signedValue = INT_MAX;
        *value = static_cast<int>(signedValue < INT_MIN ? INT_MIN : (signedValue > INT_MAX ? INT_MAX : signedValue));
        return true;
    }

    // The directive is ignored because the arguments carry their own kind; VaListSource needs it
    // to know what to read.
    bool Next(const Directive&, FormatArgument* argument)
    {
        if (next_ >= count_) return false;
        *argument = arguments_[next_++];
        return true;
    }

private:
    const FormatArgument* arguments_;
    size_t count_;
    size_t next_ = 0;
};

// A va_list, read as the format says.
class VaListSource {
public:
    // Works on its own copy, which the destructor ends. Copying the object is disabled so that
    // each va_copy is matched by one va_end.
    explicit VaListSource(va_list arguments) { va_copy(arguments_, arguments); }
    ~VaListSource() { va_end(arguments_); }
    VaListSource(const VaListSource&) = delete;
    VaListSource& operator=(const VaListSource&) = delete;

    bool NextCount(int* value)
    {
        *value = va_arg(arguments_, int);
        return true;
    }

    bool Next(const Directive& directive, FormatArgument* argument)
    {
        // The type given to va_arg must match what the caller passed after default promotion, or
        // the following arguments are misread. char, short and WCHAR arrive as int, and 'l' is 32
        // bits here, so all of them are read as int.
        switch (directive.family) {
        case Family::SignedInteger:
        case Family::UnsignedInteger:
        case Family::Character:
            if (directive.length == Length::LongLong) {
                *argument = MakeFormatArgument(va_arg(arguments_, long long));
            } else if (directive.length == Length::Size) {
                *argument = MakeFormatArgument(va_arg(arguments_, size_t));
            } else {
                *argument = MakeFormatArgument(va_arg(arguments_, int));
            }
            return true;
        case Family::Floating: *argument = MakeFormatArgument(va_arg(arguments_, double)); return true;
        case Family::Text:
            if (WantsNarrow(directive)) {
                *argument = MakeFormatArgument(va_arg(arguments_, const char*));
            } else {
                *argument = MakeFormatArgument(va_arg(arguments_, const WCHAR*));
            }
            return true;
        case Family::Pointer: *argument = MakeFormatArgument(va_arg(arguments_, const void*)); return true;
        case Family::Percent: break;
        }
        return false;
    }

private:
    va_list arguments_;
};

bool IsInteger(const FormatArgument& argument)
{
    return argument.kind == Kind::Signed || argument.kind == Kind::Unsigned;
}

// For texts and pointers the value is the address itself, which lets %p print them and the integer
// conversions print a plain pointer.
uint64_t IntegerBits(const FormatArgument& argument)
{
    return IsInteger(argument) ? argument.bits : reinterpret_cast<uintptr_t>(argument.address);
}

// Lays out one field: padding around a body of bodyLength characters that
// putBody writes.
template <class PutBody> void PutField(Output& out, const Directive& directive, int64_t bodyLength, PutBody putBody)
{
    // bodyLength must equal what putBody writes, or the columns shift. A missing width is -1 and
    // so gives no padding.
    int64_t padding = directive.width > bodyLength ? directive.width - bodyLength : 0;
    if (!directive.leftAlign && !out.PutRepeated(' ', padding)) return;
    if (!putBody()) return;
    if (directive.leftAlign) out.PutRepeated(' ', padding);
}

// No prefix, 'l' and "I32" all fall to the default of 32 bits.
int LengthBits(Length length)
{
    switch (length) {
    case Length::Char: return 8;
    case Length::Short: return 16;
    case Length::LongLong: return 64;
    case Length::Size: return static_cast<int>(sizeof(size_t) * CHAR_BIT);
    default: return 32;
    }
}

void PutInteger(Output& out, const Directive& directive, uint64_t bits)
{
    const int width = LengthBits(directive.length);
    // Cuts the argument to the width the directive names, undoing the sign extension of the 64-bit
    // storage. An int of -1 under %u becomes 0xFFFFFFFF and prints 4294967295. Width 64 is skipped
    // because a shift by 64 is undefined.
    if (width < 64) bits &= (uint64_t{1} << width) - 1;
    bool negative = false;
    uint64_t magnitude = bits;
    // The sign is taken from the top bit of the chosen width, not from the argument's kind. 65535
    // under %hd has bit 15 set, so the magnitude is 65536 - 65535 = 1 and it prints -1. Unsigned
    // arithmetic also covers the most negative 64-bit value without overflow.
    if (directive.family == Family::SignedInteger && ((bits >> (width - 1)) & 1) != 0) {
        negative = true;
        magnitude = (width < 64 ? (uint64_t{1} << width) : 0) - bits;
    }

    const WCHAR conversion = directive.conversion;
    const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    const char* digitSet = directive.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits are collected lowest first and written backwards later. The longest case, 64 bits in
    // octal, takes 22.
    char digits[24];
    int digitCount = 0;
    for (uint64_t rest = magnitude; rest != 0; rest /= base) digits[digitCount++] = digitSet[rest % base];
    // The loop yields nothing for zero, so its digit is added here, unless the precision is
    // exactly 0.
    if (magnitude == 0 && directive.precision != 0) digits[digitCount++] = '0';

    // Two characters are enough: a sign belongs to signed conversions and "0x" to the unsigned
    // hexadecimal ones, so they never meet.
    char prefix[2];
    int prefixLength = 0;
    if (negative) prefix[prefixLength++] = '-';
    else if (directive.family == Family::SignedInteger && directive.plusSign) prefix[prefixLength++] = '+';
    else if (directive.family == Family::SignedInteger && directive.spaceSign) prefix[prefixLength++] = ' ';
    if (directive.alternate && base == 16 && magnitude != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = static_cast<char>(directive.conversion);
    }

    int64_t zeros = directive.precision > digitCount ? directive.precision - digitCount : 0;
    // In octal, '#' asks for a leading zero. It is added only when precision has not already
    // supplied one, and it also makes zero with precision 0 print "0".
    if (directive.alternate && base == 8 && zeros == 0 && (digitCount == 0 || digits[digitCount - 1] != '0')) zeros = 1;
    // An explicit precision or left alignment switches the '0' flag off: "%08.3d" of 7 prints five
    // spaces and then 007.
    const bool padWithZeros = directive.zeroPad && !directive.leftAlign && directive.precision == noValue;
    // The zeros go between sign and digits. "%08d" of -42 has one prefix character and two digits,
    // so zeros is 5 and the result is -0000042.
    if (padWithZeros && directive.width > prefixLength + digitCount)
        zeros = directive.width - prefixLength - digitCount;

    PutField(out, directive, prefixLength + zeros + digitCount, [&] {
        for (int i = 0; i < prefixLength; ++i) {
            if (!out.Put(static_cast<WCHAR>(prefix[i]))) return false;
        }
        if (!out.PutRepeated('0', zeros)) return false;
        for (int i = digitCount - 1; i >= 0; --i) {
            if (!out.Put(static_cast<WCHAR>(digits[i]))) return false;
        }
        return true;
    });
}

void PutPointer(Output& out, const Directive& directive, uintptr_t value)
{
    // Pointers print at full width with leading zeros and no prefix, two digits per byte; only
    // width and left alignment affect them.
    constexpr int digitCount = sizeof(uintptr_t) * 2;
    PutField(out, directive, digitCount, [&] {
        for (int shift = (digitCount - 1) * 4; shift >= 0; shift -= 4) {
            if (!out.Put(static_cast<WCHAR>("0123456789ABCDEF"[(value >> shift) & 0xF]))) return false;
        }
        return true;
    });
}

void PutCharacter(Output& out, const Directive& directive, uint64_t bits)
{
    WCHAR character = WantsNarrow(directive) ? WideFromAnsiChar(static_cast<char>(bits)) : static_cast<WCHAR>(bits);
    PutField(out, directive, 1, [&] { return out.Put(character); });
}

void PutText(Output& out, const Directive& directive, const FormatArgument& argument)
{
    // The precision is tested before each character is read, so a text with a precision needs no
    // terminator within that many characters. The limit applies to "(null)" too: "%.3s" of a null
    // text prints "(nu".
    const size_t limit = directive.precision == noValue ? SIZE_MAX : static_cast<size_t>(directive.precision);
    if (argument.address == nullptr) {
        static const char nullText[] = "(null)";
        size_t length = std::min(sizeof(nullText) - 1, limit);
        PutField(out, directive, static_cast<int64_t>(length), [&] { return out.PutNarrow(nullText, length); });
    } else if (argument.kind == Kind::NarrowText) {
        const char* text = static_cast<const char*>(argument.address);
        size_t length = 0;
        while (length < limit && text[length] != 0) ++length;
        PutField(out, directive, static_cast<int64_t>(length), [&] { return out.PutNarrow(text, length); });
    } else {
        const WCHAR* text = static_cast<const WCHAR*>(argument.address);
        size_t length = 0;
        while (length < limit && text[length] != 0) ++length;
        PutField(out, directive, static_cast<int64_t>(length), [&] {
            for (size_t i = 0; i < length; ++i) {
                if (!out.Put(text[i])) return false;
            }
            return true;
        });
    }
}

// Digits of a double come from the host's printf; past this many digits a
// double's expansion holds only zeros, which are then added here.
constexpr int maxFloatPrecision = 1100;

void PutFloating(Output& out, const Directive& directive, double value)
{
    const bool exponential = directive.conversion == 'e' || directive.conversion == 'E';
    const bool fixed = directive.conversion == 'f' || directive.conversion == 'F';
    int precision = directive.precision;
    int64_t extraZeros = 0;
    if (precision > maxFloatPrecision) {
        if (exponential || fixed) extraZeros = precision - maxFloatPrecision;
        precision = maxFloatPrecision;
    }
    // Seven characters and the terminator fill this array exactly when all three flags are set;
    // another flag needs a larger one. Width, '-' and '0' are left out because the padding is done
    // here.
    char pattern[8];
    int n = 0;
    pattern[n++] = '%';
    if (directive.plusSign) pattern[n++] = '+';
    if (directive.spaceSign) pattern[n++] = ' ';
    if (directive.alternate) pattern[n++] = '#';
    pattern[n++] = '.';
    pattern[n++] = '*';
    pattern[n++] = static_cast<char>(directive.conversion);
    pattern[n] = 0;
    // The first call only measures. The string gets one extra character for the terminator of the
    // second call, and resize then drops it.
    int size = std::snprintf(nullptr, 0, pattern, precision, value);
    if (size < 0) return;
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, precision, value);
    text.resize(static_cast<size_t>(size));

    // The text is split at the sign and at the exponent so zeros can go between: padding after the
    // sign, extra precision before the 'e'. "%08.2f" of -3.5 gives -3.50, five characters, so
    // three zeros make -0003.50.
    size_t signLength = !text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ') ? 1 : 0;
    size_t zerosAt = exponential ? text.find_first_of("eE") : text.size();
    if (zerosAt == std::string::npos) zerosAt = text.size();
    int64_t bodyLength = static_cast<int64_t>(text.size()) + extraZeros;
    int64_t padZeros = 0;
    // Infinities and NaN are padded with spaces even under the '0' flag.
    if (directive.zeroPad && !directive.leftAlign && std::isfinite(value) && directive.width > bodyLength)
        padZeros = directive.width - bodyLength;

    PutField(out, directive, bodyLength + padZeros, [&] {
        return out.PutNarrow(text.data(), signLength) && out.PutRepeated('0', padZeros) &&
               out.PutNarrow(text.data() + signLength, zerosAt - signLength) && out.PutRepeated('0', extraZeros) &&
               out.PutNarrow(text.data() + zerosAt, text.size() - zerosAt);
    });
}

// Formats one parsed conversion; false when its argument is missing or unfit.
template <class Source> bool PutConversion(Output& out, Directive directive, Source& source)
{
    // Arguments are taken in the order width, precision, value. Nothing is written until all have
    // been accepted, so on false the caller can print the directive as it stands. Arguments taken
    // by then stay taken.
    if (directive.widthFromArgument) {
        int width;
        if (!source.NextCount(&width)) return false;
        // A negative width means left alignment with its absolute value. INT_MIN has no positive
        // counterpart in int, so it becomes INT_MAX.
        if (width < 0) {
            directive.leftAlign = true;
            width = width == INT_MIN ? INT_MAX : -width;
        }
        directive.width = width;
    }
    if (directive.precisionFromArgument) {
        int precision;
        if (!source.NextCount(&precision)) return false;
        // A negative precision counts as none given, unlike 0.
        directive.precision = precision < 0 ? noValue : precision;
    }
    FormatArgument argument;
    if (!source.Next(directive, &argument)) return false;
    switch (directive.family) {
    case Family::SignedInteger:
    case Family::UnsignedInteger:
        if (!IsInteger(argument) && argument.kind != Kind::Pointer) return false;
        PutInteger(out, directive, IntegerBits(argument));
        return true;
    case Family::Character:
        if (!IsInteger(argument)) return false;
        PutCharacter(out, directive, argument.bits);
        return true;
    case Family::Floating:
        if (argument.kind == Kind::Floating) {
            PutFloating(out, directive, argument.floating);
        } else if (argument.kind == Kind::Signed) {
            PutFloating(out, directive, static_cast<double>(static_cast<int64_t>(argument.bits)));
        } else if (argument.kind == Kind::Unsigned) {
            PutFloating(out, directive, static_cast<double>(argument.bits));
        } else {
            return false;
        }
        return true;
    case Family::Text:
        // A null constant may arrive as a plain integer 0, so it is treated as a null text. Other
        // integers, and non-null pointers that are not texts, are refused rather than read as
        // characters.
        if (IsInteger(argument) && argument.bits == 0) argument = MakeFormatArgument(nullptr);
        if (argument.kind == Kind::Pointer && argument.address != nullptr) return false;
        if (argument.kind != Kind::WideText && argument.kind != Kind::NarrowText && argument.kind != Kind::Pointer)
            return false;
        PutText(out, directive, argument);
        return true;
    case Family::Pointer:
        if (argument.kind == Kind::Floating) return false;
        PutPointer(out, directive, static_cast<uintptr_t>(IntegerBits(argument)));
        return true;
    case Family::Percent: break;
    }
    return false;
}

template <class Source>
int FormatWith(WCHAR* buffer, size_t capacity, bool* truncated, const WCHAR* format, Source& source)
{
    Output out(buffer, buffer != nullptr ? capacity : 0);
    for (const WCHAR* p = format; p != nullptr && *p != 0 && !out.Cut();) {
        Directive directive;
        // For a malformed directive only the '%' is copied here; the rest follows as ordinary
        // characters, and a later '%' in it can start a directive of its own.
        if (*p != '%' || !ParseDirective(p, &directive)) {
            out.Put(*p++);
            continue;
        }
        if (directive.family == Family::Percent) {
            out.Put('%');
        } else if (!PutConversion(out, directive, source)) {
            // Copies the directive from '%' through its conversion letter when its argument was
            // missing or unfit.
            for (const WCHAR* q = directive.start; q != directive.end && out.Put(*q); ++q) {}
        }
        p = directive.end;
    }
    // With no room at all the text counts as cut, even if the format is empty. swprintf turns this
    // into -1.
    if (truncated != nullptr) *truncated = out.Cut() || capacity == 0 || buffer == nullptr;
    return out.Finish();
}

}  // namespace

// The array must hold count entries; it is read in place and not kept after the call.
int FormatStringArguments(WCHAR* buffer, size_t capacity, bool* truncated, const WCHAR* format,
                          const FormatArgument* arguments, size_t count)
{
    ListSource source(arguments, count);
    return FormatWith(buffer, capacity, truncated, format, source);
}

// The list must match the format in number and types, since VaListSource reads whatever the
// directives name.
int FormatStringCheckedV(WCHAR* buffer, size_t capacity, bool* truncated, const WCHAR* format, va_list arguments)
{
    VaListSource source(arguments);
    return FormatWith(buffer, capacity, truncated, format, source);
}

int FormatStringV(WCHAR* buffer, size_t capacity, const WCHAR* format, va_list arguments)
{
    return FormatStringCheckedV(buffer, capacity, nullptr, format, arguments);
}
