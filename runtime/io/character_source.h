// character_source.h — a stream of bytes to scan sequential input from.
#pragma once

namespace basic_runtime {

constexpr int end_of_input = -1;  // the end of the file (or a Ctrl+Z, left unread)
constexpr int read_failed = -2;   // reading raised an error: the caller stops

class character_source {
  public:
    virtual ~character_source() = default;
    // The next byte 0-255, end_of_input or read_failed.
    virtual int next() = 0;
    // Un-reads the byte next() returned last (one level).
    virtual void put_back() = 0;
    // After a CR or LF: takes the next byte only if it completes a CR LF or
    // LF CR pair. Answers false when reading it raised an error.
    virtual bool finish_line_break(int first) {
        const int c = next();
        if (c == read_failed) return false;
        const int partner = first == '\r' ? '\n' : '\r';
        if (c != partner && c != end_of_input) put_back();
        return true;
    }
};

}  // namespace basic_runtime
