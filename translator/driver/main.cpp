// main.cpp — the basic-translate program.
#include <iostream>
#include <string>
#include <vector>

#include "translator/driver/translate_command.h"

int main(int argc, char** argv) {
    // Drops argv[0], the program's own name, so args holds only the option and the file path.
    const std::vector<std::string> args(argv + 1, argv + argc);
    return basic_translator::run_translate_command(args, std::cout, std::cerr);
}
