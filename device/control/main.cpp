// kelvo-device: starts, stops and drives the simulated phone. `start` runs
// the device in the background and returns once it accepts programs; every
// other command is sent to the running device and its answer printed.
#include "device/control/client.h"
#include "device/server/profile.h"
#include "device/server/server.h"
#include "device/viewer/viewer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Printed on stdout with exit code 0 for --help, and on stderr with exit code 2 when no command is
// given.
constexpr const char* kUsage =
    "usage: kelvo-device [--root DIR] [--json] COMMAND [ARGS...]\n"
    "\n"
    "  start [--profile SPEC] [--clock manual] [--headless]\n"
    "                      boot the phone in the background (root: --root, $KELVO_ROOT or ./device)\n"
    "  stop                shut the phone down\n"
    "  status              what the phone is doing\n"
    "  ps                  the programs running on it\n"
    "  windows             its windows, front to back\n"
    "  trace [clear]       the messages between programs, as they passed\n"
    "  reg get KEY VALUE | reg set KEY VALUE binary|dword|sz DATA | reg delete KEY [VALUE] | reg export KEY\n"
    "                      (reg get --json also gives the value's byte count)\n"
    "  attrib DEVICEPATH [+h|-h] [+r|-r]   a file's attributes, hidden or read-only first when asked\n"
    "  gsensor [VALUE]                     the G-sensor service's state, or a tilt reported (profile option gsensor)\n"
    "  wheel cw|ccw [N]                    turns of the navigation wheel (profile option navwheel)\n"
    "  reg deny KEY | reg allow KEY   the programs' writes under KEY refused, or allowed again\n"
    "  dialog list | dialog press BUTTON\n"
    "  clock | clock advance MS | clock set YYYY-MM-DDTHH:MM:SS\n"
    "  idle                wait until every program is idle\n"
    "  view [--once FILE.png]     a window of the screen: the mouse is the stylus, keys are\n"
    "                      the hardware keys (the key map: kelvo-device view --help)\n"
    "  tap X Y [--ms N] [--panel]  the stylus at a point of the screen as it shows now\n"
    "                      (--panel: of the portrait panel), held N ms\n"
    "  drag X1 Y1 X2 Y2 [--ms N] [--panel]  a stylus drag, moving every 20 ms for N ms\n"
    "  key NAME [--hold MS] [--panel]  a hardware key: VK_TSOFT1, VK_TVOLUMEUP, VK_OFF, 5, *, #...\n"
    "                      (--panel: the D-pad as the handset holds it)\n"
    "  stylus [in|out]     the stylus sensor\n"
    "  sound               what is playing and the sound profile\n"
    "  power [--password]  press the power button (--password: the wake it makes asks the password)\n"
    "  music [play TITLE [--album PATH] | pause | stop | volume N]  the music player's state; ask it to play, pause, "
    "stop or set its volume\n"
    "  run DEVICEPATH [ARGS...]   start a program on the phone\n"
    "  rotate 0|90|180|270 turn the screen (programs get WM_SETTINGCHANGE 0x3002)\n"
    "  display [power on|off | lose-surface]\n"
    "                      the screen's state; power the display; make DirectDraw surfaces lost\n"
    "  screenshot FILE.png the screen as the user sees it now\n"
    "  battery [PERCENT [--ac on|off]]   the battery level and external power\n"
    "  state [NAME VALUE]  the phone's status values, or set one of them:\n"
    "                      signal 0..100, operator NAME|--none, radio on|off (off: flight mode),\n"
    "                      call idle|incoming|talking|held, network 0..7 (cellular data system, 0 none),\n"
    "                      bluetooth on|off|handsfree|stereo, wifi on|off, headset on|off,\n"
    "                      data on|off|waiting|disconnecting, profile ring|vibrate|silent\n"
    "  alarm [set YYYY-MM-DDTHH:MM:SS | clear]   the next alarm as the shell publishes it\n"
    "  contact add NAME NUMBER [--picture FILE] | contact list\n"
    "                      the contact store (a PNG, JPEG, GIF or BMP picture of at most 2 MiB)\n"
    "  notify add CLASS --title T --text X [--flags F] | notify list | notify remove CLASS ID\n"
    "                      the shell's notifications; CLASS a {GUID} or sms, mms, email, reminder;\n"
    "                      F the SHNF_ flags (0x10 by default: shown in the bubble); add prints the id\n"
    "  appointment add SUBJECT START END [--location TEXT] [--all-day] [--yearly|--monthly|--weekly|--daily]\n"
    "                      | appointment delete ID | appointment list   the calendar (local times)\n"
    "  task add SUBJECT [--due TIME] [--importance low|normal|high] | task complete|delete ID | task list\n"
    "  sms FROM TEXT | mms FROM SUBJECT | email ACCOUNT FROM SUBJECT   a new message, each\n"
    "                      [--at TIME|none] [--flags F|none] (F 0x01: read); prints its id\n"
    "  message list | message read|delete ID | voicemail COUNT   the message stores\n"
    "  reminder add TEXT [--time T] [--location L] | reminder dismiss ID   the shell's reminders\n"
    "  schedule list       the scheduled notifications\n"
    "  serve [start options]      run the phone in the foreground\n"
    "\n";

// The command line with --root and --json already taken out: args[0] is the command word and the
// rest are its own arguments.
struct Options {
    std::string root;
    bool json = false;
    std::vector<std::string> args;
};

std::string ExecutableDir()
{
    char path[4096] = {};
    // readlink writes no terminator, so the text is built from the returned length. When the link
    // cannot be read, the current folder stands in for the program's.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    return std::filesystem::path(std::string(path, static_cast<size_t>(n))).parent_path().string();
}

// Returns the exit code 1, so that a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "kelvo-device: %s\n", message.c_str());
    return 1;
}

// The start options after the command word.
bool ParseStart(const std::vector<std::string>& args, dev::DeviceOptions& device, std::string& error)
{
    // The root must be set before this call, because the profile saved there is read first.
    std::string profileFile = device.root + "/.device/profile";
    std::ifstream saved(profileFile);
    std::string savedProfile;
    // The profile of the last start at this root is the default, which --profile below replaces. A
    // saved name that is no longer known is passed over without an error.
    if (saved && std::getline(saved, savedProfile) && dev::IsKnownProfile(savedProfile)) device.profile = savedProfile;
    for (size_t i = 1; i < args.size(); ++i) {
        // An option that needs a value is recognised only when a word follows it. A --profile at
        // the very end therefore falls through to the last branch and is reported as unknown.
        if (args[i] == "--profile" && i + 1 < args.size()) {
            device.profile = args[++i];
            if (!dev::IsKnownProfile(device.profile)) {
                // Parsed only for the error text it leaves in error; the profile itself is
                // dropped.
                dev::DeviceProfile profile;
                dev::ParseProfile(device.profile, profile, error);
                return false;
            }
        } else if (args[i] == "--clock" && i + 1 < args.size()) {
            std::string clock = args[++i];
            if (clock != "manual" && clock != "real") {
                error = "the clock is manual or real, not " + clock;
                return false;
            }
            device.manualClock = clock == "manual";
        } else if (args[i] == "--headless") {
            device.headless = true;
        } else {
            error = "unknown start option " + args[i];
            return false;
        }
    }
    device.programDir = ExecutableDir();
    device.sourceDir = KELVO_SOURCE_DIR;
    return true;
}

// Called from the callback that RunDevice is given, not while the options are parsed, so wrong
// options leave the saved profile as it was. A file that cannot be written is ignored, and the
// next start then uses its usual default.
void SaveProfile(const dev::DeviceOptions& device)
{
    std::ofstream out(device.root + "/.device/profile");
    out << device.profile << "\n";
}

// Takes the options by value: the callback gets a pointer to this copy, which lives until
// RunDevice returns.
int Serve(dev::DeviceOptions device)
{
    return dev::RunDevice(
        device, [](void* context) { SaveProfile(*static_cast<dev::DeviceOptions*>(context)); }, &device);
}

// Splits into two processes joined by a pipe. The child becomes the device and writes one byte
// when it is ready; the parent waits for that byte, reports the result and returns, while the
// child runs on.
int Start(const Options& options)
{
    dev::DeviceOptions device;
    device.root = options.root;
    std::string error;
    if (!ParseStart(options.args, device, error)) return Fail(error);
    std::string socket = dev::DeviceSocketPath(device.root);
    // Asked before the fork, so that a second start neither empties the running device's error
    // file nor disturbs its socket.
    if (control::Reachable(socket)) return Fail("a device is already running at " + device.root);

    // The child writes to ready[1] and the parent reads from ready[0]. If the child ends early,
    // its end closes and the parent reads end of file instead of a byte.
    int ready[2];
    if (::pipe(ready) != 0) return Fail("cannot start: " + std::string(std::strerror(errno)));
    pid_t child = ::fork();
    if (child < 0) return Fail("cannot start: " + std::string(std::strerror(errno)));
    // The child leaves the caller's session and gives up its input and output, so that it outlives
    // the terminal and does not hold a pipe that reads this command's output.
    if (child == 0) {
        ::close(ready[0]);
        ::setsid();
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        std::error_code ec;
        // The folder must exist before the error file in it can be opened, which happens ahead of
        // everything RunDevice does.
        std::filesystem::create_directories(device.root + "/.device", ec);
        // Emptied at each start, so the parent shows only the messages of this one. Without the
        // file, errors go to /dev/null.
        int out = ::open((device.root + "/.device/device.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out >= 0 ? out : null, 2);
        // The callback captures nothing and gets a single pointer, so the options and the pipe's
        // end travel together. The record stays valid because RunDevice returns only after it is
        // done with it.
        struct Context {
            dev::DeviceOptions* device;
            int fd;
        } context{&device, ready[1]};
        int code = dev::RunDevice(
            device,
            [](void* raw) {
                auto* c = static_cast<Context*>(raw);
                // The profile is saved before the byte is sent, so it is in place by the time the
                // start command returns.
                SaveProfile(*c->device);
                char ok = 1;
                if (::write(c->fd, &ok, 1) < 0) {}
                ::close(c->fd);
            },
            &context);
        // Leaves without the exit handlers and buffered output that the fork copied from the
        // parent, which are the parent's to run.
        _exit(code);
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocks until the child is ready or gone. The parent's own writing end has to be closed by
    // now, or the end of file would not come when the child dies.
    ssize_t n = ::read(ready[0], &ok, 1);
    ::close(ready[0]);
    // No byte means the device ended before it was ready. What it wrote to its error file becomes
    // the message, without the trailing newlines, since Fail adds one.
    if (n != 1) {
        std::ifstream err(device.root + "/.device/device.err");
        std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        while (!message.empty() && message.back() == '\n') message.pop_back();
        return Fail(message.empty() ? "the device did not start" : message);
    }
    std::error_code ec;
    // With an error code given, a root that cannot be resolved yields an empty path and not an
    // exception.
    std::string root = std::filesystem::canonical(device.root, ec).string();
    const dev::DeviceProfile& profile = dev::ProfileNamed(device.profile);
    if (options.json) {
        std::printf("{\"root\": \"%s\", \"profile\": \"%s\", \"clock\": \"%s\", \"pid\": %d}\n", root.c_str(),
                    profile.name.c_str(), device.manualClock ? "manual" : "real", child);
    } else {
        std::printf("The phone is running: %s, %dx%d, %s clock, root %s\n", profile.name.c_str(), profile.width,
                    profile.height, device.manualClock ? "manual" : "real", root.c_str());
        // The hints name the root unless it is the default text, so they also work when it came
        // from KELVO_ROOT and that variable is not set in the next shell.
        std::printf("See it with: kelvo-device%s view    Stop it with: kelvo-device%s stop\n",
                    options.root == "./device" ? "" : (" --root " + options.root).c_str(),
                    options.root == "./device" ? "" : (" --root " + options.root).c_str());
    }
    return 0;
}

int Stop(const Options& options)
{
    std::string socket = dev::DeviceSocketPath(options.root);
    control::Answer answer = control::Send(socket, {"stop"}, options.json);
    if (!answer.reached) return Fail("no device is running at " + options.root);
    // The answer to stop comes before the device is gone, so the socket is tried until nothing
    // answers: at most 500 pauses of 20 ms, about 10 seconds, and the time of the tries
    // themselves.
    for (int i = 0; i < 500 && control::Reachable(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (control::Reachable(socket)) return Fail("the device did not stop");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    const char* envRoot = std::getenv("KELVO_ROOT");
    // A KELVO_ROOT that is set but empty counts as not set. A --root on the command line replaces
    // either value.
    options.root = envRoot != nullptr && *envRoot ? envRoot : "./device";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Recognised only ahead of the command word; afterwards the same text is an argument of
        // the command. The --json below is taken out wherever it stands, so no command finds it
        // among its arguments.
        if (arg == "--root" && i + 1 < argc && options.args.empty()) {
            options.root = argv[++i];
        } else if (arg == "--json") {
            options.json = true;
        } else if ((arg == "--help" || arg == "-h") && options.args.empty()) {
            // Once a command word has been read, --help goes to the command, which is how view
            // --help reaches the viewer.
            std::fputs(kUsage, stdout);
            std::fputs(dev::kProfileOptionsHelp, stdout);
            return 0;
        } else {
            options.args.push_back(arg);
        }
    }
    if (options.args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Refers into options.args, so the vector must not grow or shrink from here on. The path
    // changes below replace single elements and leave this one alone.
    const std::string& command = options.args[0];
    if (command == "start") return Start(options);
    if (command == "stop") return Stop(options);
    if (command == "view") return viewer::RunViewer(options.root, options.args);
    if (command == "serve") {
        dev::DeviceOptions device;
        device.root = options.root;
        std::string error;
        if (!ParseStart(options.args, device, error)) return Fail(error);
        return Serve(device);
    }
    // The device writes the file from its own working folder.
    if (command == "screenshot" && options.args.size() == 2)
        options.args[1] = std::filesystem::absolute(options.args[1]).string();
    // The words are contact add NAME NUMBER --picture FILE, six in all, with the file at index 5.
    // As for the screenshot, its path is made absolute while this command's working folder still
    // applies.
    if (command == "contact" && options.args.size() == 6 && options.args[4] == "--picture")
        options.args[5] = std::filesystem::absolute(options.args[5]).string();
    // Everything else is sent as it was typed. The device knows the commands, and a wrong one
    // comes back as an error with its text.
    control::Answer answer = control::Send(dev::DeviceSocketPath(options.root), options.args, options.json);
    if (!answer.reached)
        return Fail("no device is running at " + options.root + " (start it with: kelvo-device start)");
    if (answer.error != 0) return Fail(answer.text);
    std::fputs(answer.text.c_str(), stdout);
    // JSON answers may come without a final newline, which is added here so the shell's prompt
    // starts on its own line.
    if (options.json && !answer.text.empty() && answer.text.back() != '\n') std::fputc('\n', stdout);
    return 0;
}
