// lexer_test.cpp — token streams of tricky lexemes, written as a compact
// text: kind(text) per token, punctuation as itself.
#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"
#include "translator/lex/lexer.h"

using namespace basic_translator;

namespace {

// Writes each token as kind(text), separated by single spaces; eol and eof are written bare and
// punctuation as its own text. Keywords go through keyword_spelling, so "Print" and "chr$" come
// out as PRINT and CHR$ whatever their case in the source.
std::string render(const std::vector<token>& tokens) {
    std::string out;
    for (const token& t : tokens) {
        if (!out.empty()) out += ' ';
        const std::string text(t.text);
        switch (t.kind) {
            case token_kind::end_of_file: out += "eof"; break;
            case token_kind::end_of_line: out += "eol"; break;
            case token_kind::line_number: out += "line(" + text + ")"; break;
            case token_kind::label: out += "label(" + text + ")"; break;
            case token_kind::identifier: out += "id(" + text + ")"; break;
            case token_kind::keyword:
                out += "kw(" + std::string(keyword_spelling(t.word)) + ")";
                break;
            case token_kind::number: out += "num(" + text + ")"; break;
            case token_kind::string: out += "str(" + text + ")"; break;
            case token_kind::data_text: out += "data(" + text + ")"; break;
            case token_kind::metacommand: out += "meta(" + text + ")"; break;
            case token_kind::operator_: out += "op(" + text + ")"; break;
            // Punctuation such as ( , ; : # and . gets no wrapper.
            default: out += text; break;
        }
    }
    return out;
}

// One lexing case: name, source text and the expected rendered token stream.
struct lex_case {
    const char* name;
    const char* source;
    const char* tokens;
};

// Every stream ends with eol eof even without a final line break, and an empty file gives only
// eof. Comments vanish, but REM or ' followed by $ gives a metacommand. "_" at a line end joins
// lines with no eol. =< and => come out as <= and >=, and >< as <>. ? lexes as PRINT. Number text
// keeps its suffix and base prefix. Word operators are keywords while symbols are op. DATA keeps
// everything up to an unquoted colon as one token. An unterminated string ends at the line end.
const lex_case lex_cases[] = {
    {"line number and print items", "10 PRINT \"Hi\"; x%, -2^2",
     "line(10) kw(PRINT) str(Hi) ; id(x%) , op(-) num(2) op(^) num(2) eol eof"},
    {"label at the line start", "start: CLS\nCLS: x = 1",
     "label(start) kw(CLS) eol kw(CLS) : id(x) op(=) num(1) eol eof"},
    {"line number then label", "20 again: GOTO again",
     "line(20) label(again) kw(GOTO) id(again) eol eof"},
    {"comments vanish, metacommands stay", "PRINT 1 ' note\nREM $DYNAMIC\n' $STATIC\nREM plain",
     "kw(PRINT) num(1) eol meta($DYNAMIC) eol meta($STATIC) eol eof"},
    {"continuation joins lines", "PRINT 1, _\n  2\nPRINT 3",
     "kw(PRINT) num(1) , num(2) eol kw(PRINT) num(3) eol eof"},
    {"numbers in every form",
     "x = 1.5E+3 + 2D-2 + .5 + &HFF + &O17 + &777 + 1# + 2% + 3& + 4! + &HFFFF&",
     "id(x) op(=) num(1.5E+3) op(+) num(2D-2) op(+) num(.5) op(+) num(&HFF) op(+) num(&O17) op(+) "
     "num(&777) op(+) num(1#) op(+) num(2%) op(+) num(3&) op(+) num(4!) op(+) num(&HFFFF&) eol "
     "eof"},
    {"keywords in any case, with $", "a$ = chr$(65) + Left$(b$, 1): Print#1, a$",
     "id(a$) op(=) kw(CHR$) ( num(65) ) op(+) kw(LEFT$) ( id(b$) , num(1) ) : kw(PRINT) # num(1) , "
     "id(a$) eol eof"},
    {"comparison operators either way round", "? a<>b, a<=b, a>=b, a=<b, a=>b, a><b",
     "kw(PRINT) id(a) op(<>) id(b) , id(a) op(<=) id(b) , id(a) op(>=) id(b) , id(a) op(<=) id(b) "
     ", "
     "id(a) op(>=) id(b) , id(a) op(<>) id(b) eol eof"},
    {"an unterminated string ends at the line end", "PRINT \"abc\nPRINT \"\"",
     "kw(PRINT) str(abc) eol kw(PRINT) str() eol eof"},
    {"DATA is raw text up to a colon outside quotes", "DATA 1, \"a:b\", c d : READ x",
     "kw(DATA) data(1, \"a:b\", c d) : kw(READ) id(x) eol eof"},
    {"word operators", "x = a MOD b AND NOT c OR d XOR e EQV f IMP g \\ h",
     "id(x) op(=) id(a) kw(MOD) id(b) kw(AND) kw(NOT) id(c) kw(OR) id(d) kw(XOR) id(e) kw(EQV) "
     "id(f) kw(IMP) id(g) op(\\) id(h) eol eof"},
    {"type suffixes on names", "a$ b# c! d& e% f",
     "id(a$) id(b#) id(c!) id(d&) id(e%) id(f) eol eof"},
    {"dotted names and fields after an element", "a.b(1).c = FNsq(2)",
     "id(a.b) ( num(1) ) . id(c) op(=) id(FNsq) ( num(2) ) eol eof"},
    {"CRLF line ends", "CLS\r\nBEEP\r\n", "kw(CLS) eol kw(BEEP) eol eof"},
    {"an empty file", "", "eof"},
};

class LexerTokens : public ::testing::TestWithParam<lex_case> {};

// Every case must lex without errors, the unterminated string included.
TEST_P(LexerTokens, GivesTheTokenStream) {
    const source_file file("t.bas", GetParam().source);
    diagnostics errors;
    const auto tokens = lex(file, errors);
    EXPECT_FALSE(errors.has_errors()) << errors.format(file);
    EXPECT_EQ(render(tokens), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(Translator, LexerTokens, ::testing::ValuesIn(lex_cases),
                         translator_tests::case_name());

// The tokens are line(10), PRINT, a, ',', b, eol, CLS, eol, eof; the continuation adds none. Lines
// and columns are 1-based and a tab is one column, so CLS after a tab is column 2 and b after
// three spaces is column 4.
TEST(LexerPositions, TokensKnowTheirLineAndColumn) {
    const source_file file("t.bas", "10 PRINT a, _\n   b\n\tCLS");
    diagnostics errors;
    const auto tokens = lex(file, errors);
    // Guards the indexing below.
    ASSERT_GE(tokens.size(), 8u);
    EXPECT_EQ(tokens[1].where.line, 1u);  // PRINT
    EXPECT_EQ(tokens[1].where.column, 4u);
    EXPECT_EQ(tokens[4].where.line, 2u);  // b, after the continuation
    EXPECT_EQ(tokens[4].where.column, 4u);
    EXPECT_EQ(tokens[6].where.line, 3u);  // CLS after a tab
    EXPECT_EQ(tokens[6].where.column, 2u);
}

}  // namespace
