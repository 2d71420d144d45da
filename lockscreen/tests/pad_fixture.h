// The PIN pad and the emergency dialer on a themed phone: the pictures,
// texts and layout loaded as at start-up, the PIN set through the registry,
// and work on the lock screen's thread that may wait on the manual clock
// (the pad's animations sleep between their frames).
#pragma once

#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pad_texts.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/tests/screen_areas.h"
#include "lockscreen/tests/theme_fixture.h"
#include "platform/tests/screenshot_reader.h"
#include "platform/time.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace lockfixture {

// A screenshot pixel at least that bright in each channel.
inline bool Bright(uint32_t rgb, int level = 200)
{
    return static_cast<int>(rgb >> 16 & 0xFF) > level && static_cast<int>(rgb >> 8 & 0xFF) > level &&
           static_cast<int>(rgb & 0xFF) > level;
}

class PadScreen : public ThemedLockScreen {
protected:
    explicit PadScreen(const std::string& profile = "vga", const std::vector<const char*>& removed = {})
        : ThemedLockScreen(profile)
    {
        for (const char* name : removed) std::filesystem::remove(InProgramFolder(device, std::string("gfx/") + name));
        kelvo.Run([] {
            LoadLockGraphics();
            LoadLockTexts();
            LayoutLockScreen();
            LayoutInfoColumn();
        });
    }
    // Runs work on the lock screen's thread without waiting for it, then
    // moves the clock on by ms, through every sleep the work takes.
    void RunTimed(std::function<void()> work, int ms = 1000)
    {
        pending = std::move(work);
        device.UseDriver();
        PostMessage(kelvo.window(), fixture::kRunMessage, 0, reinterpret_cast<LPARAM>(&pending));
        device.Idle();
        device.Advance(ms);
    }
    // The PIN on, the phone locked and the slider at its end: the pad is up.
    void OpenPad(const char* pin = "1234")
    {
        SetPin(pin, 0);
        FromService(suite::WM_LOCK_PASSWORD);
        device.Advance(1000);
        RunTimed([] { RequestUnlock(UnlockCause::User); });
    }
    // The centre of a keypad position.
    POINT KeyCentre(int position)
    {
        POINT point{};
        kelvo.Run([&] {
            const int left = (screenWidth - 3 * pinPadPictures.key.width) / 2;
            point.x = left + (position % 3) * pinPadPictures.key.width + pinPadPictures.key.width / 2;
            point.y = lockLayout.keypadY - (position / 3) * pinPadPictures.key.height + pinPadPictures.key.height / 2;
        });
        return point;
    }
    // The screen as the user sees it after draw ran into the back buffer.
    shot::Image Show(const std::function<void()>& draw, const std::string& name)
    {
        kelvo.Run([&] {
            mainDisplay.Resume();
            mainDisplay.Clear(0x30);
            draw();
            mainDisplay.Present();
        });
        const std::string path = device.root() + "/" + name + ".png";
        device.Control({"screenshot", path});
        return ReadShot(path, name);
    }
    int Filled()
    {
        int filled = 0;
        kelvo.Run([&] {
            for (char digit : pinPad.enteredDigits) filled += digit != 0;
        });
        return filled;
    }

    std::function<void()> pending;
};

}  // namespace lockfixture
