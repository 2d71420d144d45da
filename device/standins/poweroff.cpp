// The power-off program stand-in, \Windows\poweroff.exe: what a phone runs to
// switch itself off. It writes its start on stdout and asks the power
// manager for the off state, which lasts until the device is started again.
#include "platform/power.h"
#include "platform/winmain.h"

#include <cstdio>

namespace {

int PowerOffMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    std::printf("poweroff started\n");
    std::fflush(stdout);
    return SetSystemPowerState(nullptr, POWER_STATE_OFF, 0) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, PowerOffMain); }
