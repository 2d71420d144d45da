// The About page: the product title, the licence and the disclaimer, the
// web link and the donate button.
//
// Not built yet (the About page comes later): logs once and fails.
#pragma once

bool BuildAboutPage();
