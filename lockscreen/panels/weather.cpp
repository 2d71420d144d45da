#include "lockscreen/panels/weather.h"

BYTE weatherShown = 0;
int weatherIconX = 0;
int weatherTextX = 0;

void UpdateWeather() {}
void LoadUserWeather() {}
