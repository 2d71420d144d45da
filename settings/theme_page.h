// The theme screen: the Save Theme and Load Theme buttons, the progress
// overlay of a theme job and the load that KelvoC asks for.
//
// Not built yet (the theme page comes later): each logs once, draws
// nothing and reports failure.
#pragma once

bool BuildThemePage();
void DrawThemePage(int x0, int alpha);
void DrawThemeProgress();
void BeginThemeLoad();
// A press and a release on the theme screen's buttons.
void ThemePagePenDown(int x, int y);
void ThemePagePenUp(int x, int y);
