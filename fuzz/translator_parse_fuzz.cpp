// translator_parse_fuzz.cpp — arbitrary bytes as a BASIC source file through
// the translator's lexer and parser. Every input ends with diagnostics or a
// tree: no crash, no hang, no runaway recursion (deep nesting ends in
// "nesting too deep").
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "translator/lex/lexer.h"
#include "translator/source/diagnostics.h"
#include "translator/source/source_file.h"
#include "translator/syntax/parser.h"
#include "translator/syntax/tree_dump.h"

using namespace basic_translator;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const source_file file("fuzz.bas", std::string(reinterpret_cast<const char*>(data), size));
    diagnostics errors;
    const auto tokens = lex(file, errors);
    FUZZ_CHECK(!tokens.empty() && tokens.back().kind == token_kind::end_of_file);
    syntax_tree tree;
    parse(tokens, tree, errors);
    FUZZ_CHECK(tree.root != nullptr && tree.root->kind == node_kind::program);
    if (errors.has_errors()) {
        FUZZ_CHECK(errors.errors().size() <= diagnostics::limit);
        for (const diagnostic& d : errors.errors()) {
            // Every error points into the file: a line of it (or just past
            // its last line break) and a column from 1.
            FUZZ_CHECK(d.where.line >= 1 && d.where.line <= file.line_count());
            FUZZ_CHECK(d.where.column >= 1);
            FUZZ_CHECK(!d.message.empty());
        }
        const std::string report = errors.format(file);
        FUZZ_CHECK(report.find(": error: ") != std::string::npos);
    } else {
        FUZZ_CHECK(tree.root->kids.size() == 1);
        const std::string dump = dump_tree(*tree.root);
        FUZZ_CHECK(dump.starts_with("(program {"));
    }
    return 0;
}
