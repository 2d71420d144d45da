// Stands in for the service's executable in the start-up tests: prints the
// command line it was started with and ends.
#include "platform/text.h"
#include "platform/winmain.h"

#include <cstdio>

namespace {
int StandinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    std::printf("started %s\n", Utf8FromWide(commandLine).c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, StandinMain); }
