#include "settings/about_page.h"

#include "foundation/log.h"
#include "settings/menu_image.h"

bool BuildAboutPage()
{
    NotBuiltYet(u"BuildAboutPage");
    pageImage.Reset(false);
    return false;
}
