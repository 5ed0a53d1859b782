// tree_dump.h — the syntax tree as stable text, for tests and --dump-tree.
// A node is "(kind text kids...)"; a text that holds characters of the
// program (strings, DATA) is quoted; a block is "{", its statements one per
// line indented by two more spaces, then "}".
#pragma once

#include <string>

#include "translator/syntax/node.h"

namespace basic_translator {

std::string dump_tree(const node& root);

}  // namespace basic_translator
