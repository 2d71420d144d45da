#include "lockscreen/core/return_to_lock.h"

void BusySms2Normal() {}
void Notify2Normal() {}
void Msg2Normal() {}
void Tasks2Normal() {}
void MissedCalls2Normal() {}
void VolumeControl2Normal() {}
void ShutDown2Normal(BYTE /*immediate*/) {}
void AllToNormal() {}
bool RemoveMessageNotification() { return false; }
