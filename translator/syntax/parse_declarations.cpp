// parse_declarations.cpp — DIM, REDIM, STATIC, SHARED, CONST, TYPE, the DEF
// type ranges, DECLARE, SUB, FUNCTION and DEF FN.
#include "translator/syntax/parser_core.h"

namespace basic_translator {
// PRESERVE is read only for REDIM and SHARED only for DIM and REDIM; both are kept in the text.
// PRESERVE is tested first, so "REDIM PRESERVE SHARED" gives "PRESERVE SHARED", while SHARED
// before PRESERVE leaves PRESERVE unread. Each comma-separated item becomes a dim_item kid.
node* parser::parse_dim(node_kind kind) {
    const token& t = advance();
    node* n = make(kind, t.where);
    if (kind == node_kind::redim && accept(keyword::PRESERVE)) n->text = "PRESERVE";
    if ((kind == node_kind::dim || kind == node_kind::redim) && accept(keyword::SHARED)) {
        n->text += n->text.empty() ? "SHARED" : " SHARED";
    }
    do n->kids.push_back(parse_dim_item());
    while (accept(token_kind::comma));
    return n;
}

// name[(bounds)] [AS type]; "name()" names a whole array where allowed.
node* parser::parse_dim_item() {
    if (!is(token_kind::identifier))
        fail_here("expected a variable name, found " + describe(current()));
    const token& name = advance();
    node* item = make(node_kind::dim_item, name.where, name_text(name));
    // An empty "()" gives a bounds node with no kids.
    if (is(token_kind::left_paren)) item->kids.push_back(parse_bounds());
    if (accept(keyword::AS)) item->kids.push_back(parse_as_type(false));
    return item;
}

// Each dimension becomes a range of lower and upper bound. A single value is the upper bound with
// an omitted lower, so "(10, 1 TO 5)" gives ranges (omitted, 10) and (1, 5).
node* parser::parse_bounds() {
    nesting_guard guard(*this);
    node* bounds = make(node_kind::bounds, current().where);
    expect(token_kind::left_paren, "'('");
    if (accept(token_kind::right_paren)) return bounds;
    do {
        node* range = make(node_kind::range, current().where);
        node* first = parse_expression();
        if (accept(keyword::TO)) {
            range->kids = {first, parse_expression()};
        } else {
            range->kids = {omitted(), first};
        }
        bounds->kids.push_back(range);
    } while (accept(token_kind::comma));
    expect(token_kind::right_paren, "')'");
    return bounds;
}

// An identifier with no type suffix names a user TYPE; built-in types come from keywords. ANY is
// taken only when allow_any is set, as parse_params does, and falls to the error otherwise.
node* parser::parse_as_type(bool allow_any) {
    const token& t = current();
    if (t.kind == token_kind::identifier && t.suffix == 0) {
        advance();
        return make(node_kind::as_type, t.where, name_text(t));
    }
    if (t.kind == token_kind::keyword) {
        switch (t.word) {
            case keyword::INTEGER:
            case keyword::LONG:
            case keyword::SINGLE:
            case keyword::DOUBLE:
                advance();
                return make(node_kind::as_type, t.where, std::string(keyword_spelling(t.word)));
            case keyword::ANY:
                if (!allow_any) break;
                advance();
                return make(node_kind::as_type, t.where, "ANY");
            case keyword::STRING: {
                advance();
                node* type = make(node_kind::as_type, t.where, "STRING");
                // The STRING length is read by parse_primary, so it is one operand such as a
                // number, a name or a parenthesised expression, not a whole expression like 4 + 4.
                if (accept_operator("*")) type->kids.push_back(parse_primary());
                return type;
            }
            default: break;
        }
    }
    fail_here("expected a type, found " + describe(t));
}

// Each "NAME = expression" becomes a const_item holding the expression. A missing name or "="
// throws out of the whole statement.
node* parser::parse_const() {
    const token& t = advance();
    node* n = make(node_kind::const_decl, t.where);
    do {
        if (!is(token_kind::identifier))
            fail_here("expected a constant name, found " + describe(current()));
        const token& name = advance();
        node* item = make(node_kind::const_item, name.where, name_text(name));
        expect_operator("=");
        item->kids.push_back(parse_expression());
        n->kids.push_back(item);
    } while (accept(token_kind::comma));
    return n;
}

// TYPE name, one "field AS type" per line, END TYPE. A line that starts with
// a keyword other than END TYPE means the END TYPE is missing.
node* parser::parse_type_decl() {
    const token& t = advance();
    if (!is(token_kind::identifier) || current().suffix != 0) {
        fail_here("expected a type name, found " + describe(current()));
    }
    node* n = make(node_kind::type_decl, t.where, name_text(advance()));
    for (;;) {
        // Blank lines, colons, line numbers, labels and metacommands between fields are passed
        // over.
        if (accept(token_kind::end_of_line) || accept(token_kind::colon)) continue;
        if (is(token_kind::line_number) || is(token_kind::label) || is(token_kind::metacommand)) {
            advance();
            continue;
        }
        if (end_followed_by(keyword::TYPE)) {
            // The two advances consume END and TYPE.
            advance();
            advance();
            return n;
        }
        // The keyword is left unconsumed, so the caller reads that statement, and the fields read
        // so far are kept.
        if (is(token_kind::end_of_file) || is(token_kind::keyword)) {
            report_missing_end(n, "TYPE without END TYPE");
            return n;
        }
        // A bad field skips its statement and the loop goes on. The field is added only once its
        // type is read, even if the statement's end then fails.
        try {
            if (!is(token_kind::identifier))
                fail_here("expected a field name, found " + describe(current()));
            const token& name = advance();
            node* field = make(node_kind::field, name.where, name_text(name));
            if (is(token_kind::left_paren)) field->kids.push_back(parse_bounds());
            expect(keyword::AS);
            field->kids.push_back(parse_as_type(false));
            n->kids.push_back(field);
            expect_statement_end();
        } catch (const syntax_error&) { skip_statement(); }
    }
}

// DEFINT A-Z, B: letter ranges.
node* parser::parse_def_type() {
    const token& t = advance();
    // The text is the statement keyword's spelling. Each kid is a letter_range with one uppercased
    // letter or a span such as "A-Z" from "defint a-z".
    node* n = make(node_kind::def_type, t.where, std::string(keyword_spelling(t.word)));
    auto letter = [this]() {
        const token& l = current();
        if (l.kind != token_kind::identifier || l.text.size() != 1 || l.suffix != 0) {
            fail_here("expected a letter, found " + describe(l));
        }
        advance();
        return name_text(l);
    };
    do {
        const position where = current().where;
        std::string range = letter();
        if (accept_operator("-")) { range += '-' + letter(); }
        n->kids.push_back(make(node_kind::letter_range, where, range));
    } while (accept(token_kind::comma));
    return n;
}

// Without "(" an empty params node is still returned, so callers always get one. BYVAL is consumed
// but not recorded. A "()" straight after a name adds an option kid "()" before any AS type.
node* parser::parse_params() {
    node* params = make(node_kind::params, current().where);
    if (!is(token_kind::left_paren)) return params;
    advance();
    if (accept(token_kind::right_paren)) return params;
    do {
        accept(keyword::BYVAL);
        if (!is(token_kind::identifier))
            fail_here("expected a parameter name, found " + describe(current()));
        const token& name = advance();
        node* param = make(node_kind::param, name.where, name_text(name));
        if (is(token_kind::left_paren) && peek().kind == token_kind::right_paren) {
            param->kids.push_back(make(node_kind::option, current().where, "()"));
            advance();
            advance();
        }
        if (accept(keyword::AS)) param->kids.push_back(parse_as_type(true));
        params->kids.push_back(param);
    } while (accept(token_kind::comma));
    expect(token_kind::right_paren, "')'");
    return params;
}

node* parser::parse_declare() {
    const token& t = advance();
    if (!is(keyword::SUB) && !is(keyword::FUNCTION)) {
        fail_here("expected SUB or FUNCTION after DECLARE, found " + describe(current()));
    }
    // The text is SUB or FUNCTION; the kids are the name and its params, and no body is read.
    node* n = make(node_kind::declare, t.where, std::string(keyword_spelling(advance().word)));
    if (!is(token_kind::identifier))
        fail_here("expected a procedure name, found " + describe(current()));
    const token& name = advance();
    n->kids.push_back(make(node_kind::name, name.where, name_text(name)));
    n->kids.push_back(parse_params());
    return n;
}

// SUB / FUNCTION name [(params)] [STATIC], the body, END SUB / END FUNCTION.
node* parser::parse_procedure(node_kind kind) {
    const token& t = advance();
    const bool is_sub = kind == node_kind::sub;
    if (!is(token_kind::identifier))
        fail_here("expected a procedure name, found " + describe(current()));
    // The name is read before the try, so a missing name fails the whole statement.
    node* n = make(kind, t.where, name_text(advance()));
    bool is_static = false;
    try {
        n->kids.push_back(parse_params());
        is_static = accept(keyword::STATIC);
        expect_statement_end();
    } catch (const syntax_error&) {
        skip_statement();
        // If the params failed, an empty params node still takes kid 0, so the body is always kid
        // 1.
        if (n->kids.empty()) n->kids.push_back(make(node_kind::params, t.where));
    }
    {
        open_block_scope scope(open_, is_sub ? open_block::sub : open_block::function);
        n->kids.push_back(parse_block());
    }
    // STATIC is appended after the body so the body stays at index 1.
    if (is_static) n->kids.push_back(make(node_kind::option, t.where, "STATIC"));
    expect_end(is_sub ? keyword::SUB : keyword::FUNCTION, n,
               is_sub ? "SUB without END SUB" : "FUNCTION without END FUNCTION");
    return n;
}

// DEF FNname[(params)] = expression, or the multi-line form up to END DEF.
node* parser::parse_def() {
    const token& t = advance();
    std::string name;
    if (accept(keyword::FN)) {
        if (!is(token_kind::identifier)) fail_here("expected a function name after FN");
        // "DEF FN X" and "DEF FNX" both name the function "FNX", matching the name that
        // parse_primary gives an "FN X" call.
        name = "FN" + name_text(advance());
    } else if (is(token_kind::identifier) && name_text(current()).starts_with("FN") &&
               current().text.size() > 2) {
        name = name_text(advance());
    } else if (is(keyword::SEG)) {
        fail_here("DEF SEG is not a supported statement");
    } else {
        fail_here("expected FN and a function name after DEF, found " + describe(current()));
    }
    node* n = make(node_kind::def_fn, t.where, name);
    n->kids.push_back(parse_params());
    // With "=" this is the one-line form: kid 1 is the expression. Otherwise the statement must
    // end, and kid 1 is a block up to END DEF.
    if (accept_operator("=")) {
        n->kids.push_back(parse_expression());
        return n;
    }
    if (!at_statement_end()) {
        fail_here("expected '=' or the end of the statement, found " + describe(current()));
    }
    {
        open_block_scope scope(open_, open_block::def_fn);
        n->kids.push_back(parse_block());
    }
    expect_end(keyword::DEF, n, "DEF FN without END DEF");
    return n;
}

}  // namespace basic_translator
