#include "settings/about_page.h"

#include "foundation/log.h"
#include "settings/menu_image.h"

int linkWidth = 0;
GfxImage donateButtonImage;

bool BuildAboutPage()
{
    NotBuiltYet(u"BuildAboutPage");
    pageImage.Reset(false);
    return false;
}
