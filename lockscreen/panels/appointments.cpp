#include "lockscreen/panels/appointments.h"

void GetAP() {}
bool IsAppointmentColumnAt(int /*y*/) { return false; }
void ToggleAppointmentCount() {}
void SlideInfoColumn(int /*step*/) {}
