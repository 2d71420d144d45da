// The theme screen: the Save Theme and Load Theme buttons, the panel of a
// running theme job (what runs, the package, a progress bar and, for a save
// or a refused theme, a Cancel button) drawn over every screen, and the
// load that KelvoC's pick starts.
#pragma once

#include "platform/types.h"

struct ThemePageState {
    BYTE savePressed = 0;  // the press began on that button
    BYTE loadPressed = 0;
    BYTE cancelPressed = 0;
    DWORD textsShown = 0;  // the job texts' version rendered last
    // The layout, from the pictures and the screen.
    int buttonLeft = 0, saveTop = 0, loadTop = 0, buttonWidth = 0, buttonHeight = 0;
    int panelLeft = 0, panelTop = 0, panelWidth = 0, panelHeight = 0;
    int barLeft = 0, barTop = 0, barWidth = 0, barHeight = 0;
    int panelButtonLeft = 0, panelButtonTop = 0, panelButtonWidth = 0, panelButtonHeight = 0;
};

extern ThemePageState themePage;

// Loads and lays out the screen's pictures and texts; false when its
// background cannot be made.
bool BuildThemePage();
// Frees what only the screen itself draws (the panel stays for a job).
void UnloadThemePage();
// Empties every picture of the screen (for tests).
void ResetThemePageImages();
// Makes the panel picture that height: the upper half on top, the middle
// row stretched, the lower half below.
void StretchPanel(int height);
void DrawThemePage(int x0, int alpha);
// The job panel, on every screen, fading in while a job runs and out after.
void DrawThemeProgress();
// KelvoC picked a package: loaded only when this program's Load Theme
// asked for it and no job runs.
void BeginThemeLoad();
// A press and a release on the theme screen's buttons.
void ThemePagePenDown(int x, int y);
void ThemePagePenUp(int x, int y);
// After every release, a tap or not: no button stays held.
void ClearThemeButtons();
