// test_main_routine.cpp — the compiled program's routine for the unit tests:
// runs whatever the test installed.
#include "support/test_main_routine.h"

namespace {
std::function<void()> routine;
}

void set_test_main_routine(std::function<void()> r) { routine = std::move(r); }

void main_routine() {
    if (routine) routine();
}
