// connection_files.cpp — network connections as file numbers: a connection
// handle (negative) gets a file entry of its own on first use, a stream
// over a second descriptor of the connection's socket, so that every file
// statement reads and writes it through the read-ahead and gathered output
// that pipes use. CLOSE releases both.
#include <algorithm>

#include "runtime/api/network.h"
#include "runtime/io/file_handles.h"
#include "runtime/io/file_statements.h"
#include "runtime/net/connection_records.h"
#include "runtime/platform/sockets.h"

namespace basic_runtime {

int32_t connection_file_index(int32_t n) {
    stream_record* stream = connection_stream_of(n);
    if (!stream || !stream->connection || !stream->connection->active) return -1;
    if (stream->file_entry > 0) return stream->file_entry - 1;
    const int descriptor = socket_duplicate(stream->connection->transport->descriptor);
    if (descriptor < 0) return -1;
    const int32_t index = take_file_entry();
    file_record& r = file_at(index);
    r.open = true;
    r.read_access = r.write_access = true;
    r.mode = file_mode_binary;
    r.stream = true;
    r.network = true;
    r.descriptor = descriptor;
    r.file_number = n;
    stream->file_entry = index + 1;
    return index;
}

int64_t connection_bytes_waiting(int32_t index) {
    const file_record& r = file_at(index);
    const int64_t read_ahead = std::max<int64_t>(
        r.read_ahead_start + static_cast<int64_t>(r.read_ahead.size()) - r.position, 0);
    return read_ahead + socket_bytes_waiting(r.descriptor);
}

bool connection_at_end(int32_t index) {
    return connection_bytes_waiting(index) == 0 && !socket_open_at_peer(file_at(index).descriptor);
}

int32_t close_connection_file(int32_t n) {
    int32_t status = file_ok;
    if (stream_record* stream = connection_stream_of(n); stream && stream->file_entry > 0) {
        status = close_file_handle(stream->file_entry - 1);
        stream->file_entry = 0;
    }
    close_special_handle(~n);
    return status == file_not_open ? file_ok : status;
}

closing_failure close_all_connections() {
    closing_failure first;
    for (int32_t index = 1; index <= highest_special_index(); ++index) {
        if (!special_handle_of(~index)) continue;
        const int32_t status = close_connection_file(~index);
        if (first.status == file_ok && status != file_ok && status != file_interrupted)
            first = {~index, status};
    }
    return first;
}

}  // namespace basic_runtime
