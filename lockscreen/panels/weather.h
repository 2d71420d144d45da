// The weather line from the configured source.
#pragma once

#include "platform/types.h"

void UpdateWeather();
void LoadUserWeather();
