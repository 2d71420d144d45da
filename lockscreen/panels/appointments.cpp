#include "lockscreen/panels/appointments.h"

#include "foundation/log.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
void GetAP() { NotBuiltYet(u"GetAP"); }
bool IsAppointmentColumnAt(int /*y*/)
{
    NotBuiltYet(u"IsAppointmentColumnAt");
    return false;
}
void ToggleAppointmentCount() { NotBuiltYet(u"ToggleAppointmentCount"); }

void SlideInfoColumn(int step)
{
    // The rest of the column follows the date line.
    lockLayout.dateLineY += step;
    LayoutInfoColumn();
    RedrawScreen(32, 32);
}
