// Fuzz target: an input read as a JPEG file.
#include "fuzz/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzDecode(data, size, ImageFormat::Jpeg, imaging::ReadJpegHeader);
    return 0;
}
