// The common controls library. The suite's programs draw every control
// themselves, so its set-up call has no control class to register.
#pragma once

void InitCommonControls();
