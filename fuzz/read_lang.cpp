// Fuzz target: an input read as a lang.ini file. Its first two bytes give
// the size of the field the text goes into (0 to 599 characters, around
// the reader's 260-character pieces); the rest is the file, in which each
// key is looked up as the programs look theirs up at start-up.
#include "foundation/lang.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::u16string kKeys[] = {u"s_Cancel=", u"s_In=", u"=", u"s_" + std::u16string(300, u'k') + u"="};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t fieldSize = static_cast<size_t>(data[0] | data[1] << 8) % 600;
    std::vector<uint8_t> bytes(data + 2, data + size);
    // The lookups read through a file: one over the input's bytes.
    FILE* file = bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb");
    std::vector<WCHAR> field(fieldSize);
    for (const std::u16string& key : kKeys)
        ReadLangString(file, key.c_str(), field.data(), u"built-in text", field.size());
    if (file != nullptr) std::fclose(file);
    return 0;
}
