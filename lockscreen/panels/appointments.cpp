#include "lockscreen/panels/appointments.h"

void GetAP() {}
