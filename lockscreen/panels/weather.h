// Today's weather above the bottom bar: an icon and the high and low
// temperatures, read from the data one of seven weather sources left on the
// phone (the ShowWeather setting: 1 to 6 other programs' registry values,
// forecast file or keys, 5 the suite value "UserWeather", 7 a forecast
// cache database). kelvo only reads that data; anything missing, of the
// wrong form or out of range shows no weather and changes nothing else.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr size_t WeatherTextLength = 260;

struct WeatherState {
    BYTE shown = 0;  // weather data is present
    int icon = 0;    // the icon number of today's weather; 0 shows nothing
    int iconX = 0;
    int textX = 0;
    // How far the icon reaches down into the bottom bar (the forecast cache's
    // icons carry their own margin).
    int iconDrop = 0;
    WCHAR text[WeatherTextLength] = {};  // the temperatures shown
};

struct WeatherPictures {
    GfxImage icon;
    GfxImage text;
};

extern WeatherState& weather;
extern WeatherPictures& weatherPictures;

// Runs the reader of the chosen source (the date changed, the window got
// the focus); 0 or a number above 7 changes nothing.
void UpdateWeather();
// One reader per source.
void LoadSpbWeather();
void LoadWeatherPanel();
void LoadPocketWeather();
void LoadHtcHomeWeather();
void LoadUserWeather();
void LoadManila2DWeather();
void LoadManila3DWeather();
// The temperature text into its picture, with the halo when TextShadow is
// on; an empty text leaves no picture.
void RenderWeatherText(LPCWSTR text);

// The icon's top: standing on the bottom bar at bottomBarY.
int WeatherIconY(int bottomBarY);
// The icon and the temperature text above the bottom bar.
void DrawWeather(int alpha);
