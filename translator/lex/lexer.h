// lexer.h — splits a source file into tokens. Comments disappear (their
// metacommands stay), "_" at a line's end joins it to the next, and every
// malformed lexeme is reported and skipped, so lexing always reaches the end.
#pragma once

#include <vector>

#include "translator/lex/token.h"
#include "translator/source/diagnostics.h"
#include "translator/source/source_file.h"

namespace basic_translator {

// The tokens of the file, ending with one end_of_line (unless the file is
// empty) and one end_of_file. The tokens' text points into file.
std::vector<token> lex(const source_file& file, diagnostics& errors);

}  // namespace basic_translator
