// diagnostics.cpp — collecting and formatting errors.
#include "translator/source/diagnostics.h"

#include <algorithm>
#include <utility>

namespace basic_translator {
namespace {

// Lines longer than this are shown as a window around the column, so a long
// line with many errors gives a report of bounded size.
constexpr size_t shown_width = 120;

}  // namespace

void diagnostics::error(position where, std::string message) {
    if (errors_.size() >= limit) {
        truncated_ = true;
        return;
    }
    errors_.push_back({where, std::move(message)});
}

std::string diagnostics::format(const source_file& file) const {
    std::vector<diagnostic> sorted = errors_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const diagnostic& a, const diagnostic& b) {
        return a.where.line != b.where.line ? a.where.line < b.where.line
                                            : a.where.column < b.where.column;
    });
    std::string out;
    for (const diagnostic& d : sorted) {
        out += file.name() + ':' + std::to_string(d.where.line) + ':' +
               std::to_string(d.where.column) + ": error: " + d.message + '\n';
        std::string_view line = file.line_text(d.where.line);
        size_t column = d.where.column > 0 ? d.where.column - 1 : 0;
        if (column > line.size()) column = line.size();
        if (line.size() > shown_width) {
            const size_t first = column > shown_width / 2 ? column - shown_width / 2 : 0;
            line = line.substr(first, shown_width);
            column -= first;
        }
        out += std::string(line) + '\n';
        // Tabs stay tabs under the line, so the caret lines up however they show.
        for (size_t i = 0; i < column; ++i) out += i < line.size() && line[i] == '\t' ? '\t' : ' ';
        out += "^\n";
    }
    if (truncated_) {
        out += file.name() + ": error: too many errors; the rest are not reported\n";
    }
    return out;
}

}  // namespace basic_translator
