// serial_options_fuzz.cpp — parse_serial_name on arbitrary bytes, with the
// ranges a serial answer promises checked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "runtime/io/serial_options.h"
#include "runtime/runtime.h"

// Gives the runtime the routine a compiled program would otherwise supply, with an empty body, so
// this target links against the runtime without running any program.
void basic_runtime::main_routine() {}

using namespace basic_runtime;

namespace {

// ASCII-only and independent of locale: 'c' (99) becomes 'C' (67), and every byte outside 'a'-'z'
// comes back unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Called only for a serial answer. It works the port out of the name again, on its own, and
// compares it with the parser's result. Then it checks the range of every option field. For
// example, "com12:" gives 1*10+2 = 12, and "COM007:" gives 7.
void check_serial(std::string_view name, const serial_options& o) {
    // "COMn:" with n written in decimal between the prefix and the first colon.
    FUZZ_CHECK(name.size() > 4);
    FUZZ_CHECK(upper(name[0]) == 'C' && upper(name[1]) == 'O' && upper(name[2]) == 'M');
    const size_t colon = name.find(':');
    // Requiring the colon after index 3 means at least one character stands between "COM" and the
    // colon.
    FUZZ_CHECK(colon != std::string_view::npos && colon > 3);
    int32_t port = 0;
    for (size_t i = 3; i < colon; ++i) {
        FUZZ_CHECK(name[i] >= '0' && name[i] <= '9');
        port = port * 10 + (name[i] - '0');
        // Checking inside the loop stops a long run of digits from overflowing port before the
        // check fails.
        FUZZ_CHECK(port <= 255);
    }
    FUZZ_CHECK(o.port == port);

    FUZZ_CHECK(o.port >= 1 && o.port <= 255);
    FUZZ_CHECK(o.speed >= 1);
    FUZZ_CHECK(o.parity <= 5);
    FUZZ_CHECK(o.data_bits >= 5 && o.data_bits <= 8);
    FUZZ_CHECK(o.stop_bits == 10 || o.stop_bits == 15 || o.stop_bits == 20);
    // A line-feed option is accepted only together with the ascii option.
    FUZZ_CHECK(!o.line_feed || o.ascii);
    FUZZ_CHECK(o.carrier_detect >= 0 && o.carrier_detect <= 65535);
    FUZZ_CHECK(o.clear_to_send >= 0 && o.clear_to_send <= 65535);
    FUZZ_CHECK(o.data_set_ready >= 0 && o.data_set_ready <= 65535);
    FUZZ_CHECK(o.open_time >= 0 && o.open_time <= 65535);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    serial_options options;
    const serial_name answer = parse_serial_name(name, options);
    // Only a serial answer has options to check. The second parse into a fresh serial_options must
    // give the same answer and the same value in every field compared.
    if (answer == serial_name::serial) {
        check_serial(name, options);
        // The same name gives the same options again.
        serial_options again;
        FUZZ_CHECK(parse_serial_name(name, again) == serial_name::serial);
        FUZZ_CHECK(again.port == options.port && again.speed == options.speed &&
                   again.parity == options.parity && again.data_bits == options.data_bits &&
                   again.stop_bits == options.stop_bits && again.ascii == options.ascii &&
                   again.line_feed == options.line_feed && again.rts_off == options.rts_off &&
                   again.carrier_detect == options.carrier_detect &&
                   again.clear_to_send == options.clear_to_send &&
                   again.data_set_ready == options.data_set_ready &&
                   again.open_time == options.open_time);
    } else if (name.size() < 3 || upper(name[0]) != 'C' || upper(name[1]) != 'O' ||
               upper(name[2]) != 'M') {
        // Only names that start with COM are taken for serial ports at all.
        FUZZ_CHECK(answer == serial_name::not_serial);
    }
    return 0;
}
