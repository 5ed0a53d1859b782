// chain_from — a compiled test program that draws a screen and chains to
// chain_to, passing on the result file and the case named on its command line:
//
//   case "graphics": SCREEN 12, PSET (0,0),4: PSET (639,479),9: PSET (320,240),15
//                    PALETTE 5, &H123456
//   case "text":     PRINT "Handed over": LOCATE 10, 20: PRINT "row ten";
//   CHAIN "chain_to " + COMMAND$
//   (case "subdirectory": as "graphics", then CHAIN "sub/chain_to " + COMMAND$)
#include <string>

#include "runtime/frame/process_context.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    chain_restore();
    const std::string arguments(
        reinterpret_cast<const char*>(process_context.command_line->characters),
        static_cast<size_t>(process_context.command_line->length));
    const bool subdirectory = arguments.find("subdirectory") != std::string::npos;
    if (arguments.find("graphics") != std::string::npos || subdirectory) {
        do { screen_mode(12, 0, 0, 0, 0, screen_mode_given); } while (after_statement(1));
        do { graphics_pset(0, 0, 4, point_colour_given); } while (after_statement(2));
        do { graphics_pset(639, 479, 9, point_colour_given); } while (after_statement(3));
        do { graphics_pset(320, 240, 15, point_colour_given); } while (after_statement(4));
        do { set_palette_colour(5, 0x123456, 0, 0); } while (after_statement(5));
    } else {
        do { print_string(string_from_text("Handed over"), 1); } while (after_statement(1));
        do {
            locate(10, 20, 0, 0, 0, locate_row_given | locate_column_given);
        } while (after_statement(2));
        do { print_string(string_from_text("row ten"), 0); } while (after_statement(3));
    }
    const std::string target = (subdirectory ? "sub/chain_to " : "chain_to ") + arguments;
    do { chain_statement(string_from_text(target.c_str())); } while (after_statement(6));
    // Only when the other program could not be started.
    runtime_exit(3);
}
