// source_file.cpp — line starts of a source file, found once.
#include "translator/source/source_file.h"

#include <utility>

namespace basic_translator {

source_file::source_file(std::string name, std::string text)
    : name_(std::move(name)), text_(std::move(text)) {
    line_starts_.push_back(0);
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n') line_starts_.push_back(i + 1);
    }
}

std::string_view source_file::line_text(uint32_t line) const {
    if (line == 0 || line > line_starts_.size()) return {};
    const size_t start = line_starts_[line - 1];
    // The next line's start minus one is this line's '\n', and the last line runs to the text's
    // end. A trailing '\r' is then dropped for CRLF text.
    size_t end = line < line_starts_.size() ? line_starts_[line] - 1 : text_.size();
    if (end > start && text_[end - 1] == '\r') --end;
    return std::string_view(text_).substr(start, end - start);
}

}  // namespace basic_translator
