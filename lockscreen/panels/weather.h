// The weather line from the configured source.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

struct WeatherState {
    BYTE shown = 0;  // weather data is present
    int iconX = 0;
    int textX = 0;
};

struct WeatherPictures {
    GfxImage icon;
    GfxImage text;
};

extern WeatherState& weather;
extern WeatherPictures& weatherPictures;

// Not built yet: UpdateWeather, LoadUserWeather. Each logs once that it is not built, does nothing, and returns its
// failure value where it returns one.
void UpdateWeather();
void LoadUserWeather();
// The icon and the temperature text above the bottom bar.
void DrawWeather(int alpha);
