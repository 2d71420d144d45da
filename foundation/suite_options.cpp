// The suite's reading and writing rules for the rows of the options table.
#include "foundation/suite_options.h"

#include "foundation/helpers.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <algorithm>

namespace {

// With the DisplayMode row (0 to 2, default 1) a stored 5 reads as 5 under AsStored, 2 under Kept
// and 1 under DefaultOutside.
DWORD InRange(DWORD value, const SuiteOptionRow& row, OptionRange range)
{
    switch (range) {
    case OptionRange::AsStored: return value;
    case OptionRange::Kept: return std::clamp(value, row.minimum, row.maximum);
    case OptionRange::DefaultOutside: return value < row.minimum || value > row.maximum ? row.numberDefault : value;
    }
    return value;
}

}  // namespace

// The field must carry the pointer that matches the row's type, since it is written without a null
// check; OptionFieldOf builds such fields and checks the type at compile time.
void SetOptionDefault(SuiteOption option, const OptionField& field)
{
    const SuiteOptionRow& row = SuiteRow(option);
    switch (row.type) {
    case OptionType::Byte: *field.byteValue = static_cast<BYTE>(row.numberDefault); break;
    case OptionType::Dword: *field.dwordValue = row.numberDefault; break;
    case OptionType::Text: StringCchCopy(field.textValue, field.textCapacity, row.textDefault); break;
    }
}

bool ReadOption(HKEY key, SuiteOption option, const OptionField& field, OptionRange range)
{
    const SuiteOptionRow& row = SuiteRow(option);
    switch (row.type) {
    // Flag rows have a byte default and a maximum of 255 or less, so narrowing the ranged value
    // back to a byte loses nothing.
    case OptionType::Byte: {
        BYTE value = 0;
        if (!ReadRegistryFixed(key, row.name, &value, 1)) return false;
        *field.byteValue = static_cast<BYTE>(InRange(value, row, range));
        return true;
    }
    case OptionType::Dword: {
        DWORD value = 0;
        if (!ReadRegistryFixed(key, row.name, &value, 4)) return false;
        *field.dwordValue = InRange(value, row, range);
        return true;
    }
    // The range has no bearing on a text; only its length against textCapacity counts.
    case OptionType::Text: return ReadRegistryText(key, row.name, field.textValue, field.textCapacity) == ERROR_SUCCESS;
    }
    return false;
}

LONG WriteOption(HKEY key, SuiteOption option, const OptionField& field)
{
    const SuiteOptionRow& row = SuiteRow(option);
    switch (row.type) {
    case OptionType::Byte: return RegSetValueEx(key, row.name, 0, REG_BINARY, field.byteValue, 1);
    case OptionType::Dword:
        return RegSetValueEx(key, row.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(field.dwordValue), 4);
    case OptionType::Text:
        // The size is in bytes while wcslen counts characters: "H':'mm" has 6 characters and is
        // stored as 12 bytes.
        return RegSetValueEx(key, row.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(field.textValue),
                             static_cast<DWORD>(wcslen(field.textValue) * sizeof(WCHAR)));
    }
    // Reached only when a row's type is none of the three, and nothing has been written then.
    return ERROR_INVALID_PARAMETER;
}
