// The picture view and its zoom: one picture of the grid's list fitted to
// the screen, paged, turned and zoomed.
//
// Not built yet (the picture viewer's issue): every function below logs
// once and returns false; a thumbnail tap then leaves the grid as it is.
#pragma once

#include "platform/types.h"

bool OpenPictureAt(int index);
bool OpenPictureNamed();
bool PictureKeyDown(UINT virtualKey);
bool ForgetFirstKeyTime();
bool ReloadCurrentPicture();
bool RunHeldButtonChecks();
bool ClearPictureFling();
bool FindCurrentPictureAgain();
bool ViewerPenDown(int x, int y);
bool ViewerPenMove(int x, int y);
bool ViewerPenUp(int x, int y);
// The navigation wheel: one zoom step in or out.
bool WheelZoom(UINT virtualKey);
bool DrawPictureView();
bool DeleteCurrentPicture();
