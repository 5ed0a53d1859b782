// parser.h — the syntax tree of a whole source file. Every syntax error is
// reported; after one the parser goes on at the next statement, so the tree
// still holds every statement it could read.
#pragma once

#include <vector>

#include "translator/lex/token.h"
#include "translator/source/diagnostics.h"
#include "translator/syntax/node.h"

namespace basic_translator {

// Blocks and parentheses nest at most this deep; deeper is an error
// ("nesting too deep") that ends the parse, so the parser's recursion stays
// well inside any stack.
constexpr int max_nesting = 200;

// Parses tokens (as lex gives them) into tree; tree.root is the program.
void parse(const std::vector<token>& tokens, syntax_tree& tree, diagnostics& errors);

}  // namespace basic_translator
