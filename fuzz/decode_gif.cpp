// Fuzz target: an input read as a GIF file.
#include "fuzz/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzDecode(data, size, ImageFormat::Gif, imaging::ReadGifHeader);
    return 0;
}
