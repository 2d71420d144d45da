// The platform's printf family on UTF-16 texts, always bounded by the buffer:
// nothing is ever written past capacity - 1 characters and the text is always
// terminated (a capacity of 0 writes nothing).
//
// Conversions follow the platform's wide semantics: %s is a WCHAR text, %S a
// char text (code page 1252), %hs narrow and %ls/%ws wide, %c a WCHAR, %C a char;
// %d %i %u %x %X %o with hh, h, l, ll, I64, I32, I and z; %f %F %e %E %g %G
// with l or L; %p; %%; flags - + space 0 #, width and precision, also as *.
// l is the platform's 32-bit long, I and z are as wide as size_t. A null text
// prints "(null)". %n is refused. A malformed or refused conversion prints
// as it stands and takes no argument.
//
// The variadic calls are templates that see each argument's type, so they
// never read past the arguments they were given: a conversion without an
// argument left, or with one of an unfit kind (a number for %s, a text for
// %d), prints as it stands. A text argument prints as what it is, so a char
// text under %s still reads right. The va_list forms trust the format, as C does.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/text.h"
#include "platform/types.h"

// One argument as the formatter sees it.
struct FormatArgument {
    enum class Kind : uint8_t { Signed, Unsigned, Floating, WideText, NarrowText, Pointer };
    Kind kind;
    uint64_t bits;  // integers, two's complement
    double floating;
    const void* address;  // texts and pointers
};

template <class T> FormatArgument MakeFormatArgument(T value)
{
    using Kind = FormatArgument::Kind;
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return {Kind::Pointer, 0, 0.0, nullptr};
    } else if constexpr (std::is_enum_v<T>) {
        return MakeFormatArgument(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return {std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned,
                static_cast<uint64_t>(static_cast<std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>(value)),
                0.0, nullptr};
    } else if constexpr (std::is_floating_point_v<T>) {
        return {Kind::Floating, 0, static_cast<double>(value), nullptr};
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        static_assert(!std::is_same_v<Pointee, wchar_t>, "program texts are WCHAR (char16_t), not wchar_t");
        if constexpr (std::is_same_v<Pointee, WCHAR>) {
            return {Kind::WideText, 0, 0.0, value};
        } else if constexpr (std::is_same_v<Pointee, char>) {
            return {Kind::NarrowText, 0, 0.0, value};
        } else if constexpr (std::is_function_v<Pointee>) {
            return {Kind::Pointer, 0, 0.0, reinterpret_cast<const void*>(value)};
        } else {
            return {Kind::Pointer, 0, 0.0, value};
        }
    } else {
        static_assert(std::is_pointer_v<T>, "pass texts as pointers (c_str()) and numbers as scalars");
        return {};
    }
}

// The formatter itself. Returns the number of characters stored, without the
// terminator; *truncated (when given) tells whether the text was cut.
int FormatStringArguments(WCHAR* buffer, size_t capacity, bool* truncated, const WCHAR* format,
                          const FormatArgument* arguments, size_t count);
int FormatStringV(WCHAR* buffer, size_t capacity, const WCHAR* format, va_list arguments);
int FormatStringCheckedV(WCHAR* buffer, size_t capacity, bool* truncated, const WCHAR* format, va_list arguments);

template <class... Args>
int FormatStringChecked(WCHAR* buffer, size_t capacity, bool* truncated, const WCHAR* format, Args... args)
{
    const std::array<FormatArgument, sizeof...(Args)> list{MakeFormatArgument(args)...};
    return FormatStringArguments(buffer, capacity, truncated, format, list.data(), list.size());
}

template <class... Args> int FormatString(WCHAR* buffer, size_t capacity, const WCHAR* format, Args... args)
{
    return FormatStringChecked(buffer, capacity, nullptr, format, args...);
}

// Both give -1 when the text was cut, which is then still terminated.
template <class... Args> int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, Args... args)
{
    bool truncated = false;
    int length = FormatStringChecked(buffer, count, &truncated, format, args...);
    return truncated ? -1 : length;
}

template <class... Args> int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, Args... args)
{
    return swprintf(buffer, count, format, args...);
}

template <class... Args> HRESULT StringCchPrintf(WCHAR* buffer, size_t capacity, const WCHAR* format, Args... args)
{
    if (buffer == nullptr || capacity == 0 || capacity > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
    bool truncated = false;
    FormatStringChecked(buffer, capacity, &truncated, format, args...);
    return truncated ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

// Bounded by the array it writes to; a pointer buffer does not compile.
template <size_t N, class... Args> int wsprintf(WCHAR (&buffer)[N], const WCHAR* format, Args... args)
{
    return FormatString(buffer, N, format, args...);
}
