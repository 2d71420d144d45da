// Tarnel2.exe, the lock service. Its log is opened before the service's
// entry runs and closed, "quit" last, after it returns.
#include "foundation/log.h"
#include "platform/winmain.h"
#include "service/startup.h"

LogFile mainLog(u"Tarnel2.log", LogColumns::TimeOnly);

int main(int argc, char** argv) { return PlatformMain(argc, argv, ServiceMain); }
