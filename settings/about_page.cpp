#include "settings/about_page.h"

#include "settings/menu_image.h"
#include "settings/not_built.h"

bool BuildAboutPage()
{
    static bool logged = false;
    LogNotBuilt(logged, u"BuildAboutPage");
    pageImage.Reset(false);
    return false;
}
