// Tarnel2.exe, the lock service.
#include "foundation/log.h"
#include "platform/winmain.h"
#include "service/startup.h"

LogFile mainLog(u"Tarnel2.log", LogColumns::TimeOnly);

namespace {

// PlatformMain ends the process without the exit-time clean-up, so the log
// is closed here, "quit" last.
int TarnelMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    int result = ServiceMain(instance, previous, commandLine, show);
    mainLog = LogFile();
    return result;
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, TarnelMain); }
