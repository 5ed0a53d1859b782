// main.cpp — process entry of a compiled program: hands over to the runtime.
// Built as the library basic_runtime::main (libbasic_runtime_main.a), so a
// program links it instead of carrying this line itself.
#include "runtime/runtime.h"

int main(int argc, char** argv) { return basic_runtime::runtime_start(argc, argv); }
