// translator_parse.cpp — speed of the translator's front: a generated
// program of 10,000 lines (a mix of the statement forms) lexed and parsed,
// best of several runs. Prints "translator_parse_ms: <milliseconds> ms" and
// the lines per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "translator/lex/lexer.h"
#include "translator/source/diagnostics.h"
#include "translator/source/source_file.h"
#include "translator/syntax/parser.h"

using namespace basic_translator;

namespace {

constexpr int program_lines = 10000;

// Ten-line groups of typical statements, repeated with fresh names.
std::string generated_program() {
    std::string text;
    // Each pass appends one ten-line group, so the loop runs 1,000 times and yields exactly 10,000
    // lines; changing the group's size means changing this step too.
    for (int i = 0; i * 10 < program_lines; ++i) {
        // The group index goes into the SUB name, the divisor and the file name, so no two
        // procedures share a name.
        const std::string n = std::to_string(i);
        text += "SUB proc" + n + " (a AS INTEGER, b$, c() AS DOUBLE) STATIC\n";
        text += "  FOR i% = 1 TO 100 STEP 2: total# = total# + c(i%) * 1.5E3 / (a + " + n +
                "): NEXT i%\n";
        text +=
            "  IF a MOD 3 = 0 AND LEN(b$) > 2 THEN PRINT USING \"##.##\"; total# ELSE b$ = "
            "LEFT$(b$, 2) + CHR$(65)\n";
        text +=
            "  SELECT CASE a: CASE 1, 2 TO 5, IS > 10: PRINT \"x\"; TAB(10); a, -a ^ 2: CASE ELSE: "
            "a = a \\ 2: END SELECT\n";
        text += "  DO WHILE a < 10: a = a + 1: LOCATE a, 1: COLOR 14, 1: LOOP\n";
        text += "  LINE (0, 0)-STEP(a, 10), 4, BF: CIRCLE (160, 100), a, 2, , , 1.2\n";
        text += "  OPEN \"file" + n + ".txt\" FOR OUTPUT AS #1: PRINT #1, a; b$: CLOSE #1\n";
        text += "  WHILE INKEY$ = \"\": x! = RND * 10 + TIMER: WEND\n";
        text += "  DATA 1, 2, \"three, four\", five: READ q, r\n";
        text += "END SUB\n";
    }
    return text;
}

}  // namespace

int main() {
    // The program is built once, outside the timed loop, so generating the text is never measured.
    const source_file file("bench.bas", generated_program());
    double best_ms = 1e9;
    size_t node_count = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // Diagnostics and tree are fresh each run; lexing and parsing both fall inside the timed
        // interval.
        diagnostics errors;
        const auto tokens = lex(file, errors);
        syntax_tree tree;
        parse(tokens, tree, errors);
        const auto stop = std::chrono::steady_clock::now();
        // Any diagnostic stops the benchmark with status 1, so only clean parses are reported.
        if (errors.has_errors()) {
            std::fprintf(stderr, "%s", errors.format(file).c_str());
            return 1;
        }
        // The children of the root's first child are counted, and printed as the procedure count.
        node_count = tree.root->kids.front()->kids.size();
        best_ms =
            std::min(best_ms, std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::printf("translator_parse_lines: %u\n", file.line_count());
    std::printf("translator_parse_procedures: %zu\n", node_count);
    std::printf("translator_parse_ms: %.2f ms\n", best_ms);
    // Lines over the best time in seconds: for example, 10,000 lines in 20 ms gives 500,000
    // lines/s.
    std::printf("translator_parse_rate: %.0f lines/s\n", file.line_count() / (best_ms / 1000.0));
    return 0;
}
