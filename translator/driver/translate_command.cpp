// translate_command.cpp — reads the file, runs the layers in order (source,
// tokens, syntax tree) and writes what the command asks for. Checking and
// emitting C++ come after the tree; until they exist, a translation stops
// after the parse.
#include "translator/driver/translate_command.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "translator/lex/lexer.h"
#include "translator/source/diagnostics.h"
#include "translator/source/source_file.h"
#include "translator/syntax/parser.h"
#include "translator/syntax/tree_dump.h"

namespace basic_translator {
namespace {

constexpr const char* usage =
    "usage: basic-translate --check <file.bas>\n"
    "       basic-translate --dump-tree <file.bas>\n";

}  // namespace

int run_translate_command(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
    if (args.size() != 2 || (args[0] != "--check" && args[0] != "--dump-tree")) {
        err << usage;
        return 2;
    }
    const std::string& path = args[1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "basic-translate: cannot read " << path << '\n';
        return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const source_file file(path, std::move(text));
    diagnostics errors;
    const std::vector<token> tokens = lex(file, errors);
    syntax_tree tree;
    parse(tokens, tree, errors);
    // The checker and the C++ emitter take the tree from here.
    if (errors.has_errors()) {
        err << errors.format(file);
        return 1;
    }
    if (args[0] == "--dump-tree") out << dump_tree(*tree.root);
    return 0;
}

}  // namespace basic_translator
