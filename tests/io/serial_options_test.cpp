// COMn: names: which names are serial ports, and the options their strings give.
#include "runtime/io/serial_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace basic_runtime;

namespace {

std::string describe(serial_name kind, const serial_options& o) {
    std::ostringstream text;
    text << (kind == serial_name::not_serial    ? "not serial"
             : kind == serial_name::bad_options ? "bad options"
                                                : "serial");
    if (kind != serial_name::serial) return text.str();
    text << " port " << o.port << " speed " << o.speed << " parity " << int{o.parity} << " data "
         << int{o.data_bits} << " stop " << int{o.stop_bits} << " asc " << o.ascii << " lf "
         << o.line_feed << " rs " << o.rts_off << " cd " << o.carrier_detect << " cs "
         << o.clear_to_send << " ds " << o.data_set_ready << " op " << o.open_time;
    return text.str();
}

constexpr serial_name serial = serial_name::serial;
constexpr serial_name bad = serial_name::bad_options;
constexpr serial_name not_serial = serial_name::not_serial;

// Rows leave out what the defaults give: 300 bits per second, even parity,
// 7 data bits, one stop bit, binary, CS and DS 1000, OP 10 * 1000.
struct parse_case {
    const char* name;
    serial_name kind;
    serial_options expected;
};

const parse_case parse_cases[] = {
    // Defaults; one stop bit because 300 is above 110.
    {"COM1:", serial, {.port = 1}},
    {"com3:", serial, {.port = 3}},
    {"COM255:", serial, {.port = 255}},
    // DS0 reads at once; OP follows it: the larger of CD and DS, times 10.
    {"COM2:9600,N,8,1,DS0",
     serial,
     {.port = 2, .speed = 9600, .parity = 0, .data_bits = 8, .data_set_ready = 0, .open_time = 0}},
    // Stop bits by default: 1 above 110, else 2, or 1.5 at 5 data bits.
    {"COM1:110,E,5", serial, {.port = 1, .speed = 110, .data_bits = 5, .stop_bits = 15}},
    {"COM1:110", serial, {.port = 1, .speed = 110, .stop_bits = 20}},
    {"COM1:111,,5", serial, {.port = 1, .speed = 111, .data_bits = 5}},
    {"COM1:110,,5,1", serial, {.port = 1, .speed = 110, .data_bits = 5}},
    {"COM1:9600,,,2", serial, {.port = 1, .speed = 9600, .stop_bits = 20}},
    {"COM1:115200", serial, {.port = 1, .speed = 115200}},
    // Parity letters, and empty fields keeping their defaults.
    {"COM1:,N", serial, {.port = 1, .parity = 0}},
    {"COM1:,O", serial, {.port = 1, .parity = 2}},
    {"COM1:,S", serial, {.port = 1, .parity = 3}},
    {"COM1:,M", serial, {.port = 1, .parity = 4}},
    {"COM1:,PE", serial, {.port = 1, .parity = 5}},
    {"COM1:,,6", serial, {.port = 1, .data_bits = 6}},
    {"COM1:,,,", serial, {.port = 1}},
    // Options in any order; LF only counts with ASC.
    {"COM1:1200,N,8,1,RS,ASC,LF",
     serial,
     {.port = 1,
      .speed = 1200,
      .parity = 0,
      .data_bits = 8,
      .ascii = true,
      .line_feed = true,
      .rts_off = true}},
    {"COM1:1200,N,8,1,LF,ASC",
     serial,
     {.port = 1, .speed = 1200, .parity = 0, .data_bits = 8, .ascii = true, .line_feed = true}},
    {"COM1:1200,N,8,1,LF", serial, {.port = 1, .speed = 1200, .parity = 0, .data_bits = 8}},
    {"COM1:1200,N,8,1,BIN,LF", serial, {.port = 1, .speed = 1200, .parity = 0, .data_bits = 8}},
    {"COM1:,,,,TB2048,RB4096", serial, {.port = 1}},
    // Keywords without numbers: CD 0, CS and DS 1000, OP 10000.
    {"COM1:,,,,CD,CS,DS,OP", serial, {.port = 1}},
    {"COM1:,,,,CS0", serial, {.port = 1, .clear_to_send = 0}},
    // The number limit, and OP computed from CD and DS, capped.
    {"COM1:,,,,CS65535", serial, {.port = 1, .clear_to_send = 65535}},
    {"COM1:,,,,DS65535", serial, {.port = 1, .data_set_ready = 65535, .open_time = 65535}},
    {"COM1:,,,,CD6554", serial, {.port = 1, .carrier_detect = 6554, .open_time = 65535}},
    {"COM1:,,,,CD100", serial, {.port = 1, .carrier_detect = 100, .open_time = 10000}},
    {"COM1:,,,,CD2000,DS0",
     serial,
     {.port = 1, .carrier_detect = 2000, .data_set_ready = 0, .open_time = 20000}},
    {"COM1:,,,,OP0", serial, {.port = 1, .open_time = 0}},
    {"COM1:,,,,OP500,DS5000", serial, {.port = 1, .data_set_ready = 5000, .open_time = 500}},

    // Bad options.
    {"COM1:1200,n,8,1", bad, {}},
    {"COM1:9600,N,8,1,ASC,BIN", bad, {}},
    {"COM1:9600,N,8,1,BIN,ASC", bad, {}},
    {"COM256:", bad, {}},
    {"COM99999999999:", bad, {}},
    {"COM1:,,,,CS65536", bad, {}},
    {"COM1:,,,,OP65536", bad, {}},
    {"COM1:0", bad, {}},
    {"COM1:09600", bad, {}},
    {"COM1:,,,,DS00", bad, {}},
    {"COM1:,,,,CS010", bad, {}},
    {"COM1:A", bad, {}},
    {"COM1: 9600", bad, {}},
    {"COM1:9600.5", bad, {}},
    {"COM1:,X", bad, {}},
    {"COM1:,N1", bad, {}},
    {"COM1:,,4", bad, {}},
    {"COM1:,,9", bad, {}},
    {"COM1:,,A", bad, {}},
    {"COM1:,,,0", bad, {}},
    {"COM1:,,,3", bad, {}},
    {"COM1:,,,1.5", bad, {}},
    {"COM1:,,,,ASCI", bad, {}},
    {"COM1:,,,,XYZ", bad, {}},
    {"COM1:,,,,CS10X", bad, {}},
    {"COM1:,,,,cs10", bad, {}},
    {"COM1:9600,N,8,1,", bad, {}},
    {"COM1:9600,N,8,1,,RS", bad, {}},
    // Each option once.
    {"COM1:,,,,RS,RS", bad, {}},
    {"COM1:,,,,ASC,ASC", bad, {}},
    {"COM1:,,,,BIN,BIN", bad, {}},
    {"COM1:,,,,LF,ASC,LF", bad, {}},
    {"COM1:,,,,TB,TB", bad, {}},
    {"COM1:,,,,RB10,RB20", bad, {}},
    {"COM1:,,,,CD,CD5", bad, {}},
    {"COM1:,,,,CS,CS100", bad, {}},
    {"COM1:,,,,DS0,DS0", bad, {}},
    {"COM1:,,,,OP1,OP2", bad, {}},

    // Names that only look like ports are disk files.
    {"COM0:", not_serial, {}},
    {"COM01:", not_serial, {}},
    {"COM1", not_serial, {}},
    {"COM", not_serial, {}},
    {"COMX:", not_serial, {}},
    {"COM1X:", not_serial, {}},
    {"CON1:", not_serial, {}},
    {"data.txt", not_serial, {}},
};

TEST(SerialOptions, NamesAndOptionStrings) {
    for (const parse_case& c : parse_cases) {
        serial_options parsed;
        const serial_name kind = parse_serial_name(c.name, parsed);
        EXPECT_EQ(describe(kind, parsed), describe(c.kind, c.expected)) << c.name;
    }
}

}  // namespace
