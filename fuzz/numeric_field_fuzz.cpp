// numeric_field_fuzz.cpp — the numeric field scanner of INPUT # and READ on
// arbitrary bytes, and the stores of what it scans into every numeric type.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/io/numeric_field.h"
#include "runtime/runtime.h"

void basic_runtime::main_routine() {}

using namespace basic_runtime;

namespace {

// The fuzz bytes as a file: a Ctrl+Z reads as the end and stays unread.
// put_back must follow a byte that next() returned, once.
class byte_source final : public character_source {
  public:
    byte_source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int next() override {
        last_was_byte_ = false;
        if (position_ >= size_ || data_[position_] == 26) return end_of_input;
        last_was_byte_ = true;
        return data_[position_++];
    }
    void put_back() override {
        FUZZ_CHECK(last_was_byte_);
        last_was_byte_ = false;
        --position_;
    }
    size_t position() const { return position_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool last_was_byte_ = false;
};

struct type_word {
    int32_t word;
    int32_t bytes;  // what a store may write
};
constexpr type_word numeric_types[] = {
    {8, 1},
    {16, 2},
    {32, 4},
    {64, 8},
    {input_type_unsigned | 8, 1},
    {input_type_unsigned | 16, 2},
    {input_type_unsigned | 32, 4},
    {input_type_unsigned | 64, 8},
    {input_type_float | 32, 4},
    {input_type_float | 64, 8},
    {input_type_float | 256, static_cast<int32_t>(sizeof(long double))},
};

// A variable with guard bytes after it; a failed store writes nothing.
struct variable {
    static constexpr uint8_t marker = 0xA5;
    alignas(16) uint8_t bytes[32];
    variable() { std::memset(bytes, marker, sizeof bytes); }
    bool untouched_from(int32_t first) const {
        for (size_t i = static_cast<size_t>(first); i < sizeof bytes; ++i)
            if (bytes[i] != marker) return false;
        return true;
    }
    template <typename T>
    T as() const {
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
};

void check_field(const numeric_field& field) {
    FUZZ_CHECK(field.digits.size() <= static_cast<size_t>(max_field_digits));
    if (field.digits.empty()) {
        FUZZ_CHECK(!field.negative && field.exponent == 0);
        return;
    }
    FUZZ_CHECK(field.digits[0] != '0');
    for (char c : field.digits) {
        switch (field.radix) {
            case field_radix::decimal: FUZZ_CHECK(c >= '0' && c <= '9'); break;
            case field_radix::octal: FUZZ_CHECK(c >= '0' && c <= '7'); break;
            case field_radix::hexadecimal:
                FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
                           (c >= 'a' && c <= 'f'));
                break;
        }
    }
}

// The value a stored integer variable holds, widened.
int64_t stored_integer(const variable& v, int32_t word) {
    const bool is_unsigned = (word & input_type_unsigned) != 0;
    switch (word & 0x1FF) {
        case 8: return is_unsigned ? int64_t{v.as<uint8_t>()} : int64_t{v.as<int8_t>()};
        case 16: return is_unsigned ? int64_t{v.as<uint16_t>()} : int64_t{v.as<int16_t>()};
        default: return is_unsigned ? int64_t{v.as<uint32_t>()} : int64_t{v.as<int32_t>()};
    }
}

// Stores the field into every numeric type and checks each result against
// the conversions it rests on.
void store_everywhere(const numeric_field& field) {
    double as_double = 0;
    const bool double_ok = field_to_double(field, as_double);
    int64_t as_int64 = 0;
    const bool int64_ok = field_to_int64(field, as_int64);
    uint64_t as_uint64 = 0;
    const bool uint64_ok = field_to_uint64(field, as_uint64);
    if (double_ok) FUZZ_CHECK(std::isfinite(as_double));
    if (double_ok && field.radix == field_radix::decimal && as_double != 0)
        FUZZ_CHECK(std::signbit(as_double) == field.negative);
    if (int64_ok && uint64_ok && as_int64 >= 0)
        FUZZ_CHECK(static_cast<uint64_t>(as_int64) == as_uint64);

    for (const type_word& t : numeric_types) {
        variable v;
        const bool stored = store_numeric_field(field, v.bytes, t.word);
        FUZZ_CHECK(v.untouched_from(stored ? t.bytes : 0));
        if (!stored) continue;
        const int32_t size = t.word & 0x1FF;
        const bool is_unsigned = (t.word & input_type_unsigned) != 0;
        if (t.word & input_type_float) {
            FUZZ_CHECK(double_ok);
            if (size == 32) {
                FUZZ_CHECK(std::isfinite(v.as<float>()));
                FUZZ_CHECK(v.as<float>() == static_cast<float>(as_double));
            } else if (size == 64) {
                FUZZ_CHECK(v.as<double>() == as_double);
            } else {
                FUZZ_CHECK(v.as<long double>() == static_cast<long double>(as_double));
            }
        } else if (size == 64) {
            if (is_unsigned) {
                FUZZ_CHECK(uint64_ok && v.as<uint64_t>() == as_uint64);
            } else {
                FUZZ_CHECK(int64_ok && v.as<int64_t>() == as_int64);
            }
        } else if (field.radix == field_radix::decimal) {
            // Rounded from the double value (half to even) where the 64-bit
            // conversion rounds the exact digits (half up): at most 1 apart.
            FUZZ_CHECK(int64_ok);
            const int64_t held = stored_integer(v, t.word);
            FUZZ_CHECK(held - as_int64 <= 1 && as_int64 - held <= 1);
        }
    }
    // A decimal value well inside a small type's range always fits it.
    if (int64_ok && field.radix == field_radix::decimal) {
        for (const type_word& t : numeric_types) {
            if (t.word & input_type_float) continue;
            const int32_t size = t.word & 0x1FF;
            if (size == 64) continue;
            const bool is_unsigned = (t.word & input_type_unsigned) != 0;
            const int64_t low = is_unsigned ? 1 : -(int64_t{1} << (size - 1)) + 1;
            const int64_t high =
                is_unsigned ? (int64_t{1} << size) - 2 : (int64_t{1} << (size - 1)) - 2;
            if (as_int64 < low || as_int64 > high) continue;
            variable v;
            FUZZ_CHECK(store_numeric_field(field, v.bytes, t.word));
        }
    }
}

// INPUT # numbers from the bytes as a file until the first error: every
// field moves on, and only the errors of a numeric field are raised.
void scan_file(const uint8_t* data, size_t size) {
    byte_source in(data, size);
    size_t end = 0;
    while (end < size && data[end] != 26) ++end;
    for (size_t fields = 0; fields <= size; ++fields) {
        const size_t before = in.position();
        numeric_field field;
        const scan_result result = scan_file_number(in, field);
        FUZZ_CHECK(in.position() <= end);
        if (result != scan_result::ok) {
            if (result == scan_result::no_number) FUZZ_CHECK(in.position() == end);
            FUZZ_CHECK(result != scan_result::failed);  // this source never fails
            break;
        }
        check_field(field);
        FUZZ_CHECK(in.position() > before);
        store_everywhere(field);
    }

    for (const type_word& t : numeric_types) {
        byte_source again(data, size);
        variable v;
        pending_error = 0;
        input_file_number(again, v.bytes, t.word);
        const uint32_t error = pending_error.load();
        FUZZ_CHECK(error == 0 || error == static_cast<uint32_t>(error_code::overflow) ||
                   error == static_cast<uint32_t>(error_code::input_past_end_of_file));
        FUZZ_CHECK(v.untouched_from(error == 0 ? t.bytes : 0));
        pending_error = 0;
        event_flag = 0;
    }
}

// READ numbers from the bytes as DATA text until the first error: the
// position stays within the text and only moves forward.
void scan_data(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(size);
    int32_t position = 0;
    for (size_t items = 0; items <= size; ++items) {
        const int32_t before = position;
        numeric_field field;
        const scan_result result = scan_data_number(data, length, position, field);
        FUZZ_CHECK(position >= 0 && position <= length);
        if (result != scan_result::ok) {
            FUZZ_CHECK(position == before);
            if (result == scan_result::no_number) FUZZ_CHECK(position == length);
            break;
        }
        FUZZ_CHECK(position > before);
        check_field(field);
        store_everywhere(field);
    }

    for (const type_word& t : numeric_types) {
        pending_error = 0;
        int32_t at = 0;
        for (size_t items = 0; items <= size && pending_error.load() == 0; ++items) {
            const int32_t before = at;
            variable v;
            read_data_number(data, length, &at, v.bytes, t.word);
            FUZZ_CHECK(at >= before && at <= length);
            if (pending_error.load() != 0) {
                FUZZ_CHECK(at == before);
                FUZZ_CHECK(v.untouched_from(0));
            } else {
                FUZZ_CHECK(at > before);
                FUZZ_CHECK(v.untouched_from(t.bytes));
            }
        }
        pending_error = 0;
        event_flag = 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        init_string_storage();
        init_low_string_area();
        return true;
    }();
    (void)ready;
    if (size > 100000) return 0;
    pending_error = 0;
    scan_file(data, size);
    scan_data(data, size);
    pending_error = 0;
    event_flag = 0;
    return 0;
}
