// parser.cpp — the parser's entry, its token helpers and the statement loop
// of a block, which also does the error recovery: a statement with an error
// is skipped up to its end and parsing goes on with the next one.
#include "translator/syntax/parser.h"

#include "translator/syntax/parser_core.h"

namespace basic_translator {

void parse(const std::vector<token>& tokens, syntax_tree& tree, diagnostics& errors) {
    // The parser lives only for this call. Nodes are made in tree, so they outlive it.
    parser p(tokens, tree, errors);
    tree.root = p.parse_program();
}

node* parser::parse_program() {
    // A program node is returned even after an abandoned parse. In that case it may have no body
    // kid, because the body is pushed only when parse_block returns.
    node* program = make(node_kind::program, current().where);
    try {
        node* body = parse_block();
        program->kids.push_back(body);
        // parse_block can return before the end of the file, and anything left over is reported
        // here. The syntax_error this throws is caught just below, after the body has been
        // attached.
        if (!is(token_kind::end_of_file)) fail_here("unexpected " + describe(current()));
    } catch (const parse_abandoned&) {
        // Reported where it happened; the tree keeps what was read before.
    } catch (const syntax_error&) {}
    return program;
}

// The accept overloads consume a token only on a match and leave the position unchanged otherwise.
bool parser::accept(token_kind kind) {
    if (!is(kind)) return false;
    advance();
    return true;
}

bool parser::accept(keyword word) {
    if (!is(word)) return false;
    advance();
    return true;
}

bool parser::accept_operator(std::string_view op) {
    if (!is_operator(op)) return false;
    advance();
    return true;
}

void parser::expect(token_kind kind, std::string_view what) {
    // The message names what was wanted and what was found, e.g. "expected ',', found the end of
    // the line".
    if (!accept(kind))
        fail_here("expected " + std::string(what) + ", found " + describe(current()));
}

void parser::expect(keyword word) {
    if (!accept(word)) {
        fail_here("expected " + std::string(keyword_spelling(word)) + ", found " +
                  describe(current()));
    }
}

void parser::expect_operator(std::string_view op) {
    if (!accept_operator(op)) {
        fail_here("expected '" + std::string(op) + "', found " + describe(current()));
    }
}

bool parser::at_statement_end() const {
    switch (current().kind) {
        case token_kind::colon:
        case token_kind::end_of_line:
        case token_kind::end_of_file: return true;
        // ELSE ends a statement only inside a single-line IF. Elsewhere parse_block treats ELSE as
        // a closing statement.
        case token_kind::keyword: return current().word == keyword::ELSE && single_line_if_ > 0;
        default: return false;
    }
}

void parser::expect_statement_end() {
    if (!at_statement_end()) {
        fail_here("expected the end of the statement, found " + describe(current()));
    }
}

// Every failure is reported first and then thrown, so the caller never goes on past a fail.
void parser::fail(position where, const std::string& message) {
    errors_.error(where, message);
    if (errors_.errors().size() >= diagnostics::limit) {
        // The report is full: one more error marks it cut short, and the
        // rest of the file is not read.
        errors_.error(where, message);
        throw parse_abandoned{};
    }
    throw syntax_error{};
}

void parser::fail_here(const std::string& message) { fail(current().where, message); }

std::string parser::describe(const token& t) const {
    // Long lexemes are cut, so a message stays one readable line.
    auto shown = [](std::string_view text) {
        // For example, a 50-character string is shown as its first 40 characters followed by
        // "...".
        return text.size() > 40 ? std::string(text.substr(0, 40)) + "..." : std::string(text);
    };
    switch (t.kind) {
        case token_kind::end_of_file: return "the end of the file";
        case token_kind::end_of_line: return "the end of the line";
        case token_kind::line_number: return "line number " + shown(t.text);
        case token_kind::label: return "label '" + shown(t.text) + "'";
        case token_kind::keyword: return std::string(keyword_spelling(t.word));
        case token_kind::string: return "string \"" + shown(t.text) + "\"";
        case token_kind::data_text: return "DATA text";
        case token_kind::metacommand: return "metacommand " + shown(t.text);
        default: return "'" + shown(t.text) + "'";
    }
}

parser::nesting_guard::nesting_guard(parser& owner) : p(owner) {
    // The depth is raised before the check and lowered again by hand on failure. A constructor
    // that throws never runs the destructor that would undo it.
    if (++p.depth_ > max_nesting) {
        --p.depth_;
        p.errors_.error(p.current().where, "nesting too deep");
        throw parse_abandoned{};
    }
}

// NEXT, WEND, LOOP, ELSE, ELSEIF, CASE and END IF/SELECT/SUB/FUNCTION/DEF
// close a block; closes tells which kind.
bool parser::closing_statement(open_block& closes) const {
    // Each closer except END is one keyword. END closes a block only when IF, SELECT, SUB,
    // FUNCTION or DEF follows it.
    if (current().kind != token_kind::keyword) return false;
    switch (current().word) {
        case keyword::NEXT: closes = open_block::for_; return true;
        case keyword::WEND: closes = open_block::while_; return true;
        case keyword::LOOP: closes = open_block::do_; return true;
        case keyword::ELSE:
        case keyword::ELSEIF: closes = open_block::if_; return true;
        case keyword::CASE: closes = open_block::select; return true;
        case keyword::END: break;
        default: return false;
    }
    const token& next = peek();
    // END followed by anything else, such as a plain END or END TYPE, is not a closing statement
    // and is parsed as a statement.
    if (next.kind != token_kind::keyword) return false;
    switch (next.word) {
        case keyword::IF: closes = open_block::if_; return true;
        case keyword::SELECT: closes = open_block::select; return true;
        case keyword::SUB: closes = open_block::sub; return true;
        case keyword::FUNCTION: closes = open_block::function; return true;
        case keyword::DEF: closes = open_block::def_fn; return true;
        default: return false;
    }
}

bool parser::closes_open_block(open_block closes) const {
    // Inside a single-line IF, only blocks opened on that line count. For example, with open_ =
    // [for_, if_] and line_blocks_base_ 1, a NEXT on that line finds no FOR and is reported.
    const size_t base = single_line_if_ > 0 ? line_blocks_base_ : 0;
    for (size_t i = open_.size(); i > base; --i) {
        // Any open block of the right kind matches, not only the innermost. For example, a NEXT
        // inside an unclosed IF within a FOR also ends the IF's block.
        if (open_[i - 1] == closes) return true;
    }
    return false;
}

bool parser::end_followed_by(keyword word) const {
    return is(keyword::END) && peek().kind == token_kind::keyword && peek().word == word;
}

void parser::report_missing_end(const node* opener, std::string_view message) {
    errors_.error(opener->where, std::string(message));
    // Setting stopped_at_close_ lets the block loop accept a statement that ended at a foreign
    // closing keyword, which is then left for an enclosing block.
    stopped_at_close_ = true;
}

void parser::expect_end(keyword word, const node* opener, std::string_view message) {
    // Both END and its word are consumed here.
    if (end_followed_by(word)) {
        advance();
        advance();
    } else {
        report_missing_end(opener, message);
    }
}

namespace {

std::string_view without_message(open_block closes, const token& t) {
    // The kind of closer picks the message. For if_ and select, the token's own word tells which
    // spelling was written.
    switch (closes) {
        case open_block::for_: return "NEXT without FOR";
        case open_block::while_: return "WEND without WHILE";
        case open_block::do_: return "LOOP without DO";
        case open_block::if_:
            return t.word == keyword::ELSE     ? "ELSE without IF"
                   : t.word == keyword::ELSEIF ? "ELSEIF without IF"
                                               : "END IF without IF";
        case open_block::select:
            return t.word == keyword::CASE ? "CASE without SELECT CASE"
                                           : "END SELECT without SELECT CASE";
        case open_block::sub: return "END SUB without SUB";
        case open_block::function: return "END FUNCTION without FUNCTION";
        case open_block::def_fn: return "END DEF without DEF FN";
    }
    // This is reached only if closes is outside the enum's listed values.
    return "";
}

}  // namespace

node* parser::parse_block() {
    // The guard spans the whole block, so each nested parse_block counts as one level.
    nesting_guard guard(*this);
    // This is read once, at entry, so the mode cannot change partway through the block.
    const bool single_line = single_line_if_ > 0;
    node* block = make(node_kind::block, current().where);
    for (;;) {
        // While counters of a "NEXT j, i" are pending, each block returns at once so the enclosing
        // FORs can take them.
        if (!pending_next_.empty()) return block;
        const token& t = current();
        switch (t.kind) {
            case token_kind::colon: advance(); continue;
            case token_kind::end_of_line:
                // A single-line IF's block ends at the line's end. Other blocks step over line
                // ends.
                if (single_line) return block;
                advance();
                continue;
            case token_kind::end_of_file: return block;
            case token_kind::line_number:
                block->kids.push_back(make(node_kind::line_number, t.where, std::string(t.text)));
                advance();
                continue;
            case token_kind::label:
                block->kids.push_back(make(node_kind::label, t.where, name_text(t)));
                advance();
                continue;
            case token_kind::metacommand: {
                std::string text(t.text);
                // ASCII lower-case letters are turned to upper case by subtracting 32, so
                // "$dynamic" becomes "$DYNAMIC". Other characters stay as they are.
                for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
                block->kids.push_back(make(node_kind::metacommand, t.where, text));
                advance();
                continue;
            }
            default: break;
        }
        // In a single-line IF, ELSE ends the THEN part.
        if (single_line && is(keyword::ELSE)) return block;
        open_block closes{};
        if (closing_statement(closes)) {
            // The block returns without consuming the closer, so the parser of the block that
            // opened it reads it.
            if (closes_open_block(closes)) return block;
            // A closer with no open block of its kind is reported and skipped, and the loop goes
            // on with the next statement.
            errors_.error(t.where, std::string(without_message(closes, t)));
            skip_statement();
            continue;  // skip_statement moved on: a closing keyword never ends a statement
        }
        try {
            // The flag is reset for each statement, so an earlier statement's flag cannot excuse
            // trailing tokens here.
            stopped_at_close_ = false;
            block->kids.push_back(parse_statement());
            if (!at_statement_end() && !stopped_at_close_) {
                // This error is thrown inside the try, so its own catch skips the rest of the
                // statement. Only syntax_error is caught, and parse_abandoned passes through to
                // parse_program.
                fail_here("expected the end of the statement, found " + describe(current()));
            }
        } catch (const syntax_error&) { skip_statement(); }
    }
}

node* parser::parse_statement() {
    // A statement starts with an identifier (an assignment or call) or a keyword. Anything else is
    // an error.
    if (is(token_kind::identifier)) return parse_assignment_or_call();
    if (is(token_kind::keyword)) return parse_keyword_statement();
    fail_here("expected a statement, found " + describe(current()));
}

// Stops at the statement's end; the block loop moves over that, so it cannot
// stall: every token that is not a statement end is skipped here.
void parser::skip_statement() {
    while (!at_statement_end()) advance();
}

}  // namespace basic_translator
