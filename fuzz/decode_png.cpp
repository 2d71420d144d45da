// Fuzz target: an input read as a PNG file.
#include "fuzz/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzDecode(data, size, ImageFormat::Png, imaging::ReadPngHeader);
    return 0;
}
