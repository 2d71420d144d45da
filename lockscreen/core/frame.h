// Drawing one frame of the lock screen into the display and presenting it:
// the frame of the screen mode shown (through its row, screen_modes.h), the
// lock frame in its drawing order, the animated wallpaper, the credit line,
// and the end-of-frame step that keeps the 66 ms frame timer only while
// something moves.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

// The frame's own moving state, kept for the run.
struct LockFrameState {
    int topCurtainY = 16;           // 16 scaled at rest (set with the scaled constants); the transitions move it
    BYTE keypadAlpha = 32;          // the PIN pad's title, marks and glyphs fade in
    double creditPosition = 100.0;  // the credit line stands while above 0, then scrolls out once
    DWORD lastCreditTick = 0;
    DWORD lastGifTick = 0;
};

// The pictures of the lock frame itself.
struct FramePictures {
    GfxImage wallpaper;      // wallpaper, album art or a darkened snapshot
    GfxImage topBar;         // "topbar.png", the curtains' source
    GfxImage topCurtain;     // "topbar.png" scaled to the information column
    GfxImage bottomCurtain;  // the curtain behind the slider
    GfxImage creditLine;
    GfxImage ownerLine;
};

extern LockFrameState& lockFrame;
extern FramePictures& framePictures;

// A GIF frame whose delay reads 0 is shown for this many hundredths.
inline constexpr DWORD DefaultGifFrameDelay = 10;

// Draws and presents one frame; alpha applies to the lock elements,
// backgroundAlpha to the wallpaper. Nothing while lockState.redrawFrozen is set.
void RedrawScreen(int alpha, int backgroundAlpha);
// The lock screen's and the views' frame: the wallpaper, the lock frame,
// the status bar and the popup panel.
void DrawLockScreen(int alpha, int backgroundAlpha);
void DrawLockFrame(int alpha);
// The status bar's three steps, its band at alpha 12.
void DrawStatusBarParts();
// The PIN pad or the dialer over the background, and the status bar; the
// credit line has no row of its own there. entryOffset moves the entry area
// (title, boxes or number) sideways for the swaps and the shake.
void DrawPinPadScreen(int entryOffset, int alpha, int backgroundAlpha);
// The background: the charging overlay, the animated wallpaper, or the
// wallpaper at that brightness.
void DrawWallpaper(int alpha);
void DrawGifFrame(int alpha);
void AdvanceGifFrame();
void DrawCreditTicker();
// Only the web address at the end of the credit line, at the bottom left.
void DrawCreditTail();
// Keeps the frame timer on while anything moves, else stops it.
void CheckScreenTimer();
// The 66 ms frame timer's tick: the knob's step, the incoming call's window
// kept in front, the frame, and the knob's inertia.
void ScreenTimerTick();
// With BottomCurtain, the curtain behind the slider: "topbar.png" scaled to
// the height, one pixel wide.
void MakeBottomCurtain(int height);
