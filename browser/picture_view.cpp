#include "browser/picture_view.h"

#include "foundation/log.h"

bool OpenPictureAt(int)
{
    NotBuiltYet(u"OpenPictureAt");
    return false;
}
bool OpenPictureNamed()
{
    NotBuiltYet(u"OpenPictureNamed");
    return false;
}
bool PictureKeyDown(UINT)
{
    NotBuiltYet(u"PictureKeyDown");
    return false;
}
bool ForgetFirstKeyTime()
{
    NotBuiltYet(u"ForgetFirstKeyTime");
    return false;
}
bool ReloadCurrentPicture()
{
    NotBuiltYet(u"ReloadCurrentPicture");
    return false;
}
bool RunHeldButtonChecks()
{
    NotBuiltYet(u"RunHeldButtonChecks");
    return false;
}
bool ClearPictureFling()
{
    NotBuiltYet(u"ClearPictureFling");
    return false;
}
bool FindCurrentPictureAgain()
{
    NotBuiltYet(u"FindCurrentPictureAgain");
    return false;
}
bool ViewerPenDown(int, int)
{
    NotBuiltYet(u"ViewerPenDown");
    return false;
}
bool ViewerPenMove(int, int)
{
    NotBuiltYet(u"ViewerPenMove");
    return false;
}
bool ViewerPenUp(int, int)
{
    NotBuiltYet(u"ViewerPenUp");
    return false;
}
bool WheelZoom(UINT)
{
    NotBuiltYet(u"WheelZoom");
    return false;
}
bool DrawPictureView()
{
    NotBuiltYet(u"DrawPictureView");
    return false;
}
bool DeleteCurrentPicture()
{
    NotBuiltYet(u"DeleteCurrentPicture");
    return false;
}
