// Program start-up on the device.
#include "platform/winmain.h"
#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/window.h"

#include <cstdlib>
#include <vector>

int PlatformMain(int argc, char** argv, WinMainFunction winMain)
{
    ProcessContext& p = rt::Context();
    std::u16string commandLine = p.hello.commandLine;
    if (!p.launched) {
        // Started by hand: the host arguments are the command line.
        for (int i = 1; i < argc; ++i) {
            if (i > 1) commandLine += u' ';
            commandLine += WideFromUtf8(argv[i]);
        }
    }
    std::vector<WCHAR> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(0);
    auto instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000));
    int code = winMain(instance, nullptr, buffer.data(), SW_SHOW);
    rt::SendAsync(p, proto::ExitProcess{static_cast<uint32_t>(code)});
    // A normal exit: the program's static objects end as it expects (the
    // log writes its last line).
    std::exit(code);
}
