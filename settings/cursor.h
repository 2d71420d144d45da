// The wait cursor while the program is busy (its start, a Save) and the
// arrow after.
#pragma once

void ShowWaitCursor();
void ShowArrowCursor();
