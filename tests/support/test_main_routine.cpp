// test_main_routine.cpp — the compiled program's routine for the unit tests:
// runs whatever the test installed.
#include "support/test_main_routine.h"
#include "runtime/api/program.h"

using namespace basic_runtime;

namespace {
std::function<void()> routine;
}

void set_test_main_routine(std::function<void()> r) { routine = std::move(r); }

void basic_runtime::main_routine() {
    if (routine) routine();
}
