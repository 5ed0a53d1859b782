// device_table.cpp — storage of the input-device table.
#include "runtime/input/device_table.h"

input_device device_table[device_table_size];
int32_t device_count = 0;
