// parse_statements.cpp — which statement a keyword starts, and the simple
// statements: assignments, calls, plain-argument statements, jumps, DATA,
// READ, RESTORE, errors and events.
#include "translator/syntax/parser_core.h"

namespace basic_translator {
namespace {

// Statements whose arguments are plain expressions separated by commas,
// each of which may be left out or be a "#" file number.
bool takes_plain_arguments(keyword word) {
    switch (word) {
        case keyword::BEEP:
        case keyword::BLOAD:
        case keyword::BSAVE:
        case keyword::CHAIN:
        case keyword::CHDIR:
        case keyword::CLEAR:
        case keyword::CLS:
        case keyword::COLOR:
        case keyword::DRAW:
        case keyword::ENVIRON:
        case keyword::FILES:
        case keyword::KILL:
        case keyword::LOCATE:
        case keyword::MKDIR:
        case keyword::OUT:
        case keyword::PCOPY:
        case keyword::POKE:
        case keyword::RANDOMIZE:
        case keyword::RESET:
        case keyword::RMDIR:
        case keyword::RUN:
        case keyword::SCREEN:
        case keyword::SEEK:
        case keyword::SHELL:
        case keyword::SLEEP:
        case keyword::SOUND:
        case keyword::SWAP:
        case keyword::TROFF:
        case keyword::TRON:
        case keyword::WAIT:
        case keyword::WIDTH:
        case keyword::WRITE: return true;
        default: return false;
    }
}

// Event sources: "ON <source>[(n)] GOSUB" and "<source>[(n)] ON|OFF|STOP".
bool is_event_source(keyword word) {
    switch (word) {
        case keyword::TIMER:
        case keyword::KEY:
        case keyword::COM:
        case keyword::PEN:
        case keyword::PLAY:
        case keyword::STRIG:
        case keyword::UEVENT: return true;
        default: return false;
    }
}

}  // namespace

node* parser::parse_keyword_statement() {
    // t refers into tokens_, which the parser never changes, so t stays valid after advance().
    const token& t = current();
    const keyword word = t.word;
    if (takes_plain_arguments(word)) {
        advance();
        // The node's text is the keyword's spelling, and parse_plain_arguments supplies the kids.
        // GET and PUT file forms and PLAY music also end up as nodes of this kind.
        node* n = make(node_kind::builtin_statement, t.where, std::string(keyword_spelling(word)));
        parse_plain_arguments(n);
        return n;
    }
    if (is_event_source(word)) {
        // PLAY "notes" plays; every other use of a source switches its event.
        if (word == keyword::PLAY && peek().kind != token_kind::keyword) {
            advance();
            node* n = make(node_kind::builtin_statement, t.where, "PLAY");
            parse_plain_arguments(n);
            return n;
        }
        return parse_event_control();
    }
    switch (word) {
        case keyword::LET: {
            advance();
            node* target = parse_target();
            expect_operator("=");
            node* n = make(node_kind::let, t.where, "LET");
            n->kids = {target, parse_expression()};
            return n;
        }
        case keyword::MID_S:
        case keyword::DATE_S:
        case keyword::TIME_S:
        case keyword::FN: {
            // MID$(a$, 2) = x$, DATE$ = d$, TIME$ = t$: assignments to a
            // built-in; FN name = value: a DEF FN's result.
            node* target = parse_primary();
            expect_operator("=");
            node* n = make(node_kind::let, t.where);
            n->kids = {target, parse_expression()};
            return n;
        }
        case keyword::CALL: {
            advance();
            // Arguments follow only in parentheses. "CALL name" with no "(" gives a node with no
            // kids.
            if (!is(token_kind::identifier)) fail_here("expected a procedure name after CALL");
            const token& name = advance();
            node* n = make(node_kind::call_statement, t.where, name_text(name));
            if (is(token_kind::left_paren)) parse_arguments(n);
            return n;
        }
        case keyword::GOTO:
        case keyword::GOSUB: {
            advance();
            node* n = make(word == keyword::GOTO ? node_kind::goto_ : node_kind::gosub, t.where);
            n->kids.push_back(parse_jump_target());
            return n;
        }
        case keyword::RETURN: return parse_restore_or_return(node_kind::return_);
        case keyword::RESTORE: return parse_restore_or_return(node_kind::restore);
        case keyword::ON: return parse_on();
        case keyword::RESUME: return parse_resume();
        case keyword::ERROR: {
            advance();
            node* n = make(node_kind::error_statement, t.where);
            n->kids.push_back(parse_expression());
            return n;
        }
        case keyword::END:
            advance();
            // In the block loop, END followed by IF, SELECT, SUB, FUNCTION or DEF is taken as a
            // closing statement before it can reach this point.
            if (is(keyword::TYPE)) fail(t.where, "END TYPE without TYPE");
            return make(node_kind::end, t.where);
        case keyword::STOP: advance(); return make(node_kind::stop, t.where);
        case keyword::SYSTEM: advance(); return make(node_kind::system, t.where);
        case keyword::DATA: {
            advance();
            std::string text;
            // DATA keeps its raw text as the lexer gave it. A DATA with no text gets empty text.
            if (is(token_kind::data_text)) text = std::string(advance().text);
            return make(node_kind::data, t.where, text);
        }
        case keyword::READ: {
            advance();
            node* n = make(node_kind::read, t.where);
            // READ needs at least one target. Each further comma adds one more.
            do n->kids.push_back(parse_target());
            while (accept(token_kind::comma));
            return n;
        }
        case keyword::IF: return parse_if();
        case keyword::FOR: return parse_for();
        case keyword::WHILE: return parse_while();
        case keyword::DO: return parse_do();
        case keyword::SELECT: return parse_select();
        case keyword::EXIT: return parse_exit();
        case keyword::DIM: return parse_dim(node_kind::dim);
        case keyword::REDIM: return parse_dim(node_kind::redim);
        case keyword::STATIC: return parse_dim(node_kind::static_decl);
        case keyword::SHARED: return parse_dim(node_kind::shared_decl);
        case keyword::ERASE: {
            advance();
            node* n = make(node_kind::erase, t.where);
            do {
                if (!is(token_kind::identifier))
                    fail_here("expected an array name, found " + describe(current()));
                const token& name = advance();
                n->kids.push_back(make(node_kind::name, name.where, name_text(name)));
            } while (accept(token_kind::comma));
            return n;
        }
        case keyword::CONST: return parse_const();
        case keyword::TYPE: return parse_type_decl();
        case keyword::DEFINT:
        case keyword::DEFLNG:
        case keyword::DEFSNG:
        case keyword::DEFDBL:
        case keyword::DEFSTR: return parse_def_type();
        case keyword::DECLARE: return parse_declare();
        case keyword::SUB: return parse_procedure(node_kind::sub);
        case keyword::FUNCTION: return parse_procedure(node_kind::function);
        case keyword::DEF: return parse_def();
        case keyword::OPTION: {
            advance();
            expect(keyword::BASE);
            const token& base = current();
            // The check compares the token's text, so only the literals "0" and "1" pass. For
            // example, "00" is rejected.
            if (base.kind != token_kind::number || (base.text != "0" && base.text != "1")) {
                fail_here("OPTION BASE takes 0 or 1");
            }
            advance();
            return make(node_kind::option_base, t.where, std::string(base.text));
        }
        // The keyword is consumed first because parse_print takes its position from tokens_[pos_ -
        // 1].
        case keyword::PRINT: advance(); return parse_print("");
        case keyword::LPRINT: advance(); return parse_print("LPRINT");
        case keyword::INPUT: return parse_input(node_kind::input);
        case keyword::LINE: return parse_line_statement();
        case keyword::PSET:
        case keyword::PRESET: advance(); return parse_pset(std::string(keyword_spelling(word)));
        case keyword::CIRCLE: return parse_circle();
        case keyword::PAINT: return parse_paint();
        case keyword::VIEW: return parse_view();
        case keyword::OPEN: return parse_open();
        case keyword::CLOSE: return parse_close();
        case keyword::GET:
        case keyword::PUT:
            // The file forms take plain arguments; the graphics forms come later.
            if (peek().kind != token_kind::left_paren &&
                !(peek().kind == token_kind::keyword && peek().word == keyword::STEP)) {
                advance();
                node* n = make(node_kind::builtin_statement, t.where,
                               std::string(keyword_spelling(word)));
                parse_plain_arguments(n);
                return n;
            }
            // fail_here never returns, so control never falls into the default case.
            fail_here("graphics " + std::string(keyword_spelling(word)) +
                      " is not a supported statement");
        default: break;
    }
    // These keywords are known as statements but have no case above, so they get a "not supported"
    // message rather than a generic one.
    if (is_statement_keyword(word)) {
        fail_here(std::string(keyword_spelling(word)) + " is not a supported statement");
    }
    fail_here("expected a statement, found " + describe(t));
}

// "name = value", "name(i).field = value", or a call "name arg, arg".
node* parser::parse_assignment_or_call() {
    // The start is saved so the name can be read a second time if it is not an assignment.
    const size_t start = pos_;
    const token& first = current();
    // Only "(", "." or "=" after the name can begin an assignment target. Any other token goes
    // straight to the call form, e.g. "foo 1, 2".
    if (peek().kind == token_kind::left_paren || peek().kind == token_kind::dot ||
        (peek().kind == token_kind::operator_ && peek().text == "=")) {
        node* target = parse_target();
        if (is_operator("=")) {
            advance();
            node* n = make(node_kind::let, first.where);
            n->kids = {target, parse_expression()};
            return n;
        }
        // For "foo (1), 2", parse_target reads foo(1) and finds "," instead of "=". The nodes it
        // built are left unattached, and foo is read again as a call.
        pos_ = start;  // not an assignment: read it again as a call's arguments
    }
    advance();
    // The call's arguments come without enclosing parentheses, read by parse_plain_arguments.
    node* n = make(node_kind::call_statement, first.where, name_text(first));
    parse_plain_arguments(n);
    return n;
}

node* parser::parse_restore_or_return(node_kind kind) {
    const token& t = advance();
    node* n = make(kind, t.where);
    if (!at_statement_end()) n->kids.push_back(parse_jump_target());
    return n;
}

node* parser::parse_on() {
    const token& on = advance();
    // ON ERROR takes only GOTO. ON ERROR GOSUB fails at the expect.
    if (accept(keyword::ERROR)) {
        expect(keyword::GOTO);
        node* n = make(node_kind::on_error, on.where);
        n->kids.push_back(parse_jump_target());
        return n;
    }
    if (is(token_kind::keyword) && is_event_source(current().word)) {
        const token& source = advance();
        node* n = make(node_kind::on_event, on.where, std::string(keyword_spelling(source.word)));
        // The node always has two kids: the source's argument or an omitted node, then the GOSUB
        // target.
        if (accept(token_kind::left_paren)) {
            n->kids.push_back(parse_expression());
            expect(token_kind::right_paren, "')'");
        } else {
            n->kids.push_back(omitted());
        }
        expect(keyword::GOSUB);
        n->kids.push_back(parse_jump_target());
        return n;
    }
    node* selector = parse_expression();
    std::string how;
    if (accept(keyword::GOTO)) {
        how = "GOTO";
    } else if (accept(keyword::GOSUB)) {
        how = "GOSUB";
    } else {
        fail_here("expected GOTO or GOSUB, found " + describe(current()));
    }
    // The text records GOTO or GOSUB. The kids are the selector first, then one or more jump
    // targets in source order.
    node* n = make(node_kind::on_goto, on.where, how);
    n->kids.push_back(selector);
    do n->kids.push_back(parse_jump_target());
    while (accept(token_kind::comma));
    return n;
}

node* parser::parse_resume() {
    const token& t = advance();
    // RESUME NEXT has the text "NEXT" and no kids. A bare RESUME has empty text and no kids, and
    // RESUME with a target has one kid.
    if (accept(keyword::NEXT)) return make(node_kind::resume, t.where, "NEXT");
    node* n = make(node_kind::resume, t.where);
    if (!at_statement_end()) n->kids.push_back(parse_jump_target());
    return n;
}

node* parser::parse_event_control() {
    const token& source = advance();
    node* n =
        make(node_kind::event_control, source.where, std::string(keyword_spelling(source.word)));
    if (accept(token_kind::left_paren)) {
        n->kids.push_back(parse_expression());
        expect(token_kind::right_paren, "')'");
    } else {
        n->kids.push_back(omitted());
    }
    const token& state = current();
    if (!is(keyword::ON) && !is(keyword::OFF) && !is(keyword::STOP)) {
        // KEY without ON, OFF or STOP gets its own message. Because fail never returns, the
        // generic message below is reached only for other sources.
        if (source.word == keyword::KEY) fail(source.where, "KEY is not a supported statement");
        fail_here("expected ON, OFF or STOP, found " + describe(state));
    }
    advance();
    n->kids.push_back(
        make(node_kind::option, state.where, std::string(keyword_spelling(state.word))));
    return n;
}

}  // namespace basic_translator
