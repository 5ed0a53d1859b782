// main.cpp — process entry of a compiled program: hands over to the runtime.
#include "runtime/runtime.h"

int main(int argc, char** argv) { return basic_runtime::runtime_start(argc, argv); }
