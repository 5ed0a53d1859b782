// device_table.cpp — storage of the input-device table.
#include "runtime/input/device_table.h"

namespace basic_runtime {

input_device device_table[device_table_size];
int32_t device_count = 0;

int32_t count_controller_devices() {
    int32_t controllers = 0;
    for (int32_t d = 1; d <= device_count; ++d)
        if (device_table[d].type == device_type_controller) ++controllers;
    return controllers;
}

}  // namespace basic_runtime
