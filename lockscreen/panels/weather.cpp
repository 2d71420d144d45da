#include "lockscreen/panels/weather.h"

#include "foundation/log.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"

WeatherState& weather = lockScreen.weather;
WeatherPictures& weatherPictures = lockScreen.weatherPictures;

void UpdateWeather() { NotBuiltYet(u"UpdateWeather"); }
void LoadUserWeather() { NotBuiltYet(u"LoadUserWeather"); }

void DrawWeather(int alpha)
{
    if (lockSettings.ShowWeather == 0 || !weather.shown) return;
    weatherPictures.icon.DrawWhole(mainDisplay, weather.iconX, lockLayout.weatherIconY, DrawColorKey, alpha);
    weatherPictures.text.DrawWhole(mainDisplay, weather.textX, lockLayout.weatherTextY, DrawColorKey, alpha);
}
