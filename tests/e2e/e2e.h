// The end-to-end tests' phone: a device started with the built kelvo-device
// in a fresh temporary root on a manual clock, booted with its first-start
// boxes answered, driven and read only through kelvo-device commands, and
// stopped at the end.
#pragma once

#include "device/tests/device_command.h"

#include "foundation/pin.h"
#include "platform/tests/screenshot_reader.h"
#include "platform/timeconv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline constexpr const char* kSuiteKey = "HKCU\\Software\\Holvane\\Kelvo";
// The service's own key: the lock record, the PIN throttle, held options.
inline constexpr const char* kServiceKey = "HKCU\\Software\\Holvane\\Tarnel2";

inline std::string Bin(const std::string& name) { return std::string(KELVO_BUILD_BIN) + "/" + name; }

using devicecmd::Result;

struct BootOptions {
    // The lock screen is played by the tests' stand-in, which shows what the
    // service asks of it in `windows` and `trace`.
    bool standInKelvo = true;
    std::string profile = "vga";
};

class Phone {
public:
    explicit Phone(BootOptions options = {}) : options_(options)
    {
        char pattern[] = "/tmp/ke2e.XXXXXX";
        root_ = mkdtemp(pattern);
    }
    ~Phone()
    {
        Run({"stop"});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Runs `kelvo-device --root ROOT ARGS...`.
    Result Run(const std::vector<std::string>& args) const { return devicecmd::Run(root_, args); }
    // A command that must succeed; its output.
    std::string Must(const std::vector<std::string>& args) const
    {
        Result result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << "kelvo-device " << args[0] << ": " << result.output;
        return result.output;
    }

    // Starts the phone; the service comes up from the start-up list and
    // shows its first-start boxes, which are answered here. Returns the
    // boxes' captions in order.
    std::vector<std::string> Boot()
    {
        Must({"start", "--profile", options_.profile, "--clock", "manual", "--headless"});
        Must({"idle"});
        // The tests' program, which posts messages as the suite's outside
        // tools do.
        PlacePeer(root_ + "/Windows/e2epeer.exe");
        // Put in place while the service waits in its boxes, after the
        // device's own installation.
        if (options_.standInKelvo) PlacePeer(root_ + "/Program Files/Kelvo/kelvo.exe");
        std::vector<std::string> captions;
        for (int i = 0; i < 2; ++i) {
            std::string list = Must({"dialog", "list"});
            size_t open = list.find('"'), close = list.find('"', open + 1);
            if (open == std::string::npos || close == std::string::npos) break;
            captions.push_back(list.substr(open + 1, close - open - 1));
            Must({"dialog", "press", "OK"});
            Must({"idle"});
        }
        return captions;
    }
    // The phone switched off and on again: its registry and files stay, the
    // clock starts again from its start.
    void Restart() const
    {
        Must({"stop"});
        Must({"start", "--profile", options_.profile, "--clock", "manual", "--headless"});
        Must({"idle"});
    }
    void Idle() const { Must({"idle"}); }
    void Advance(int ms) const { Must({"clock", "advance", std::to_string(ms)}); }

    // The lines of `windows` (or `ps`, `trace`) that contain every part.
    std::vector<std::string> Lines(const std::string& command, const std::vector<std::string>& parts) const
    {
        std::vector<std::string> found;
        std::istringstream in(Must({command}));
        for (std::string line; std::getline(in, line);) {
            bool all = true;
            for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
            if (all) found.push_back(line);
        }
        return found;
    }
    // The window of this class and title as `windows` prints it, or "".
    std::string Window(const std::string& classAndTitle) const
    {
        std::vector<std::string> lines = Lines("windows", {" " + classAndTitle + " \"" + classAndTitle + "\" "});
        return lines.empty() ? "" : lines.front();
    }
    // The messages `trace` shows from a program to windows of a class, as
    // "MESSAGE WPARAM LPARAM post|send", oldest first.
    std::vector<std::string> Messages(const std::string& sender, const std::string& receiverClass) const
    {
        std::vector<std::string> out;
        std::istringstream in(Must({"trace"}));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string tick, from, to, message, wParam, lParam, kind;
            if (!(fields >> tick >> from >> to >> message >> wParam >> lParam >> kind)) continue;
            if (from == sender && to == receiverClass)
                out.push_back(message + " " + wParam + " " + lParam + " " + kind);
        }
        return out;
    }
    std::string RegGet(const std::string& key, const std::string& value) const
    {
        Result result = Run({"reg", "get", key, value});
        if (result.exitCode != 0) return "absent";
        std::string out = result.output;
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // The PIN on, as the settings program sets it: its record and the switch.
    void SetPin(const char* digits) const
    {
        BYTE record[PinRecordLength];
        ASSERT_TRUE(MakePinRecord(digits, 4, record));
        std::string hex;
        char byte[4];
        for (size_t i = 0; i < sizeof record; ++i) {
            std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", record[i]);
            hex += byte;
        }
        Must({"reg", "set", kSuiteKey, "SavedPassword", "binary", hex});
        Must({"reg", "set", kSuiteKey, "PasswordLock", "binary", "01"});
        Idle();
    }
    // The screen as it shows now. For a look at the screens: KELVO_SHOTS
    // names a folder to keep a copy in.
    shot::Image Screenshot(const std::string& name) const
    {
        const std::string file = root_ + "/" + name + ".png";
        Must({"screenshot", file});
        if (const char* keep = std::getenv("KELVO_SHOTS"))
            std::filesystem::copy_file(file, std::string(keep) + "/e2e_" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        return shot::Read(file);
    }
    const std::string& root() const { return root_; }
    // The local time seconds from now on the device clock, as the 8 bytes
    // of a FILETIME in `reg set ... binary` form.
    std::string LocalTimeAhead(int seconds) const
    {
        const std::string clock = Must({"clock"});
        const size_t at = clock.find("time ");
        SYSTEMTIME local{};
        unsigned y = 0, mo = 0, day = 0, h = 0, mi = 0, s = 0;
        if (at == std::string::npos ||
            std::sscanf(clock.c_str() + at + 5, "%4u-%2u-%2uT%2u:%2u:%2u", &y, &mo, &day, &h, &mi, &s) != 6) {
            ADD_FAILURE() << clock;
            return "";
        }
        local =
            SYSTEMTIME{static_cast<WORD>(y),  static_cast<WORD>(mo), 0, static_cast<WORD>(day), static_cast<WORD>(h),
                       static_cast<WORD>(mi), static_cast<WORD>(s),  0};
        FILETIME time{};
        SystemTimeToFileTime(&local, &time);
        const ULONGLONG units = FileTimeToHundredNanoseconds(time) + static_cast<ULONGLONG>(seconds) * 10000000ull;
        std::string hex;
        char byte[4];
        for (int i = 0; i < 8; ++i) {
            std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", static_cast<unsigned>(units >> (8 * i) & 0xFF));
            hex += byte;
        }
        return hex;
    }

    // A copy of the tests' program; one placed by an earlier boot may be
    // running and stays as it is.
    static void PlacePeer(const std::string& to)
    {
        std::error_code ec;
        if (std::filesystem::exists(to, ec) &&
            std::filesystem::file_size(to, ec) == std::filesystem::file_size(Bin("testpeer.exe"), ec)) {
            return;
        }
        // Copied beside it and renamed over it: a program running from the
        // old file keeps it.
        std::string fresh = to + ".new";
        std::filesystem::copy_file(Bin("testpeer.exe"), fresh, std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec) std::filesystem::rename(fresh, to, ec);
        EXPECT_FALSE(ec) << to << ": " << ec.message();
    }

private:
    BootOptions options_;
    std::string root_;
};

}  // namespace e2e
