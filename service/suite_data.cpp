// Writing the suite's data values.
#include "service/suite_data.h"

#include <string>

LONG WriteDataText(HKEY key, LPCWSTR name, LPCWSTR text)
{
    std::u16string cut = text != nullptr ? text : u"";
    if (cut.size() > kDataTextLength) cut.resize(kDataTextLength);
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(cut.c_str()),
                         static_cast<DWORD>((cut.size() + 1) * sizeof(WCHAR)));
}

LONG WriteDataTime(HKEY key, LPCWSTR name, const FILETIME& time)
{
    return RegSetValueEx(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&time), sizeof time);
}
