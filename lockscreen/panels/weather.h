// The weather line from the configured source.
#pragma once

#include "platform/types.h"

void UpdateWeather();
void LoadUserWeather();

// Weather data is present, and where its icon and temperature text go.
extern BYTE weatherShown;
extern int weatherIconX;
extern int weatherTextX;
