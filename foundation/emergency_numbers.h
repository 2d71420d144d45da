// The emergency number check moved to foundation/emergency.h; this name
// stays until the service includes that header itself.
#pragma once

#include "foundation/emergency.h"
