// The lock screen with the default theme loaded as the program loads it at
// start-up (pictures, texts, layout, the theme's wallpaper) and the display
// awake, and the frames it draws read back: the back buffer as it is, or the
// screen as presented.
#pragma once

#include "lockscreen/core/frame.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/tests/screen_areas.h"
#include "lockscreen/tests/theme_fixture.h"
#include "platform/tests/screenshot_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lockfixture {

class ThemedFrame : public ThemedLockScreen {
protected:
    explicit ThemedFrame(const std::string& profile) : ThemedLockScreen(profile)
    {
        OnKelvo([&] {
            mainDisplay.Resume();
            wcscpy(lockSettings.Wallpaper, u"\\Program Files\\Kelvo\\gfx\\wallpaper.jpg");
            LoadLockGraphics();
            LoadLockTexts();
            LayoutLockScreen();
            LayoutInfoColumn();
            LoadWallpaper();
            lockFrame = LockFrameState();
            lockFrame.topCurtainY = ScaleValue(16);
            // Nothing of the slider's own moves: the shine has had its passes.
            slider.shinePass = 6;
        });
    }

    // The back buffer in the layout's (portrait) order.
    std::vector<WORD> BackBuffer()
    {
        std::vector<WORD> pixels;
        kelvo.Run([&] { pixels.assign(mainDisplay.backBuffer, mainDisplay.backBuffer + mainDisplay.pixelCount); });
        return pixels;
    }
    // The pixels that differ between two frames, as their bounding box.
    Area Changed(const std::vector<WORD>& before, const std::vector<WORD>& after)
    {
        Area box{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const size_t i = static_cast<size_t>(y) * width_ + x;
                if (before[i] == after[i]) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        return box;
    }
    WORD At(const std::vector<WORD>& pixels, int x, int y) const { return pixels[static_cast<size_t>(y) * width_ + x]; }
    // The screen as presented.
    shot::Image Screen(const std::string& name = "screen")
    {
        const std::string file = device.root() + "/" + name + ".png";
        device.Control({"screenshot", file});
        return ReadShot(file, name);
    }
    void SetUp() override
    {
        ThemedLockScreen::SetUp();
        kelvo.Run([&] {
            width_ = static_cast<int>(mainDisplay.layoutWidth);
            height_ = static_cast<int>(mainDisplay.layoutHeight);
        });
    }

    int width_ = 0;
    int height_ = 0;
};

}  // namespace lockfixture
