// diagnostics_test.cpp — what basic-translate reports for bad sources, as a
// user reads it: every error of the file, each as file:line:column, the
// source line and a caret; and limits that keep bad input harmless.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/case_names.h"
#include "translator/driver/translate_command.h"
#include "translator/lex/lexer.h"
#include "translator/syntax/parser.h"
#include "translator/syntax/tree_dump.h"

using namespace basic_translator;

namespace {

// Lexes and parses into one diagnostics object, so lexer errors such as a bad character and parser
// errors land in the same report. A source with no errors gives an empty string, which the nesting
// test relies on.
std::string report_for(const std::string& source) {
    const source_file file("prog.bas", source);
    diagnostics errors;
    const auto tokens = lex(file, errors);
    syntax_tree tree;
    parse(tokens, tree, errors);
    return errors.format(file);
}

// One bad-source case: a name for the test instance, the source, and the exact full report
// expected.
struct bad_case {
    const char* name;
    const char* source;
    const char* report;
};

// Each entry reads path:line:column: error: message, then the source line, then column - 1 spaces
// and a caret. For example, "PRINT 1 +" has 9 characters, so the end of its line is column 10.
// Entries follow line and column order: FOR without NEXT at 3:1, which is known only at the file's
// end, still comes before 3:7 and 5:5. A tab counts as one column, and the caret line copies it so
// the caret stays under its character.
const bad_case bad_cases[] = {
    {"several errors in one file", "PRINT 1 +\nx = (2\nFOR i 1 TO 3\nPRINT \"ok\"\nGOTO\n",
     "prog.bas:1:10: error: expected an expression, found the end of the line\n"
     "PRINT 1 +\n"
     "         ^\n"
     "prog.bas:2:7: error: expected ')', found the end of the line\n"
     "x = (2\n"
     "      ^\n"
     "prog.bas:3:1: error: FOR without NEXT\n"
     "FOR i 1 TO 3\n"
     "^\n"
     "prog.bas:3:7: error: expected '=', found '1'\n"
     "FOR i 1 TO 3\n"
     "      ^\n"
     "prog.bas:5:5: error: expected a line number or label, found the end of the line\n"
     "GOTO\n"
     "    ^\n"},
    {"closing statements without their block and blocks without their end",
     "NEXT\nWHILE a\n  IF b THEN\n    c = 1\nWEND\nEND IF\nSUB s\n",
     "prog.bas:1:1: error: NEXT without FOR\n"
     "NEXT\n"
     "^\n"
     "prog.bas:3:3: error: IF without END IF\n"
     "  IF b THEN\n"
     "  ^\n"
     "prog.bas:6:1: error: END IF without IF\n"
     "END IF\n"
     "^\n"
     "prog.bas:7:1: error: SUB without END SUB\n"
     "SUB s\n"
     "^\n"},
    {"unknown and unsupported statements are named",
     "10 PALETTE 1, 2: THEN\n20 WINDOW (0, 0)-(1, 1)\n",
     "prog.bas:1:4: error: PALETTE is not a supported statement\n"
     "10 PALETTE 1, 2: THEN\n"
     "   ^\n"
     "prog.bas:1:18: error: expected a statement, found THEN\n"
     "10 PALETTE 1, 2: THEN\n"
     "                 ^\n"
     "prog.bas:2:4: error: WINDOW is not a supported statement\n"
     "20 WINDOW (0, 0)-(1, 1)\n"
     "   ^\n"},
    {"bad characters and the end of a statement", "x = 1 @ 2\nPRINT a b$ c: CLS 1 2\n",
     "prog.bas:1:7: error: unexpected character '@'\n"
     "x = 1 @ 2\n"
     "      ^\n"
     "prog.bas:1:9: error: expected the end of the statement, found '2'\n"
     "x = 1 @ 2\n"
     "        ^\n"
     "prog.bas:2:21: error: expected the end of the statement, found '2'\n"
     "PRINT a b$ c: CLS 1 2\n"
     "                    ^\n"},
    {"a closing statement in a single-line IF closes no block of the lines above",
     "FOR i = 1 TO 2\nIF i THEN NEXT\nNEXT\nSELECT CASE i\nPRINT i\nCASE 1\nEND SELECT\nDO WHILE "
     "i: LOOP UNTIL i\n",
     "prog.bas:2:11: error: NEXT without FOR\n"
     "IF i THEN NEXT\n"
     "          ^\n"
     "prog.bas:5:1: error: statements between SELECT CASE and the first CASE\n"
     "PRINT i\n"
     "^\n"
     "prog.bas:8:18: error: DO and LOOP cannot both have a condition\n"
     "DO WHILE i: LOOP UNTIL i\n"
     "                 ^\n"},
    {"a tab keeps the caret under its column", "\tx = )\n",
     "prog.bas:1:6: error: expected an expression, found ')'\n"
     "\tx = )\n"
     "\t    ^\n"},
};

class BadSource : public ::testing::TestWithParam<bad_case> {};

// Compares the whole report, so a missing error, an extra one or a different order all fail.
TEST_P(BadSource, ReportsEveryError) {
    EXPECT_EQ(report_for(GetParam().source), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Translator, BadSource, ::testing::ValuesIn(bad_cases),
                         translator_tests::case_name());

// After an error the statements that follow are still in the tree.
TEST(BadSourceRecovery, TheNextStatementsAreParsed) {
    // Two errors here: the missing expression after "x =" and the missing limit after TO. The
    // failed assignment is absent from the tree. The FOR keeps its counter and start, with the
    // limit shown as omitted. y, the PRINT inside the loop, the NEXT and z are all still parsed.
    const source_file file("prog.bas", "x = : y = 2\nFOR i = 1 TO : PRINT i\nNEXT\nz = 3\n");
    diagnostics errors;
    const auto tokens = lex(file, errors);
    syntax_tree tree;
    parse(tokens, tree, errors);
    // On failure the formatted report is printed to show which errors were found.
    EXPECT_EQ(errors.errors().size(), 2u) << errors.format(file);
    EXPECT_EQ(dump_tree(*tree.root),
              "(program {\n"
              "  (let (name Y) (number 2))\n"
              "  (for (name I) (number 1) (omitted) (omitted) {\n"
              "    (print (name I))\n"
              "  } (omitted))\n"
              "  (let (name Z) (number 3))\n"
              "})\n");
}

// Deep nesting of parentheses or blocks is a diagnostic, not a stack overflow.
TEST(NestingLimit, DeepParenthesesAndBlocksAreReported) {
    // 10000 levels each of parentheses, block IFs and FOR loops on one line. Each must produce the
    // nesting error while the report stays under 4000 bytes, which is far less than the source
    // itself.
    const std::string parentheses =
        "x = " + std::string(10000, '(') + "1" + std::string(10000, ')');
    std::string blocks;
    for (int i = 0; i < 10000; ++i) blocks += "IF a THEN\n";
    for (int i = 0; i < 10000; ++i) blocks += "END IF\n";
    std::string loops;
    for (int i = 0; i < 10000; ++i) loops += "FOR i = 1 TO 2: ";
    for (const std::string& source : {parentheses, blocks, loops}) {
        const std::string report = report_for(source);
        EXPECT_NE(report.find(": error: nesting too deep\n"), std::string::npos);
        EXPECT_LT(report.size(), 4000u);
    }
    // Up to the limit nesting is fine.
    const std::string fine = "x = " + std::string(150, '(') + "1" + std::string(150, ')');
    // 150 levels give no report at all, so the nesting limit lies above 150.
    EXPECT_EQ(report_for(fine), "");
}

// A long line of bad statements gives a bounded report: at most the error
// limit, each line shown as a window around its column.
TEST(ErrorLimit, ALongLineOfErrorsGivesABoundedReport) {
    std::string line;
    // 20000 THEN statements on one 100000-character line, each an error. The report must stop with
    // the too-many-errors line, which has no line or column. Its size must stay under
    // diagnostics::limit * 400 bytes, which it can only do if each shown line is cut to a window.
    for (int i = 0; i < 20000; ++i) line += "THEN:";
    const std::string report = report_for(line + "\n");
    EXPECT_NE(report.find("prog.bas: error: too many errors; the rest are not reported\n"),
              std::string::npos);
    EXPECT_LT(report.size(), diagnostics::limit * 400);
}

// The command line: exit status 1 and the report on errors, 0 and the tree
// (for --dump-tree) without.
TEST(TranslateCommand, ChecksAndDumps) {
    // A directory under the system temp path, named after the run's random seed and removed at the
    // end.
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("translate_command_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto good = (dir / "good.bas").string();
    const auto bad = (dir / "bad.bas").string();
    std::ofstream(good) << "PRINT 1\n";
    std::ofstream(bad) << "PRINT (\n";
    // out and err are reused across calls, so the later equality checks also show that --check
    // writes nothing to out and the good runs write nothing to err.
    std::ostringstream out, err;
    EXPECT_EQ(run_translate_command({"--check", good}, out, err), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(run_translate_command({"--dump-tree", good}, out, err), 0);
    EXPECT_EQ(out.str(), "(program {\n  (print (number 1))\n})\n");
    // A source with errors gives status 1 and the report on err, headed by the path as given.
    EXPECT_EQ(run_translate_command({"--check", bad}, out, err), 1);
    EXPECT_EQ(err.str(), bad +
                             ":1:8: error: expected an expression, found the end of the line\n"
                             "PRINT (\n"
                             "       ^\n");
    std::ostringstream usage_err;
    // An unknown option gives status 2 and a usage text; an unreadable file also gives 2, which
    // keeps both apart from status 1 for source errors.
    EXPECT_EQ(run_translate_command({"--emit"}, out, usage_err), 2);
    EXPECT_NE(usage_err.str().find("usage:"), std::string::npos);
    EXPECT_EQ(run_translate_command({"--check", (dir / "missing.bas").string()}, out, err), 2);
    // EXPECT failures do not end the test, so the directory is removed even when a check above
    // fails.
    std::filesystem::remove_all(dir);
}

// The animation's BASIC source is read without a single error.
TEST(TranslateCommand, TheAnimationSourceHasNoErrors) {
    std::ostringstream out, err;
    // PROGRAM_SOURCE_DIR must be defined by the build; on failure the report in err is printed.
    EXPECT_EQ(run_translate_command({"--check", PROGRAM_SOURCE_DIR "/animation.bas"}, out, err), 0)
        << err.str();
    EXPECT_EQ(err.str(), "");
}

}  // namespace
