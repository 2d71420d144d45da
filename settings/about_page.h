// The About page: the product title, the licence and the disclaimer, the
// web link and the donate button.
//
// Not built yet (the About page comes later): BuildAboutPage logs once and
// fails; the link and the button stay without size, so nothing hits them.
#pragma once

#include "foundation/gfx_image.h"

// Where the About page's rows lead.
inline constexpr const char16_t* ProductWebPage = u"http://kelvo.example/";
inline constexpr const char16_t* DonationPage = u"http://kelvo.example/donate";

// The width of the product title, the web link's band.
extern int linkWidth;
// buttonG.png: the donate button, normal then pressed.
extern GfxImage donateButtonImage;

bool BuildAboutPage();
