// field_buffer.cpp — FIELD: string variables that share a RANDOM file's
// record buffer, the record-buffer GET and PUT, and the bindings' life.
// A binding names the open it was made for by its open_id, so a variable
// bound to a file that was closed (and perhaps reopened) is recognised as
// stale and let go.
#include <algorithm>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/io/file_statements.h"

namespace basic_runtime {

namespace {

struct field_binding {
    int32_t file_number;
    uint64_t open_id;
    int64_t width;
    int64_t offset;  // in the record, from 0
};

// The FIELD statement being compiled into field_begin + field_add calls.
struct field_statement_state {
    bool failed = true;
    int32_t file_number = 0;
    int64_t next_offset = 0;
    int64_t record_length = 0;
};
field_statement_state statement;

field_binding* binding_of(const rt_string* variable) {
    return static_cast<field_binding*>(variable->field_link);
}

// The entry of the open the binding was made for, or -1 when that file was
// closed or its number now names another open.
int32_t live_entry(const field_binding& binding) {
    const int32_t index = file_index_of(binding.file_number);
    if (index < 0) return -1;
    const file_record& r = file_at(index);
    if (r.mode != file_mode_random || r.open_id != binding.open_id) return -1;
    return index;
}

void release_binding(rt_string* variable) {
    delete binding_of(variable);
    variable->field_link = nullptr;
}

void refresh_entry(int32_t index) {
    file_record& r = file_at(index);
    for (rt_string* variable : r.field_list) {
        const field_binding& binding = *binding_of(variable);
        string_assign(variable, temporary_text(r.record_buffer.data() + binding.offset,
                                               static_cast<size_t>(binding.width)));
    }
}

// The entry for a record-buffer GET or PUT, or -1 with the error raised.
int32_t record_file(int32_t n, bool for_reading) {
    if (n < 0) {
        raise_error(error_code::bad_file_mode);
        return -1;
    }
    const int32_t index = bound_file(n);
    if (index < 0) return -1;
    const file_record& r = file_at(index);
    if (r.mode != file_mode_random) {
        raise_error(error_code::bad_file_mode);
        return -1;
    }
    if (for_reading ? !r.read_access : !r.write_access) {
        raise_error(error_code::path_file_access_error);
        return -1;
    }
    return index;
}

// The byte a given record starts at, or -1 with error 63.
int64_t record_start(const file_record& r, int64_t record) {
    const int64_t byte = unit_start(record, r.record_length);
    if (byte < 0) raise_error(error_code::bad_record_number);
    return byte;
}

}  // namespace

void field_begin(int32_t n) {
    statement.failed = true;
    if (error_pending()) return;
    if (n < 0) return raise_error(error_code::bad_file_mode);
    const int32_t index = bound_file(n);
    if (index < 0) return;
    if (file_at(index).mode != file_mode_random) return raise_error(error_code::bad_file_mode);
    statement = {false, n, 0, file_at(index).record_length};
}

void field_add(rt_string* variable, int64_t width) {
    if (statement.failed) return;
    statement.failed = true;
    if (error_pending()) return;
    if (width < 0) return raise_error(error_code::illegal_function_call);
    if (width > statement.record_length - statement.next_offset)
        return raise_error(error_code::field_overflow);
    const int32_t index = file_index_of(statement.file_number);
    if (index < 0) return raise_error(error_code::bad_file_name_or_number);
    if (file_at(index).mode != file_mode_random) return raise_error(error_code::bad_file_mode);
    if (width > INT32_MAX) return raise_error(error_code::out_of_string_space);

    if (variable->field_link) field_unbind(variable);
    file_record& r = file_at(index);
    variable->field_link =
        new field_binding{statement.file_number, r.open_id, width, statement.next_offset};
    r.field_list.push_back(variable);
    refresh_entry(index);
    statement.next_offset += width;
    statement.failed = false;
}

void field_store(rt_string* variable) {
    const field_binding* binding = binding_of(variable);
    if (!binding) return;
    const int32_t index = live_entry(*binding);
    if (index < 0) return release_binding(variable);
    file_record& r = file_at(index);
    uint8_t* target = r.record_buffer.data() + binding->offset;
    const int64_t copied = std::min<int64_t>(variable->length, binding->width);
    std::memcpy(target, variable->characters, static_cast<size_t>(copied));
    std::memset(target + copied, ' ', static_cast<size_t>(binding->width - copied));
    refresh_entry(index);
}

void field_unbind(rt_string* variable) {
    const field_binding* binding = binding_of(variable);
    if (!binding) return;
    const int32_t index = live_entry(*binding);
    if (index >= 0) {
        std::vector<rt_string*>& list = file_at(index).field_list;
        const auto at = std::find(list.begin(), list.end(), variable);
        if (at != list.end()) list.erase(at);
    }
    release_binding(variable);
}

void field_get(int32_t n, int64_t record, int32_t record_given) {
    if (error_pending()) return;
    const int32_t index = record_file(n, true);
    if (index < 0) return;
    file_record& r = file_at(index);
    int64_t position = -1;
    if (record_given && (position = record_start(r, record)) < 0) return;
    const int32_t status =
        read_file_handle(index, position, r.record_buffer.data(), r.record_length);
    if (!read_succeeded(status)) return;
    refresh_entry(index);
}

void field_put(int32_t n, int64_t record, int32_t record_given) {
    if (error_pending()) return;
    const int32_t index = record_file(n, false);
    if (index < 0) return;
    file_record& r = file_at(index);
    int64_t position = -1;
    if (record_given && (position = record_start(r, record)) < 0) return;
    transfer_succeeded(write_file_handle(index, position, r.record_buffer.data(), r.record_length));
}

void reset_field_statement() { statement = field_statement_state{}; }

}  // namespace basic_runtime
