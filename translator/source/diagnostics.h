// diagnostics.h — the errors found in a source file, collected (not just the
// first) and written as compilers write them:
//   prog.bas:12:7: error: message
//   <the source line>
//         ^
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "translator/source/position.h"
#include "translator/source/source_file.h"

namespace basic_translator {

struct diagnostic {
    position where;
    std::string message;
};

class diagnostics {
  public:
    // More errors than this end in one closing note, so a file of garbage
    // gives a bounded report.
    static constexpr size_t limit = 200;

    void error(position where, std::string message);
    bool has_errors() const { return !errors_.empty(); }
    const std::vector<diagnostic>& errors() const { return errors_; }
    // Every error in source order, each with its line and a caret under its column.
    std::string format(const source_file& file) const;

  private:
    std::vector<diagnostic> errors_;
    bool truncated_ = false;
};

}  // namespace basic_translator
