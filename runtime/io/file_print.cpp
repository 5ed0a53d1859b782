// file_print.cpp — PRINT # (and WRITE #, which the compiler turns into PRINT
// # calls): the text, the separator's spaces and the line end of one item go
// to the file's gathered output together, and the file's output column
// follows them for print zones and TAB.
#include <cstring>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/api/text.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/io/file_statements.h"
#include "runtime/platform/descriptor_transfer.h"
#include "runtime/platform/process.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

constexpr int64_t zone_columns = 14;

// The bytes of one item, kept between calls so that printing does not
// allocate.
std::vector<uint8_t> item_bytes;

// The column after `bytes` when printing starts at `column`: CR starts the
// line again, LF leaves the column, every other byte moves it on. So only
// the bytes after the last CR count, less the LFs among them.
int64_t column_after(const uint8_t* bytes, size_t count, int64_t column) {
    if (count == 0) return column;
    const uint8_t* start = bytes;
    const uint8_t* const end = bytes + count;
    if (const void* cr = memrchr(bytes, '\r', count)) {
        column = 1;
        start = static_cast<const uint8_t*>(cr) + 1;
    }
    int64_t line_feeds = 0;
    for (const uint8_t* p = start; p < end; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!p) break;
        ++line_feeds;
    }
    return column + (end - start) - line_feeds;
}

void print_item(int32_t n, rt_string* text, int32_t flags) {
    const int32_t index = bound_file(n);
    if (index < 0) return;
    file_record& r = file_at(index);
    if (r.screen_device) {
        const uint8_t* no_bytes = nullptr;
        rt_string borrowed =
            borrowed_string(text ? text->characters : no_bytes, text ? text->length : 0);
        print_string(&borrowed, (flags & file_print_new_line) ? 1 : 0);
        return;
    }
    // A serial port or a connection is a device: it takes text whatever
    // mode opened it.
    if (r.mode != file_mode_output && !is_device(r)) return raise_error(error_code::bad_file_mode);
    if (!r.write_access) return raise_error(error_code::path_file_access_error);

    const size_t length = text ? static_cast<size_t>(text->length) : 0;
    int64_t column = column_after(text ? text->characters : nullptr, length, r.output_column);
    int64_t spaces = 0;
    if (flags & file_print_space) spaces = 1;
    if (flags & file_print_comma) {
        ++spaces;
        const int64_t e = (column + spaces - 1) % zone_columns;
        if (e != 0) spaces += zone_columns - e;
    }
    const bool new_line = flags & file_print_new_line;
    const int64_t total = static_cast<int64_t>(length) + spaces + (new_line ? 2 : 0);
    // A long text goes to the file as it stands, and only the few bytes
    // after it through a buffer: it is not copied once more on its way.
    if (length >= output_gather_size) {
        int32_t status =
            write_file_handle(index, -1, text->characters, static_cast<int64_t>(length));
        const int64_t rest = total - static_cast<int64_t>(length);
        if (transfer_succeeded(status) && rest > 0) {
            item_bytes.assign(static_cast<size_t>(spaces), ' ');
            if (new_line) item_bytes.insert(item_bytes.end(), {'\r', '\n'});
            status = write_file_handle(index, -1, item_bytes.data(), rest);
        }
        if (!transfer_succeeded(status)) return;
        r.output_column = new_line ? 1 : column + spaces;
        return;
    }
    // The item goes straight into the file's gathered output when it can,
    // else through a buffer of its own.
    uint8_t* out = more_output_room(index, total);
    const bool gathered = out != nullptr;
    if (!gathered) {
        item_bytes.resize(static_cast<size_t>(total));
        out = item_bytes.data();
    }
    if (length > 0) std::memcpy(out, text->characters, length);
    if (spaces > 0) std::memset(out + length, ' ', static_cast<size_t>(spaces));
    column += spaces;
    if (new_line) {
        out[total - 2] = '\r';
        out[total - 1] = '\n';
        column = 1;
    }
    const int32_t status =
        gathered ? commit_output(index, total) : write_file_handle(index, -1, out, total);
    if (!transfer_succeeded(status)) return;
    r.output_column = column;
}

int32_t file_output_column(int32_t n) {
    const int32_t index = file_index_of(n);
    if (index < 0) return 0;
    const int64_t column = file_at(index).output_column;
    return column > INT32_MAX ? INT32_MAX : static_cast<int32_t>(column);
}

// The output still held is written out as the process ends, by the program
// thread or once it has stopped: no other thread touches the files while it
// runs.
void flush_before_process_end() {
    const bool program_stopped =
        (lifecycle.thread_end_bits.load(std::memory_order_acquire) & program_thread_parked) != 0;
    if (current_thread() == runtime_thread::program || program_stopped ||
        !worker_threads_started.load(std::memory_order_acquire))
        flush_all_file_output();
}

}  // namespace

void file_print(int32_t n, rt_string* text, int32_t flags) {
    if (!error_pending()) print_item(n, text, flags);
    if (text) free_if_temporary(text);
}

void init_file_statements() {
    checkpoint_control.output_flush_handler.store(flush_all_file_output, std::memory_order_release);
    set_before_process_end(flush_before_process_end);
    text_output.print_file_column = file_output_column;
    set_wait_cancel([] { return lifecycle.stopping.load(std::memory_order_acquire) != 0; });
    field_store_handler = field_store;
    field_unbind_handler = field_unbind;
    reset_field_statement();
}

}  // namespace basic_runtime
