// The browser's frame, composed into the back buffer and presented on every
// tick of the frame timer: the current mode's content, the pressed
// highlight, the scroll bars, the button bars with their menus and dialogs,
// and the status bar at the top. Fades and the menu's slide move one step a
// frame.
#pragma once

#include "platform/types.h"

struct FrameState {
    BYTE statusBarShown = 1;
    BYTE buttonBarShown = 1;
    int statusFade = 0;   // 0..15
    int barFade = 0;      // 0..32
    int scrollFade = 0;   // 0..16
    int slideOffset = 0;  // the picture view's current picture during a slide
};

// The frame of the timer: composed and presented.
void ComposeFrame();
// The frame's pieces, each drawn into the back buffer.
void DrawModeContent();
void DrawPressedHighlight();
void DrawListScrollBar();
void DrawZoomScrollBars();
void DrawButtonBars();
void DrawStatusBar();
// Renders the rows of the open menu's kind.
void BuildMenuRows();
