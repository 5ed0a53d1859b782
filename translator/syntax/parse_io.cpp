// parse_io.cpp — the statements with a syntax of their own for the screen,
// the keyboard, graphics and files: PRINT, LPRINT, INPUT, LINE INPUT, LINE,
// PSET, PRESET, CIRCLE, PAINT, OPEN and CLOSE.
#include "translator/syntax/parser_core.h"

namespace basic_translator {
// PRINT [#n,] then items: expressions, ";", "," and USING format;
// expressions may also follow each other without a separator.
node* parser::parse_print(std::string text) {
    // parse_print runs after its caller has consumed PRINT or LPRINT, so tokens_[pos_ - 1] is that
    // keyword and gives the node its position. The text is empty for PRINT and "LPRINT" for
    // LPRINT.
    node* n = make(node_kind::print, tokens_[pos_ - 1].where, std::move(text));
    // Only plain PRINT, whose text is empty, reads a leading "#n". For LPRINT a "#" is left to the
    // item loop.
    if (n->text.empty() && is(token_kind::hash)) {
        n->kids.push_back(parse_file_number());
        // The comma is needed only when items follow, so "PRINT #1" alone ends with the file
        // number as its only kid.
        if (!at_statement_end()) expect(token_kind::comma, "','");
    }
    // The kids keep the source order of items and separators. For example, "PRINT a; b," gives
    // expression, ";", expression, ",", and a trailing separator stays as the last kid.
    while (!at_statement_end()) {
        const token& t = current();
        // USING becomes one print_using node holding the format expression. The ";" after the
        // format is consumed here and does not become a print_sep kid.
        if (accept(keyword::USING)) {
            node* format = make(node_kind::print_using, t.where);
            format->kids.push_back(parse_expression());
            expect(token_kind::semicolon, "';' after the USING format");
            n->kids.push_back(format);
        } else if (accept(token_kind::semicolon)) {
            n->kids.push_back(make(node_kind::print_sep, t.where, ";"));
        } else if (accept(token_kind::comma)) {
            n->kids.push_back(make(node_kind::print_sep, t.where, ","));
        } else {
            // This is reached when no separator is present, so "PRINT a b" gives two expression
            // kids side by side.
            n->kids.push_back(parse_expression());
        }
    }
    return n;
}

// INPUT [;] ["prompt" ; | ,] targets, or INPUT #n, targets; LINE INPUT the
// same with one target.
node* parser::parse_input(node_kind kind) {
    // For INPUT this is the INPUT keyword. For LINE INPUT, parse_line_statement has already
    // consumed LINE, so this is INPUT too.
    const token& t = advance();
    node* n = make(kind, t.where);
    if (is(token_kind::hash)) {
        n->kids.push_back(parse_file_number());
        expect(token_kind::comma, "','");
    } else {
        // A ";" right after INPUT is kept as a print_sep kid ahead of any prompt.
        if (is(token_kind::semicolon)) {
            n->kids.push_back(make(node_kind::print_sep, advance().where, ";"));
        }
        // A string counts as a prompt only when ";" or "," follows it. Otherwise the string is
        // left to parse_target.
        if (is(token_kind::string) &&
            (peek().kind == token_kind::semicolon || peek().kind == token_kind::comma)) {
            const token& prompt = advance();
            n->kids.push_back(make(node_kind::string, prompt.where, std::string(prompt.text)));
            const token& sep = advance();
            n->kids.push_back(
                make(node_kind::print_sep, sep.where, sep.kind == token_kind::comma ? "," : ";"));
        }
    }
    // Every form has at least one target after the optional file number, separator or prompt kids.
    n->kids.push_back(parse_target());
    // LINE INPUT takes exactly one target. A comma after it is left in place, and the block loop
    // then reports it as not the end of the statement.
    if (kind == node_kind::input) {
        while (accept(token_kind::comma)) n->kids.push_back(parse_target());
    }
    return n;
}

// LINE INPUT, or LINE [[STEP](x1,y1)]-[STEP](x2,y2) [,[colour] [,[B|BF] [,style]]].
node* parser::parse_line_statement() {
    // LINE is followed by INPUT only in LINE INPUT; every other LINE is the graphics form.
    if (peek().kind == token_kind::keyword && peek().word == keyword::INPUT) {
        const position where = advance().where;
        node* n = parse_input(node_kind::line_input);
        n->where = where;
        return n;
    }
    const token& t = advance();
    node* n = make(node_kind::line_graphics, t.where);
    // The start point may be left out, so "LINE -(9,9)" gives an omitted first kid. The node
    // always ends with five kids: start, end, colour, box and style.
    n->kids.push_back(is(token_kind::left_paren) || is(keyword::STEP) ? parse_point() : omitted());
    expect_operator("-");
    n->kids.push_back(parse_point());
    node* colour = omitted();
    node* box = omitted();
    node* style = omitted();
    if (accept(token_kind::comma)) {
        // The colour slot may be empty. For example, "LINE (0,0)-(9,9),,B" leaves colour omitted
        // and reads B as the box option.
        colour = parse_argument_or_omitted();
        if (accept(token_kind::comma)) {
            // B and BF come as identifier tokens and are matched on name_text.
            if (is(token_kind::identifier) &&
                (name_text(current()) == "B" || name_text(current()) == "BF")) {
                const token& option = advance();
                box = make(node_kind::option, option.where, name_text(option));
            } else if (!is(token_kind::comma) && !at_statement_end()) {
                fail_here("expected B or BF, found " + describe(current()));
            }
            // The style is read only after a third comma.
            if (accept(token_kind::comma)) style = parse_expression();
        }
    }
    n->kids.push_back(colour);
    n->kids.push_back(box);
    n->kids.push_back(style);
    return n;
}

node* parser::parse_pset(std::string text) {
    // The caller has consumed PSET or PRESET, and text holds which one. The kids are always the
    // point, then the colour or an omitted node.
    node* n = make(node_kind::pset, tokens_[pos_ - 1].where, std::move(text));
    n->kids.push_back(parse_point());
    n->kids.push_back(accept(token_kind::comma) ? parse_expression() : omitted());
    return n;
}

namespace {

// Up to `optional` more arguments after a comma each, any of them left out;
// the missing ones are omitted nodes, so their places stay fixed.

void optional_arguments(parser& p, node* n, size_t optional) {
    // Each pass adds exactly one kid, so the node always gains `optional` kids. Once a comma is
    // missing, every later pass also finds none and adds an omitted node.
    for (size_t i = 0; i < optional; ++i) {
        n->kids.push_back(p.accept(token_kind::comma) ? p.parse_argument_or_omitted()
                                                      : p.omitted());
    }
}

}  // namespace

node* parser::parse_circle() {
    const token& t = advance();
    node* n = make(node_kind::circle, t.where);
    n->kids.push_back(parse_point());
    expect(token_kind::comma, "','");
    n->kids.push_back(parse_expression());
    // CIRCLE always has six kids. For example, "CIRCLE (x,y), r, c" gives point, r, c and three
    // omitted nodes.
    optional_arguments(*this, n, 4);
    return n;
}

node* parser::parse_paint() {
    const token& t = advance();
    node* n = make(node_kind::paint, t.where);
    n->kids.push_back(parse_point());
    // PAINT always has four kids: the point and three optional slots.
    optional_arguments(*this, n, 3);
    return n;
}

// VIEW [[SCREEN] (x1,y1)-(x2,y2) [,[fill] [,border]]], or VIEW PRINT [top TO bottom].
node* parser::parse_view() {
    const token& t = advance();
    if (is(keyword::PRINT)) {
        advance();
        node* n = make(node_kind::view_print, t.where);
        // A bare VIEW PRINT still gets two kids, both omitted, so the top and bottom keep their
        // places.
        if (at_statement_end()) {
            n->kids = {omitted(), omitted()};
            return n;
        }
        n->kids.push_back(parse_expression());
        expect(keyword::TO);
        n->kids.push_back(parse_expression());
        return n;
    }
    node* n = make(node_kind::view, t.where);
    // SCREEN is recorded in the node's text. After it the two points are required, because only a
    // bare VIEW returns early.
    if (is(keyword::SCREEN)) {
        advance();
        n->text = "SCREEN";
    } else if (at_statement_end()) {
        // A bare VIEW gets four omitted kids, the same count as the full form (two points plus two
        // optional slots).
        n->kids = {omitted(), omitted(), omitted(), omitted()};
        return n;
    }
    n->kids.push_back(parse_point());
    expect_operator("-");
    n->kids.push_back(parse_point());
    optional_arguments(*this, n, 2);
    return n;
}

// OPEN file [FOR mode] [ACCESS access] [SHARED | LOCK READ|WRITE|READ WRITE]
//   AS [#]n [LEN = length], or the short form OPEN mode, [#]n, file [, length].
node* parser::parse_open() {
    const token& t = advance();
    // This first expression is the file in the long form or the mode in the short form. The comma
    // after it decides which form is being read.
    node* first = parse_expression();
    // The "#" before a file number is optional in both forms.
    auto file_number = [this]() {
        accept(token_kind::hash);
        return parse_expression();
    };
    if (accept(token_kind::comma)) {
        // The short form is marked by the text "short" and always has four kids: mode, number,
        // file, and length or omitted.
        node* n = make(node_kind::open, t.where, "short");
        n->kids.push_back(first);
        n->kids.push_back(file_number());
        expect(token_kind::comma, "','");
        n->kids.push_back(parse_expression());
        n->kids.push_back(accept(token_kind::comma) ? parse_expression() : omitted());
        return n;
    }
    // The long form always has six kids: file, mode, access, lock, number and length, with omitted
    // nodes for the parts left out.
    node* n = make(node_kind::open, t.where);
    n->kids.push_back(first);
    node* mode = omitted();
    if (accept(keyword::FOR)) {
        const token& m = current();
        if (m.kind != token_kind::keyword ||
            (m.word != keyword::INPUT && m.word != keyword::OUTPUT && m.word != keyword::APPEND &&
             m.word != keyword::RANDOM && m.word != keyword::BINARY)) {
            fail_here("expected INPUT, OUTPUT, APPEND, RANDOM or BINARY, found " + describe(m));
        }
        advance();
        // The mode option's text is the keyword's spelling, e.g. "RANDOM".
        mode = make(node_kind::option, m.where, std::string(keyword_spelling(m.word)));
    }
    // ACCESS and LOCK take READ, WRITE or READ WRITE.
    auto read_write = [this](const position where) {
        std::string text;
        if (accept(keyword::READ)) {
            text = "READ";
            if (accept(keyword::WRITE)) text += " WRITE";
        } else if (accept(keyword::WRITE)) {
            text = "WRITE";
        } else {
            fail_here("expected READ or WRITE, found " + describe(current()));
        }
        return make(node_kind::option, where, text);
    };
    node* access = omitted();
    // advance() takes ACCESS's position before the lambda reads READ or WRITE, so the option is
    // placed at ACCESS.
    if (is(keyword::ACCESS)) access = read_write(advance().where);
    node* lock = omitted();
    if (is(keyword::SHARED)) {
        lock = make(node_kind::option, advance().where, "SHARED");
    } else if (is(keyword::LOCK)) {
        node* what = read_write(advance().where);
        // The "LOCK " prefix tells a lock option apart from SHARED, which shares the same slot.
        what->text = "LOCK " + what->text;
        lock = what;
    }
    expect(keyword::AS);
    n->kids.push_back(mode);
    n->kids.push_back(access);
    n->kids.push_back(lock);
    n->kids.push_back(file_number());
    node* length = omitted();
    if (accept(keyword::LEN)) {
        expect_operator("=");
        length = parse_expression();
    }
    n->kids.push_back(length);
    return n;
}

node* parser::parse_close() {
    const token& t = advance();
    node* n = make(node_kind::close, t.where);
    // A bare CLOSE gets no kids.
    if (at_statement_end()) return n;
    // Each item may be "#n" or a plain expression, and one or more items are read, separated by
    // commas.
    do n->kids.push_back(is(token_kind::hash) ? parse_file_number() : parse_expression());
    while (accept(token_kind::comma));
    return n;
}

}  // namespace basic_translator
