// files.h — files and devices by number (OPEN to CLOSE, PRINT #, INPUT #,
// GET and PUT, FIELD, SEEK, LOCK), and the file system (KILL, NAME, MKDIR,
// RMDIR, CHDIR, FILES).
//
// A file number that is not open is error 52; a statement the file's mode
// does not allow is error 54.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Opening and closing -----------------------------------------------------

// OPEN name FOR mode [ACCESS access] [lock] AS #n [LEN = length]: mode,
// access and lock as below, each 0 when not given (the mode is then RANDOM);
// length -1 when not given. The name may be a path, "SCRN:" or "COMn:options".
enum open_mode : int32_t {
    open_mode_not_given = 0,
    open_random = 1,
    open_binary = 2,
    open_input = 3,
    open_output = 4,
    open_append = 5,
};
enum open_access : int32_t {
    open_access_not_given = 0,
    open_read_write = 1,
    open_read = 2,
    open_write = 3,
};
enum open_lock : int32_t {
    open_lock_not_given = 0,
    open_shared = 1,
    open_lock_read_write = 2,
    open_lock_read = 3,
    open_lock_write = 4,
};
void file_open(rt_string* name, int32_t mode, int32_t access, int32_t lock, int32_t n,
               int64_t length);
// OPEN mode$, #n, name [, length]: the first letter of mode$ (R, B, I, O, A).
void file_open_old(rt_string* mode, int32_t n, rt_string* name, int64_t length);
// CLOSE #n (an unbound number is ignored) and CLOSE without numbers; both
// raise the error of output that could not be written.
void file_close(int32_t n);
void file_close_all();
// FREEFILE: the lowest file number not open.
int32_t free_file();

// --- Sequential text ---------------------------------------------------------

// PRINT #n, one item: its text, then what follows it.
enum file_print_flags : int32_t {
    file_print_space = 1,     // one trailing space
    file_print_comma = 2,     // on to the next print zone of 14 columns
    file_print_new_line = 4,  // CR LF
};
void file_print(int32_t n, rt_string* text, int32_t flags);
// INPUT #n into a string or a numeric variable (type as for input_targets),
// LINE INPUT #n; error 62 past the end of the file.
void file_input_string(int32_t n, rt_string* variable);
void file_input_number(int32_t n, void* address, int32_t type);
void file_line_input(int32_t n, rt_string* variable);
// INPUT$(count [, #n]): from the file when file_given, else from the keyboard.
rt_string* input_chars(int32_t count, int32_t n, int32_t file_given);

// --- Records and bytes -------------------------------------------------------

// GET and PUT #n [, position], variable: a variable of `size` bytes (numbers,
// records, fixed-length strings), or a string variable. position is a record
// (RANDOM) or a byte (BINARY), from 1.
void file_get(int32_t n, int64_t position, int32_t given, void* address, int64_t size);
void file_put(int32_t n, int64_t position, int32_t given, const void* address, int64_t size);
void file_get_string(int32_t n, int64_t position, int32_t given, rt_string* variable);
void file_put_string(int32_t n, int64_t position, int32_t given, rt_string* value);
// FIELD #n, width AS variable, ...: field_begin, then field_add per item.
void field_begin(int32_t n);
void field_add(rt_string* variable, int64_t width);
// GET and PUT #n [, record] without a variable: the record buffer.
void field_get(int32_t n, int64_t record, int32_t record_given);
void field_put(int32_t n, int64_t record, int32_t record_given);

// --- Position, size, locks ---------------------------------------------------

// SEEK #n, position; SEEK(n); LOC(n); LOF(n); EOF(n) (-1 at the end).
void file_seek(int32_t n, int64_t position);
int64_t file_seek_position(int32_t n);
int64_t file_loc(int32_t n);
int64_t file_lof(int32_t n);
int32_t file_eof(int32_t n);
// LOCK and UNLOCK #n [, start [TO end]]: the whole file, or records or bytes
// from start to end; error 70 when another program holds a lock there.
enum lock_flags : int32_t { lock_start_given = 1, lock_end_given = 2 };
void file_lock(int32_t n, int64_t start, int64_t end, int32_t flags);
void file_unlock(int32_t n, int64_t start, int64_t end, int32_t flags);

// --- The file system ---------------------------------------------------------

// KILL pattern: deletes the files whose names match the pattern's last part
// ("*" any run of characters, "?" one character) in its directory part;
// error 53 when none is deleted, 55 when one cannot be deleted or is open.
void kill_files(rt_string* file_pattern);
// NAME old AS new; never replaces an existing file. Errors 53, 64, 75, 5, and
// 55 for a file the program has open.
void name_file(rt_string* old_name, rt_string* new_name);
// MKDIR (75 when it exists, else 76), RMDIR (75 when not empty, else 76),
// CHDIR (76).
void make_dir(rt_string* path);
void remove_dir(rt_string* path);
void change_dir(rt_string* path);
// FILES [pattern] (the pattern given when `given` is not 0): the current
// directory, the matching entries and the free bytes, on the destination.
void files_statement(rt_string* file_pattern, int32_t given);
// -1 when the path names a file (a directory), else 0.
int32_t file_exists(rt_string* path);
int32_t dir_exists(rt_string* path);

}  // namespace basic_runtime
