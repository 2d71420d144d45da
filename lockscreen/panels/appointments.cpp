#include "lockscreen/panels/appointments.h"

#include "foundation/log.h"
void GetAP() { NotBuiltYet(u"GetAP"); }
bool IsAppointmentColumnAt(int /*y*/)
{
    NotBuiltYet(u"IsAppointmentColumnAt");
    return false;
}
void ToggleAppointmentCount() { NotBuiltYet(u"ToggleAppointmentCount"); }
void SlideInfoColumn(int /*step*/) { NotBuiltYet(u"SlideInfoColumn"); }
