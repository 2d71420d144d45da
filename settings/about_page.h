// The About page: the product title (the web link), the donate button, the
// licence and the disclaimer, on white. The link opens the suite's
// "CreditURL", the button "DonateURL"; an empty address opens nothing.
#pragma once

#include "foundation/gfx_image.h"

// Under the suite key, beside "CreditURL": REG_SZ, empty when absent.
inline constexpr const WCHAR* kDonateUrlValue = u"DonateURL";

// The width of the product title, the web link's band.
extern int linkWidth;
// buttonG.png: the donate button, normal then pressed.
extern GfxImage donateButtonImage;
// The s_Donate word over the button.
extern GfxImage donateWordImage;

// The page's image, scroll range and button; false when the image cannot
// be made.
bool BuildAboutPage();
// The donate button and its word, at the row's drawn top.
void DrawDonateButton(int x0, int top, bool pressed, int alpha);
// Hand the page's address to the shell; nothing when it is empty.
void OpenProductPage();
void OpenDonationPage();
