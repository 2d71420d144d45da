// The appointment lines of the information column.
#pragma once

#include "platform/types.h"

void GetAP();
