// The phone number checks and the North American form.
#include "foundation/phone_number.h"

#include "platform/format.h"

#include <string>
#include <string_view>

// Checks and rewrites phone numbers held as null-terminated text; the two checks only read it,
// while the formatter overwrites the caller's buffer.
bool IsPhoneNumberText(LPCWSTR text)
{
    std::u16string_view view(text);
    if (view.size() <= 3) return false;
    for (char16_t c : view)
        if (c < 32 || c > 63) return false;
    return true;
}

bool FormatPhoneNumber(LPWSTR text, size_t capacity)
{
    const bool international = text[0] == u'+';
    std::u16string digits;
    for (LPCWSTR c = text; *c != 0; ++c)
        if (*c >= u'0' && *c <= u'9') digits += *c;
    const bool ten = digits.size() == 10 && !international;
    const bool eleven = digits.size() == 11 && digits[0] == u'1';
    if (!ten && !eleven) {
        // Fits without a look at capacity, since the digits are never more than the characters
        // they came from.
        std::copy(digits.begin(), digits.end(), text);
        text[digits.size()] = 0;
        return false;
    }
    // Drops the leading 1 of eleven digits: 15551234567 leaves 555, 123 and 4567, which fill 17
    // characters and the terminator.
    const std::u16string last = digits.substr(digits.size() - 10);
    FormatString(text, capacity, u"+1 (%s) %s-%s", last.substr(0, 3).c_str(), last.substr(3, 3).c_str(),
                 last.substr(6).c_str());
    return true;
}

bool IsSmsNumber(LPCWSTR text)
{
    std::u16string_view view(text);
    if (view.empty()) return false;
    return view.find_first_not_of(u"0123456789+*#pw") == std::u16string_view::npos;
}
