// test_main_routine.h — lets a unit test decide what main_routine does.
#pragma once

#include <functional>

#include "runtime/runtime.h"

using namespace basic_runtime;

void set_test_main_routine(std::function<void()> routine);
