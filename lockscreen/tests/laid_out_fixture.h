// A locked lock screen laid out from the default theme, its frame timer on,
// with the pen and keys played as the window receives them.
#pragma once

#include "lockscreen/tests/theme_fixture.h"

#include "lockscreen/core/input.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/texts.h"

#include <algorithm>

namespace lockfixture {

class LaidOutLockScreen : public ThemedLockScreen {
protected:
    explicit LaidOutLockScreen(const std::string& profile = "qvga") : ThemedLockScreen(profile) {}
    void SetUp() override
    {
        ThemedLockScreen::SetUp();
        Prepare();
        OnKelvo([] {
            LoadLockGraphics();
            LoadLockTexts();
            LayoutLockScreen();
        });
        FromService(WM_SETFOCUS, 0);
        ServiceSaw();
    }
    // Runs before the theme is loaded.
    virtual void Prepare() {}

    void Pen(UINT message, int x, int y)
    {
        FromService(message, 0, static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF)));
    }
    // A press held heldMs, released dx further right.
    void Tap(int x, int y, int heldMs, int dx = 0)
    {
        Pen(WM_LBUTTONDOWN, x, y);
        device.Advance(heldMs);
        Pen(WM_LBUTTONUP, x + dx, y);
    }
    int Scaled(int value)
    {
        int scaled = 0;
        kelvo.Run([&] { scaled = ScaleValue(value); });
        return scaled;
    }
    // After the unlock's transition has run to its end.
    bool Unlocked()
    {
        device.Advance(1000);
        std::vector<UINT> seen = ServiceSaw();
        return std::count(seen.begin(), seen.end(), static_cast<UINT>(suite::WM_Unlocked)) == 1 &&
               !State().lockScreenActive;
    }
};

}  // namespace lockfixture
