// source_file.h — one BASIC source file: its name, its text and where each
// physical line starts, so a position can show the line it points into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace basic_translator {

class source_file {
  public:
    source_file(std::string name, std::string text);

    const std::string& name() const { return name_; }
    std::string_view text() const { return text_; }
    uint32_t line_count() const { return static_cast<uint32_t>(line_starts_.size()); }
    // The physical line (from 1) without its line break; empty past the end.
    std::string_view line_text(uint32_t line) const;

  private:
    std::string name_;
    std::string text_;
    std::vector<size_t> line_starts_;
};

}  // namespace basic_translator
