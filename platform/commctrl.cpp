/*
 * Gives programs an empty InitCommonControls to link against.
 */
#include "platform/commctrl.h"

void InitCommonControls() {}
