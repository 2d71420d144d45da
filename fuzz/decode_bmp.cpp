// Fuzz target: an input read as a BMP file.
#include "fuzz/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzDecode(data, size, ImageFormat::Bmp, imaging::ReadBmpHeader);
    return 0;
}
