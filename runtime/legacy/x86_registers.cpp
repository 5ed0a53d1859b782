// x86_registers.cpp — storage of the emulated register block.
#include "runtime/legacy/x86_registers.h"

namespace basic_runtime {

x86_register_block x86_registers{};

void clear_x86_registers() { x86_registers = x86_register_block{}; }

}  // namespace basic_runtime
