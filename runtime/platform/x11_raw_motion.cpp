// x11_raw_motion.cpp — raw pointer motion from XInput2 (XI_RawMotion).
//
// Raw events come from the master pointer with the physical device as their
// source; only sources whose first axis is relative count, so an absolute
// device (a tablet, the server's test pointer) adds no movement.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "runtime/platform/display_connection.h"
#include "runtime/platform/raw_motion.h"

namespace basic_runtime {

namespace {

Display* raw_display = nullptr;
int xi_opcode = 0;
bool started = false;
std::map<int, bool> relative_sources;  // device id -> its first axis is relative
double carried_x = 0.0, carried_y = 0.0;

bool source_is_relative(int device) {
    const auto known = relative_sources.find(device);
    if (known != relative_sources.end()) return known->second;
    bool relative = false;
    int count = 0;
    if (XIDeviceInfo* info = XIQueryDevice(raw_display, device, &count)) {
        for (int i = 0; i < info->num_classes; ++i) {
            const auto* any = info->classes[i];
            if (any->type != XIValuatorClass) continue;
            const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(any);
            if (valuator->number == 0) relative = valuator->mode == XIModeRelative;
        }
        XIFreeDeviceInfo(info);
    }
    relative_sources[device] = relative;
    return relative;
}

// The raw values of axes 0 and 1 of a report (0 for an axis not reported).
void raw_deltas(const XIRawEvent& event, double& dx, double& dy) {
    dx = dy = 0.0;
    const double* value = event.raw_values;
    for (int axis = 0; axis < event.valuators.mask_len * 8; ++axis) {
        if (!XIMaskIsSet(event.valuators.mask, axis)) continue;
        if (axis == 0) dx = *value;
        if (axis == 1) dy = *value;
        ++value;
    }
}

}  // namespace

bool start_raw_motion() {
    if (started) return raw_display != nullptr;
    started = true;
    raw_display = XOpenDisplay(nullptr);
    if (!raw_display) return false;
    watch_display_connection(raw_display);
    int event_base = 0, error_base = 0;
    int major = 2, minor = 0;
    if (!XQueryExtension(raw_display, "XInputExtension", &xi_opcode, &event_base, &error_base) ||
        XIQueryVersion(raw_display, &major, &minor) != Success) {
        XCloseDisplay(raw_display);
        raw_display = nullptr;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(raw_display, DefaultRootWindow(raw_display), &mask, 1);
    XFlush(raw_display);
    return true;
}

int raw_motion_descriptor() { return raw_display ? ConnectionNumber(raw_display) : -1; }

void take_raw_motion(void (*handler)(int dx, int dy)) {
    if (!raw_display) return;
    while (XPending(raw_display) > 0) {
        XEvent event;
        XNextEvent(raw_display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xi_opcode ||
            !XGetEventData(raw_display, cookie))
            continue;
        if (cookie->evtype == XI_RawMotion) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            if (source_is_relative(raw->sourceid)) {
                double dx = 0.0, dy = 0.0;
                raw_deltas(*raw, dx, dy);
                carried_x += dx;
                carried_y += dy;
                // Whole units, within what a message can hold.
                const double whole_x = std::clamp(std::trunc(carried_x), -32768.0, 32767.0);
                const double whole_y = std::clamp(std::trunc(carried_y), -32768.0, 32767.0);
                carried_x -= whole_x;
                carried_y -= whole_y;
                if (whole_x != 0.0 || whole_y != 0.0)
                    handler(static_cast<int>(whole_x), static_cast<int>(whole_y));
            }
        }
        XFreeEventData(raw_display, cookie);
    }
}

}  // namespace basic_runtime
