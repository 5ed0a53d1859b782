// parser_core.h — the recursive-descent parser's state and its parts, shared
// by the parse_*.cpp files of this folder. Only parser.cpp's parse() uses it
// from outside.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translator/lex/token.h"
#include "translator/source/diagnostics.h"
#include "translator/syntax/node.h"

namespace basic_translator {

// Thrown at a syntax error after it is reported; the statement loop catches
// it and goes on after the statement.
struct syntax_error {};
// Thrown when nesting passes max_nesting or the error report is full; ends
// the parse.
struct parse_abandoned {};

// The blocks open around the statement being parsed, innermost last; a
// closing statement (NEXT, WEND, END IF ...) ends the innermost block when
// one of the open blocks is its own.
enum class open_block : uint8_t { for_, while_, do_, if_, select, sub, function, def_fn };

// Marks a block open while its statements are parsed, however that ends.
struct open_block_scope {
    open_block_scope(std::vector<open_block>& open, open_block kind) : list(open) {
        list.push_back(kind);
    }
    ~open_block_scope() { list.pop_back(); }
    open_block_scope(const open_block_scope&) = delete;
    open_block_scope& operator=(const open_block_scope&) = delete;
    std::vector<open_block>& list;
};

class parser {
  public:
    parser(const std::vector<token>& tokens, syntax_tree& tree, diagnostics& errors)
        : tokens_(tokens), tree_(tree), errors_(errors) {}

    node* parse_program();

    // Tokens.
    const token& current() const { return tokens_[pos_]; }
    const token& peek(size_t ahead = 1) const {
        return tokens_[pos_ + ahead < tokens_.size() ? pos_ + ahead : tokens_.size() - 1];
    }
    const token& advance() {
        const token& t = tokens_[pos_];
        if (pos_ + 1 < tokens_.size()) ++pos_;
        return t;
    }
    bool is(token_kind kind) const { return current().kind == kind; }
    bool is(keyword word) const {
        return current().kind == token_kind::keyword && current().word == word;
    }
    bool is_operator(std::string_view op) const {
        return current().kind == token_kind::operator_ && current().text == op;
    }
    bool accept(token_kind kind);
    bool accept(keyword word);
    bool accept_operator(std::string_view op);
    void expect(token_kind kind, std::string_view what);
    void expect(keyword word);
    void expect_operator(std::string_view op);
    // The statement ends here: ":", a line's end, the file's end, or ELSE.
    bool at_statement_end() const;
    void expect_statement_end();
    [[noreturn]] void fail(position where, const std::string& message);
    [[noreturn]] void fail_here(const std::string& message);
    std::string describe(const token& t) const;
    node* make(node_kind kind, position where, std::string text = {}) {
        return tree_.make(kind, where, std::move(text));
    }
    node* omitted() { return make(node_kind::omitted, current().where); }

    // Nesting of blocks and parentheses, counted against max_nesting.
    struct nesting_guard {
        explicit nesting_guard(parser& p);
        ~nesting_guard() { --p.depth_; }
        nesting_guard(const nesting_guard&) = delete;
        nesting_guard& operator=(const nesting_guard&) = delete;
        parser& p;
    };

    // Blocks (parser.cpp).
    // The statements up to the closing statement of an open block (or, in a
    // single-line IF, up to the line's end or ELSE).
    node* parse_block();
    bool closing_statement(open_block& closes) const;
    bool closes_open_block(open_block closes) const;
    void report_missing_end(const node* opener, std::string_view message);
    // Reads "END <word>", or reports message at the opener when it is missing.
    void expect_end(keyword word, const node* opener, std::string_view message);
    node* parse_file_number();  // "#" expression
    bool end_followed_by(keyword word) const;
    node* parse_statement();
    void skip_statement();

    // Expressions (parse_expressions.cpp).
    node* parse_expression();
    node* parse_binary(int level);
    node* parse_prefix();
    node* parse_primary();
    node* parse_postfix(node* base);
    node* parse_name();
    node* parse_target();               // a variable, array element or field to store into
    void parse_arguments(node* call);   // "(" args ")" after a name or function
    node* parse_argument_or_omitted();  // "#"-prefixed, empty or an expression
    void parse_plain_arguments(node* statement);
    std::string name_text(const token& t) const;
    node* parse_jump_target();
    node* parse_point();  // [STEP] (x, y)

    // Statements (parse_statements.cpp, parse_control.cpp,
    // parse_declarations.cpp, parse_io.cpp).
    node* parse_keyword_statement();
    node* parse_assignment_or_call();
    node* parse_if();
    node* parse_for();
    node* parse_while();
    node* parse_do();
    node* parse_select();
    node* parse_exit();
    node* parse_on();
    node* parse_resume();
    node* parse_event_control();
    node* parse_dim(node_kind kind);
    node* parse_dim_item();
    node* parse_bounds();
    node* parse_as_type(bool allow_any);
    node* parse_const();
    node* parse_type_decl();
    node* parse_def_type();
    node* parse_declare();
    node* parse_procedure(node_kind kind);
    node* parse_def();
    node* parse_params();
    node* parse_print(std::string text);
    node* parse_input(node_kind kind);
    node* parse_line_statement();
    node* parse_pset(std::string text);
    node* parse_circle();
    node* parse_paint();
    node* parse_view();
    node* parse_open();
    node* parse_close();
    node* parse_restore_or_return(node_kind kind);

  private:
    const std::vector<token>& tokens_;
    syntax_tree& tree_;
    diagnostics& errors_;
    size_t pos_ = 0;
    int depth_ = 0;
    int single_line_if_ = 0;  // > 0 inside a single-line IF: ELSE ends statements
    // Inside a single-line IF, the blocks opened on that line start here in
    // open_: a closing statement there cannot close a block of the lines above.
    size_t line_blocks_base_ = 0;
    std::vector<open_block> open_;
    // Counters of a "NEXT j, i" beyond the first, for the FORs around it.
    std::vector<node*> pending_next_;
    // Set when a block statement ended at a closing statement that is not
    // its own (its missing end is reported): that closing statement then
    // starts the next statement, without a ":" before it.
    bool stopped_at_close_ = false;
};

}  // namespace basic_translator
