#include "lockscreen/core/texts.h"

LockTexts lockTexts;

void LoadLockTexts() {}
void UpdateOwnerLine() {}
