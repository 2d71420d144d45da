#include "browser/picture_view.h"

#include "browser/globals.h"

bool OpenPictureAt(int) { return NotBuiltYet(u"OpenPictureAt"); }
bool OpenPictureNamed() { return NotBuiltYet(u"OpenPictureNamed"); }
bool PictureKeyDown(UINT) { return NotBuiltYet(u"PictureKeyDown"); }
bool ForgetFirstKeyTime() { return NotBuiltYet(u"ForgetFirstKeyTime"); }
bool ReloadCurrentPicture() { return NotBuiltYet(u"ReloadCurrentPicture"); }
bool RunHeldButtonChecks() { return NotBuiltYet(u"RunHeldButtonChecks"); }
bool ClearPictureFling() { return NotBuiltYet(u"ClearPictureFling"); }
bool FindCurrentPictureAgain() { return NotBuiltYet(u"FindCurrentPictureAgain"); }
bool ViewerPenDown(int, int) { return NotBuiltYet(u"ViewerPenDown"); }
bool ViewerPenMove(int, int) { return NotBuiltYet(u"ViewerPenMove"); }
bool ViewerPenUp(int, int) { return NotBuiltYet(u"ViewerPenUp"); }
bool WheelZoom(UINT) { return NotBuiltYet(u"WheelZoom"); }
bool DrawPictureView() { return NotBuiltYet(u"DrawPictureView"); }
bool DeleteCurrentPicture() { return NotBuiltYet(u"DeleteCurrentPicture"); }
