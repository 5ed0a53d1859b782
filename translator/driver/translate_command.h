// translate_command.h — the basic-translate command line, apart from main()
// so tests can run it on strings.
//   basic-translate --check prog.bas      diagnostics only
//   basic-translate --dump-tree prog.bas  the syntax tree as text on out
// Exit status: 0 without errors, 1 when the source has errors, 2 on a usage
// error or an unreadable file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace basic_translator {

int run_translate_command(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err);

}  // namespace basic_translator
