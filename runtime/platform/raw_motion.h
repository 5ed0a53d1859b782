// raw_motion.h — relative movement of the pointing devices as they report it,
// before the pointer is moved, accelerated or stopped at the screen's edge:
// XInput2 raw motion events of the root window, on a display connection of
// this layer's own. They arrive whichever window has the pointer or the
// focus, and a warped pointer adds nothing to them. Window thread only.
#pragma once

namespace basic_runtime {

// Asks the server for raw motion; false when the display or XInput 2.0 is
// not there. Once started, later calls do nothing.
bool start_raw_motion();

// The connection's descriptor for the window thread's wait; -1 before a start.
int raw_motion_descriptor();

// Hands each waiting report of a device with relative axes that moved to the
// handler, as whole device units (dx, dy), not both 0; fractions are carried
// over to the next report.
void take_raw_motion(void (*handler)(int dx, int dy));

}  // namespace basic_runtime
