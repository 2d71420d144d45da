/*
 * Hides a shell bar window and restores it later, with MovedShellBar carrying the window and its
 * rectangle from one call to the other.
 */
#include "foundation/shell_bars.h"

#include "platform/window.h"

void MoveShellBarAway(MovedShellBar& bar, const WCHAR* className)
{
    // Cleared first, so both early returns leave bar holding nothing and a later PutShellBarBack
    // does nothing.
    bar = MovedShellBar{};
    HWND window = FindWindow(className, nullptr);
    RECT place{};
    if (window == nullptr || !GetWindowRect(window, &place)) return;
    if (place.left == -1 && place.top == -1) return;
    bar = MovedShellBar{window, place};
    MoveWindow(window, -1, -1, 0, 0, FALSE);
}

void PutShellBarBack(MovedShellBar& bar, BOOL repaint)
{
    if (bar.window == nullptr) return;
    const RECT& r = bar.place;
    MoveWindow(bar.window, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
    UpdateWindow(bar.window);
    bar = MovedShellBar{};
}
