// serial_options.cpp — recognising COMn: names and reading their options.
#include "runtime/io/serial_options.h"

#include <algorithm>
#include <string>
#include <vector>

namespace basic_runtime {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// One option field: upper-case letters, then digits.
struct option_field {
    // False when the text breaks the field rules; the other members are then not meaningful.
    bool valid = true;
    std::string letters;
    bool has_number = false;
    // Never above 0x7FFFFFFF, because read_field gives up as soon as the running value passes it,
    // so a later cast to int32_t keeps the value.
    int64_t number = 0;
};

// Accepts at most three upper-case letters followed by digits and nothing else. "CS500" gives CS
// and 500, "5A" and "cs" are invalid, and an empty text is valid with neither part.
option_field read_field(std::string_view text) {
    option_field f;
    size_t i = 0;
    while (i < text.size() && is_upper(text[i])) f.letters += text[i++];
    const size_t digits_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    // Any character the two loops cannot consume leaves i short of the end, and that includes a
    // letter after the digits.
    if (i != text.size() || f.letters.size() > 3) {
        f.valid = false;  // another character, or letters after the digits
        return f;
    }
    const std::string_view digits = text.substr(digits_start);
    if (digits.empty()) return f;
    // A lone 0 is 0; other numbers do not start with 0.
    if (digits.size() > 1 && digits[0] == '0') {
        f.valid = false;
        return f;
    }
    f.has_number = true;
    for (const char c : digits) {
        f.number = f.number * 10 + (c - '0');
        // Checked after every digit, so the int64_t never overflows. "2147483648" fails on its
        // last digit.
        if (f.number > 0x7FFFFFFF) {
            f.valid = false;
            return f;
        }
    }
    return f;
}

// Always yields at least one field. "" gives one empty field, and "9600,N," gives "9600", "N" and
// a trailing empty field.
std::vector<std::string_view> split_at_commas(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        fields.push_back(text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// The options after the colon; false for any field that breaks the rules.
bool read_options(std::string_view text, serial_options& o) {
    bool speed_given = false, stop_given = false, open_time_given = false;
    bool rs = false, bin = false, asc = false, tb = false, rb = false, lf = false;
    bool cd = false, cs = false, ds = false, op = false;
    const std::vector<std::string_view> fields = split_at_commas(text);
    // The index decides the meaning. Fields 0 to 3 are positional and may be empty to keep their
    // default, and later fields are keywords.
    for (size_t position = 0; position < fields.size(); ++position) {
        const std::string_view raw = fields[position];
        const option_field f = read_field(raw);
        if (!f.valid) return false;
        switch (position) {
            case 0:  // speed
                if (!f.letters.empty()) return false;
                if (f.has_number) {
                    // A speed of 0 is rejected. An empty speed field leaves speed_given false, so
                    // the speed becomes 300 after the loop.
                    if (f.number == 0) return false;
                    o.speed = static_cast<int32_t>(f.number);
                    speed_given = true;
                }
                continue;
            case 1:  // parity
                if (f.has_number) return false;
                if (f.letters.empty()) continue;
                if (f.letters == "N")
                    o.parity = 0;
                else if (f.letters == "E")
                    o.parity = 1;
                else if (f.letters == "O")
                    o.parity = 2;
                else if (f.letters == "S")
                    o.parity = 3;
                else if (f.letters == "M")
                    o.parity = 4;
                else if (f.letters == "PE")
                    o.parity = 5;
                else
                    return false;
                continue;
            case 2:  // data bits
                if (!f.letters.empty()) return false;
                if (!f.has_number) continue;
                if (f.number < 5 || f.number > 8) return false;
                o.data_bits = static_cast<uint8_t>(f.number);
                continue;
            // The field has already passed read_field, so only "1" and "2" can match here. The
            // value is stored times ten.
            case 3:  // stop bits, compared as text
                if (raw.empty()) continue;
                if (raw == "1")
                    o.stop_bits = 10;
                else if (raw == "2")
                    o.stop_bits = 20;
                else
                    return false;
                stop_given = true;
                continue;
            default: break;
        }
        // Options, each once, in any order.
        const std::string& k = f.letters;
        // Keyword numbers are limited to 65535, which keeps the int32_t conversion below exact.
        if (f.has_number && f.number > 65535) return false;
        // Returns false on a keyword's second appearance, so a repeated option fails the whole
        // string.
        auto once = [](bool& seen) {
            if (seen) return false;
            seen = true;
            return true;
        };
        const auto value = static_cast<int32_t>(f.number);
        // RS, BIN, ASC and LF take no number. "RS5" falls through to the final branch and is
        // rejected.
        if (k == "RS" && !f.has_number) {
            if (!once(rs)) return false;
            o.rts_off = true;
        } else if (k == "BIN" && !f.has_number) {
            // BIN and ASC exclude each other in either order.
            if (!once(bin) || asc) return false;
            o.ascii = false;
        } else if (k == "ASC" && !f.has_number) {
            if (!once(asc) || bin) return false;
            o.ascii = true;
        } else if (k == "LF" && !f.has_number) {
            if (!once(lf)) return false;
            o.line_feed = true;
        } else if (k == "TB") {
            if (!once(tb)) return false;
        } else if (k == "RB") {
            if (!once(rb)) return false;
        } else if (k == "CD") {
            if (!once(cd)) return false;
            // A keyword without a number takes a fixed value: 0 for CD, 1000 for CS and DS, 10000
            // for OP.
            o.carrier_detect = f.has_number ? value : 0;
        } else if (k == "CS") {
            if (!once(cs)) return false;
            o.clear_to_send = f.has_number ? value : 1000;
        } else if (k == "DS") {
            if (!once(ds)) return false;
            o.data_set_ready = f.has_number ? value : 1000;
        } else if (k == "OP") {
            if (!once(op)) return false;
            o.open_time = f.has_number ? value : 10000;
            open_time_given = true;
        } else {
            return false;  // an empty field or another keyword
        }
    }
    if (!speed_given) o.speed = 300;
    // With no stop bits given, a speed above 110 gets 1 stop bit. Otherwise 5 data bits give 1.5
    // and other sizes give 2, so "COM1:110,N,5" yields 15.
    if (!stop_given) o.stop_bits = o.speed > 110 ? 10 : o.data_bits == 5 ? 15 : 20;
    // LF survives only together with ASC.
    if (!o.ascii) o.line_feed = false;
    if (!open_time_given) {
        // Ten times the longer of CD and DS, capped at 65535. With the defaults this is 1000 × 10
        // = 10000, and DS8000 gives 80000, which is capped.
        const int64_t longest = std::max(int64_t{o.carrier_detect}, int64_t{o.data_set_ready}) * 10;
        o.open_time = static_cast<int32_t>(std::min<int64_t>(longest, 65535));
    }
    return true;
}

}  // namespace

// The prefix is matched case-insensitively, and a non-empty run before the colon must be all
// digits. A wrong shape gives not_serial, while a port outside 1-255 or a bad option gives
// bad_options.
serial_name parse_serial_name(std::string_view name, serial_options& options) {
    if (name.size() <= 3) return serial_name::not_serial;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M')
        return serial_name::not_serial;
    const size_t colon = name.find(':', 3);
    if (colon == std::string_view::npos || colon == 3) return serial_name::not_serial;
    const std::string_view digits = name.substr(3, colon - 3);
    // A leading zero such as "COM01:" means the name is not a serial port at all.
    if (digits[0] == '0') return serial_name::not_serial;
    int32_t port = 0;
    for (const char c : digits) {
        if (!is_digit(c)) return serial_name::not_serial;
        // Accumulation stops once the port passes 255, which prevents overflow, but the loop still
        // checks every character. "COM999:" is therefore bad_options, not not_serial.
        if (port <= 255) port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 255) return serial_name::bad_options;
    // Parsing starts from the struct defaults, and the caller's options are written only on
    // success.
    serial_options o;
    o.port = port;
    if (!read_options(name.substr(colon + 1), o)) return serial_name::bad_options;
    options = o;
    return serial_name::serial;
}

}  // namespace basic_runtime
