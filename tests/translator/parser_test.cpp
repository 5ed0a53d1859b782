// parser_test.cpp — syntax trees of small programs, one per construct,
// against dumps written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"
#include "translator/lex/lexer.h"
#include "translator/syntax/parser.h"
#include "translator/syntax/tree_dump.h"

using namespace basic_translator;

namespace {

// One parser case: its name, the source, and the dump of its statements, which the test wraps in
// the program node.
struct tree_case {
    const char* name;
    const char* source;
    const char* dump;  // the program's statements, without "(program {" and "})"
};

const tree_case tree_cases[] = {
    {"precedence", "x = -2 ^ 2 * 3 + 4 MOD 3 \\ 2 = 1 AND NOT a OR b XOR c EQV d IMP e",
     R"((let (name X) (binary IMP (binary EQV (binary XOR (binary OR (binary AND (binary = (binary + (binary * (unary - (binary ^ (number 2) (number 2))) (number 3)) (binary MOD (number 4) (binary \ (number 3) (number 2)))) (number 1)) (unary NOT (name A))) (name B)) (name C)) (name D)) (name E))))"},
    {"left association, and a minus in an exponent takes the power after it",
     "y = 8 - 2 - 1: z = 2 ^ 3 ^ 2: w = 2 ^ -1 ^ 2",
     R"((let (name Y) (binary - (binary - (number 8) (number 2)) (number 1)))
  (let (name Z) (binary ^ (binary ^ (number 2) (number 3)) (number 2)))
  (let (name W) (binary ^ (number 2) (unary - (binary ^ (number 1) (number 2))))))"},
    {"NOT takes a comparison", "t = NOT a = b AND c",
     R"((let (name T) (binary AND (unary NOT (binary = (name A) (name B))) (name C))))"},
    {"calls, elements, built-ins and fields",
     "v = a(1, i + 1).f.g + LEFT$(s$, 2) + TIMER + RND + RND(1) + INPUT$(3, #f) + FN sq(2)",
     R"((let (name V) (binary + (binary + (binary + (binary + (binary + (binary + (member G (member F (call A (number 1) (binary + (name I) (number 1))))) (builtin LEFT$ (name S$) (number 2))) (builtin TIMER)) (builtin RND)) (builtin RND (number 1))) (builtin INPUT$ (number 3) (file_number (name F)))) (call FNSQ (number 2)))))"},
    {"line numbers, labels and jumps", "10 GOTO 20\n20 GOSUB there: RETURN\nthere: RETURN 10",
     R"((line_number 10)
  (goto (target 20))
  (line_number 20)
  (gosub (target THERE))
  (return)
  (label THERE)
  (return (target 10)))"},
    {"assignments and calls", "LET a% = 1: b(2) = 3: r.f = 4: mysub 1, (x): CALL other(y, 2): show",
     R"((let LET (name A%) (number 1))
  (let (call B (number 2)) (number 3))
  (let (name R.F) (number 4))
  (call_statement MYSUB (number 1) (paren (name X)))
  (call_statement OTHER (name Y) (number 2))
  (call_statement SHOW))"},
    {"single-line IF with line numbers and statements",
     "IF a THEN 100 ELSE PRINT 1: GOTO 200\nIF b GOTO 300\nIF c THEN IF d THEN e = 1 ELSE e = 2",
     R"((if line (name A) {
    (goto (target 100))
  } (else {
    (print (number 1))
    (goto (target 200))
  }))
  (if line (name B) {
    (goto (target 300))
  })
  (if line (name C) {
    (if line (name D) {
      (let (name E) (number 1))
    } (else {
      (let (name E) (number 2))
    }))
  }))"},
    {"block IF", "IF a THEN\n  x = 1\nELSEIF b THEN\n  x = 2\nELSE\n  x = 3\nEND IF",
     R"((if block (name A) {
    (let (name X) (number 1))
  } (elseif (name B) {
    (let (name X) (number 2))
  }) (else {
    (let (name X) (number 3))
  })))"},
    {"FOR with one NEXT for two counters",
     "FOR i = 1 TO 3\nFOR j = 10 TO 1 STEP -2: PRINT i; j\nNEXT j, i\nFOR k = 1 TO 2: NEXT",
     R"((for (name I) (number 1) (number 3) (omitted) {
    (for (name J) (number 10) (number 1) (unary - (number 2)) {
      (print (name I) (print_sep ;) (name J))
    } (name J))
  } (name I))
  (for (name K) (number 1) (number 2) (omitted) {} (omitted)))"},
    {"WHILE and DO in every form",
     "WHILE a < 3: a = a + 1: WEND\nDO UNTIL a = 0: a = a - 1: LOOP\nDO: a = a + 1: LOOP WHILE a < "
     "5\nDO\nEXIT DO\nLOOP",
     R"((while (binary < (name A) (number 3)) {
    (let (name A) (binary + (name A) (number 1)))
  })
  (do (condition UNTIL (binary = (name A) (number 0))) {
    (let (name A) (binary - (name A) (number 1)))
  } (omitted))
  (do (omitted) {
    (let (name A) (binary + (name A) (number 1)))
  } (condition WHILE (binary < (name A) (number 5))))
  (do (omitted) {
    (exit DO)
  } (omitted)))"},
    {"SELECT CASE with lists, TO and IS",
     "SELECT CASE k\nCASE 1, 3 TO 5\n  PRINT \"a\"\nCASE IS >= 10, < 0\nCASE ELSE\n  PRINT "
     "\"c\"\nEND SELECT",
     R"((select (name K) (case (number 1) (case_range (number 3) (number 5)) {
    (print (string "a"))
  }) (case (case_is >= (number 10)) (case_is < (number 0)) {}) (case ELSE {
    (print (string "c"))
  })))"},
    {"END, STOP and SYSTEM", "END: STOP: SYSTEM", R"((end)
  (stop)
  (system))"},
    {"DIM, REDIM, ERASE and OPTION BASE",
     "OPTION BASE 1\nDIM SHARED a(-5 TO 5, 3) AS INTEGER, s AS STRING * 8, t$\nREDIM PRESERVE "
     "b(n)\nERASE a, b",
     R"((option_base 1)
  (dim SHARED (dim_item A (bounds (range (unary - (number 5)) (number 5)) (range (omitted) (number 3))) (as_type INTEGER)) (dim_item S (as_type STRING (number 8))) (dim_item T$))
  (redim PRESERVE (dim_item B (bounds (range (omitted) (name N)))))
  (erase (name A) (name B)))"},
    {"CONST, DEF type ranges and metacommands",
     "' $DYNAMIC\nCONST pi = 3.14, n% = 10\nDEFINT A-C, X\nDEFSTR S",
     R"((metacommand $DYNAMIC)
  (const_decl (const_item PI (number 3.14)) (const_item N% (number 10)))
  (def_type DEFINT (letter_range A-C) (letter_range X))
  (def_type DEFSTR (letter_range S)))"},
    {"TYPE with nested records and arrays",
     "TYPE pt\n  x AS SINGLE\n  tag AS STRING * 4\nEND TYPE\nTYPE shape\n  p AS pt\n  v(1 TO 3) AS "
     "LONG\nEND TYPE",
     R"((type_decl PT (field X (as_type SINGLE)) (field TAG (as_type STRING (number 4))))
  (type_decl SHAPE (field P (as_type PT)) (field V (bounds (range (number 1) (number 3))) (as_type LONG))))"},
    {"DECLARE, SUB and FUNCTION",
     "DECLARE FUNCTION f% (n AS INTEGER)\nSUB s (a() AS DOUBLE, b$) STATIC\n  SHARED c\n  STATIC "
     "d\n  EXIT SUB\nEND SUB\nFUNCTION f% (n AS INTEGER)\n  f% = n * 2\nEND FUNCTION",
     R"((declare FUNCTION (name F%) (params (param N (as_type INTEGER))))
  (sub S (params (param A (option ()) (as_type DOUBLE)) (param B$)) {
    (shared_decl (dim_item C))
    (static_decl (dim_item D))
    (exit SUB)
  } (option STATIC))
  (function F% (params (param N (as_type INTEGER))) {
    (let (name F%) (binary * (name N) (number 2)))
  }))"},
    {"DEF FN on one line and on several",
     "DEF FNsq (x) = x * x\nDEF FN half (y)\n  FN half = y / 2\nEND DEF",
     R"((def_fn FNSQ (params (param X)) (binary * (name X) (name X)))
  (def_fn FNHALF (params (param Y)) {
    (let (call FNHALF) (binary / (name Y) (number 2)))
  }))"},
    {"DATA, READ and RESTORE", "DATA 1, \"two, three\" , four\nREAD a, b$(1)\nRESTORE: RESTORE 10",
     R"((data "1, \"two, three\" , four")
  (read (name A) (call B$ (number 1)))
  (restore)
  (restore (target 10)))"},
    {"error handling",
     "ON ERROR GOTO handler: ERROR 5: ON ERROR GOTO 0\nhandler: RESUME: RESUME NEXT: RESUME 10: "
     "RESUME there",
     R"((on_error (target HANDLER))
  (error_statement (number 5))
  (on_error (target 0))
  (label HANDLER)
  (resume)
  (resume NEXT)
  (resume (target 10))
  (resume (target THERE)))"},
    {"computed jumps and events",
     "ON n GOTO 10, 20: ON n + 1 GOSUB a, b\nON TIMER(2) GOSUB tick: TIMER ON: TIMER STOP\nON "
     "KEY(1) GOSUB k: KEY(1) ON: KEY(1) OFF",
     R"((on_goto GOTO (name N) (target 10) (target 20))
  (on_goto GOSUB (binary + (name N) (number 1)) (target A) (target B))
  (on_event TIMER (number 2) (target TICK))
  (event_control TIMER (omitted) (option ON))
  (event_control TIMER (omitted) (option STOP))
  (on_event KEY (number 1) (target K))
  (event_control KEY (number 1) (option ON))
  (event_control KEY (number 1) (option OFF)))"},
    {"PRINT forms",
     "PRINT: PRINT a; b, c; TAB(5); SPC(2); USING \"##.#\"; d;\nPRINT #2, e$ f$\nLPRINT \"x\",",
     R"((print)
  (print (name A) (print_sep ;) (name B) (print_sep ,) (name C) (print_sep ;) (builtin TAB (number 5)) (print_sep ;) (builtin SPC (number 2)) (print_sep ;) (print_using (string "##.#")) (name D) (print_sep ;))
  (print (file_number (number 2)) (name E$) (name F$))
  (print LPRINT (string "x") (print_sep ,)))"},
    {"INPUT and LINE INPUT forms",
     "INPUT a\nINPUT ; \"Name\"; n$, m\nINPUT \"Age\", g\nINPUT #1, p, q\nLINE INPUT \"> \"; "
     "l$\nLINE INPUT #3, r$",
     R"((input (name A))
  (input (print_sep ;) (string "Name") (print_sep ;) (name N$) (name M))
  (input (string "Age") (print_sep ,) (name G))
  (input (file_number (number 1)) (name P) (name Q))
  (line_input (string "> ") (print_sep ;) (name L$))
  (line_input (file_number (number 3)) (name R$)))"},
    {"screen statements with left-out arguments",
     "CLS: LOCATE , 5, 1: COLOR 14: SCREEN 13: WIDTH 40, 25: SLEEP: RANDOMIZE TIMER",
     R"((builtin_statement CLS)
  (builtin_statement LOCATE (omitted) (number 5) (number 1))
  (builtin_statement COLOR (number 14))
  (builtin_statement SCREEN (number 13))
  (builtin_statement WIDTH (number 40) (number 25))
  (builtin_statement SLEEP)
  (builtin_statement RANDOMIZE (builtin TIMER)))"},
    {"graphics statements",
     "PSET (1, 2), 3: PRESET STEP(4, 5)\nLINE -(10, 10): LINE (0, 0)-STEP(5, 5), , B: LINE (1, "
     "1)-(2, 2), 7, , &HF0F0\nCIRCLE (160, 100), 50: CIRCLE STEP(0, 0), 9, 2, , 3.14, .5",
     R"((pset PSET (point (number 1) (number 2)) (number 3))
  (pset PRESET (point STEP (number 4) (number 5)) (omitted))
  (line_graphics (omitted) (point (number 10) (number 10)) (omitted) (omitted) (omitted))
  (line_graphics (point (number 0) (number 0)) (point STEP (number 5) (number 5)) (omitted) (option B) (omitted))
  (line_graphics (point (number 1) (number 1)) (point (number 2) (number 2)) (number 7) (omitted) (number &HF0F0))
  (circle (point (number 160) (number 100)) (number 50) (omitted) (omitted) (omitted) (omitted))
  (circle (point STEP (number 0) (number 0)) (number 9) (number 2) (omitted) (number 3.14) (number .5)))"},
    {"VIEW and VIEW PRINT",
     "VIEW (100, 100)-(500, 450), , 1: VIEW SCREEN (0, 0)-(9, 9), 2\nVIEW: VIEW PRINT 2 TO 20: "
     "VIEW PRINT",
     R"((view (point (number 100) (number 100)) (point (number 500) (number 450)) (omitted) (number 1))
  (view SCREEN (point (number 0) (number 0)) (point (number 9) (number 9)) (number 2) (omitted))
  (view (omitted) (omitted) (omitted) (omitted))
  (view_print (number 2) (number 20))
  (view_print (omitted) (omitted)))"},
    {"OPEN in both forms and CLOSE",
     "OPEN \"data.txt\" FOR APPEND AS #1\nOPEN f$ FOR RANDOM ACCESS READ WRITE SHARED AS n LEN = "
     "64\nOPEN \"I\", 2, \"in.txt\"\nCLOSE #1, 2: CLOSE",
     R"((open (string "data.txt") (option APPEND) (omitted) (omitted) (number 1) (omitted))
  (open (name F$) (option RANDOM) (option READ WRITE) (option SHARED) (name N) (number 64))
  (open short (string "I") (number 2) (string "in.txt") (omitted))
  (close (file_number (number 1)) (number 2))
  (close))"},
};

// Parameterised over tree_cases; each instance reads its case through GetParam.
class ParserTrees : public ::testing::TestWithParam<tree_case> {};

TEST_P(ParserTrees, GivesTheTree) {
    const source_file file("t.bas", GetParam().source);
    diagnostics errors;
    const auto tokens = lex(file, errors);
    syntax_tree tree;
    // parse fills tree.root and reports into the same diagnostics as the lexer, so the no-error
    // check below covers both stages.
    parse(tokens, tree, errors);
    EXPECT_FALSE(errors.has_errors()) << errors.format(file);
    // The program node opens with "(program {", indents each statement by two spaces on its own
    // line, and closes with "})" and a newline. This is why the later statements of multi-line
    // expected dumps start with two spaces.
    EXPECT_EQ(dump_tree(*tree.root), std::string("(program {\n  ") + GetParam().dump + "\n})\n");
}

// Runs GivesTheTree once per entry of tree_cases.
INSTANTIATE_TEST_SUITE_P(Translator, ParserTrees, ::testing::ValuesIn(tree_cases),
                         translator_tests::case_name());

}  // namespace
