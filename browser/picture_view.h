// The picture view and its zoom: one picture of the grid's list fitted to
// the screen, with the previous and next one decoded beside it so that a
// flick, an arrow key or an arrow button slides to them; a vertical drag at
// the left or right edge turns the picture by a quarter turn; the zoom keys,
// the wheel and the zoom buttons show it enlarged up to zoomFactor times
// its fitted size, panned by the pen. The view also deletes the picture.
#pragma once

#include "foundation/gfx_display.h"
#include "platform/types.h"

struct ViewerState {
    // The slots of viewSlots holding the previous, current and next picture.
    int previousSlot = 0;
    int currentSlot = 1;
    int nextSlot = 2;
    int currentIndex = 0;
    SIZE fitBox{};  // the screen, its sides exchanged at every quarter turn
    ScreenRotation pictureRotation = ScreenRotation0;
    BYTE reloadOwed = 0;       // the new current picture is decoded again at the next move
    BYTE slotReduced[3] = {};  // the slot's picture was made smaller to fit
    DWORD firstKeyTime = 0;    // the first key-down of a held arrow key, 0 when none
    DWORD lastRepeat = 0;      // of a held button
    int lastSlideSteps = 0;    // the frames of the last move between pictures
    // The zoom: sizes in the view's orientation, pan = zoomImage's top-left on the screen.
    LONG fitWidth = 0, fitHeight = 0;
    LONG fullWidth = 0, fullHeight = 0;
    LONG zoomWidth = 0, zoomHeight = 0;
    LONG panX = 0, panY = 0;
    LONG panMinX = 0, panMinY = 0;
    LONG barLengthX = 0, barLengthY = 0;
};

bool OpenPictureAt(int index);
// The viewer at the first picture whose path begins with selectedFile.
bool OpenPictureNamed();
bool ShowPreviousPicture(bool fast, bool keepBars);
bool ShowNextPicture(bool fast, bool keepBars);
bool PictureKeyDown(UINT virtualKey);
bool ForgetFirstKeyTime();
// After the device turned: the current picture decoded again for the screen.
bool ReloadCurrentPicture();
bool RunHeldButtonChecks();
bool ClearPictureFling();
// After the list was read again: the current index kept within it; an
// emptied folder goes back to the grid.
bool FindCurrentPictureAgain();
bool ViewerPenDown(int x, int y);
bool ViewerPenMove(int x, int y);
bool ViewerPenUp(int x, int y);
// The navigation wheel: the zoom started or stepped in or out.
bool WheelZoom(UINT virtualKey);
bool DrawPictureView();
// A quarter turn forward (0 -> 1 -> 2 -> 4) or back, shown as the view's
// gesture turn shows it (or at once while zoomed).
bool TurnPicture(bool forward);
// A vertical drag: down or up, the pen-down point's third deciding.
bool TurnPictureByGesture(bool down);
bool StartZoom(UINT virtualKey);
bool ZoomStep(UINT virtualKey);
void LeaveZoom();
void ReturnToGrid();
// The current picture deleted; false with the error when the file stays.
bool DeleteCurrentPicture(DWORD& error);
// The current picture's path; empty without one.
LPCWSTR CurrentPicturePath();
