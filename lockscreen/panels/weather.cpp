#include "lockscreen/panels/weather.h"

void UpdateWeather() {}
void LoadUserWeather() {}
