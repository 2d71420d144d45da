#include "lockscreen/core/view_timers.h"

#include "lockscreen/core/lock_screen_state.h"

ViewTimerState& viewTimers = lockScreen.viewTimers;
