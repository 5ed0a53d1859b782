// parse_control.cpp — the statements that hold blocks of statements: IF,
// FOR, WHILE, DO and SELECT CASE, and EXIT. A block that misses its closing
// statement is reported at its opening statement and ends where the next
// enclosing block closes (or at the file's end).
#include "translator/syntax/parser_core.h"

namespace basic_translator {

// Chooses the form after the condition. THEN followed by the end of the line (or of the file)
// gives a block IF, whose kids are the condition, the THEN block, any ELSEIF clauses and an
// optional ELSE clause. Anything else gives a single-line IF. "IF x GOTO 100" expects no THEN and
// always takes the single-line form.
node* parser::parse_if() {
    const token& t = advance();
    node* condition = parse_expression();
    const bool goto_form = is(keyword::GOTO);
    if (!goto_form) expect(keyword::THEN);
    if (!goto_form && (is(token_kind::end_of_line) || is(token_kind::end_of_file))) {
        node* n = make(node_kind::if_, t.where, "block");
        n->kids.push_back(condition);
        {
            // While this scope lives, an IF counts as open around the THEN, ELSEIF and ELSE
            // blocks. The scope ends before expect_end looks for END IF.
            open_block_scope scope(open_, open_block::if_);
            n->kids.push_back(parse_block());
            while (is(keyword::ELSEIF)) {
                const token& elseif_token = advance();
                node* clause = make(node_kind::elseif, elseif_token.where);
                // A bad ELSEIF condition skips the rest of its statement. If the expression itself
                // failed, an omitted condition takes its place, so every clause is condition then
                // block and its body is still read. If only THEN was missing, the expression
                // already read stays.
                try {
                    clause->kids.push_back(parse_expression());
                    expect(keyword::THEN);
                } catch (const syntax_error&) {
                    skip_statement();
                    if (clause->kids.empty()) clause->kids.push_back(omitted());
                }
                clause->kids.push_back(parse_block());
                n->kids.push_back(clause);
            }
            if (is(keyword::ELSE)) {
                node* clause = make(node_kind::else_, advance().where);
                clause->kids.push_back(parse_block());
                n->kids.push_back(clause);
            }
        }
        // Runs once the IF is no longer among the open blocks; the message is what gets reported
        // against n when END IF is not found.
        expect_end(keyword::IF, n, "IF without END IF");
        return n;
    }
    // Single line: the statements up to ELSE or the line's end; a line
    // number after THEN or ELSE jumps there.
    node* n = make(node_kind::if_, t.where, "line");
    n->kids.push_back(condition);
    // Counts nested single-line IFs in single_line_if_. It sets line_blocks_base_ to the number of
    // blocks open when this IF starts and restores the outer base in the destructor, also when a
    // syntax_error unwinds. parse_for reads both so that a NEXT on this line only closes FORs
    // opened on this line.
    struct single_line_scope {
        single_line_scope(int& count, size_t& base, size_t open_now)
            : depth(count), line_base(base), outer_base(base) {
            ++depth;
            line_base = open_now;
        }
        ~single_line_scope() {
            --depth;
            line_base = outer_base;
        }
        // Copying is deleted because a copy's destructor would decrement the shared depth a second
        // time and restore the base twice.
        single_line_scope(const single_line_scope&) = delete;
        single_line_scope& operator=(const single_line_scope&) = delete;
        int& depth;
        size_t& line_base;
        size_t outer_base;
    } scope(single_line_if_, line_blocks_base_, open_.size());
    // Every branch comes back as a block. A bare line number or a GOTO target is wrapped as a
    // block holding one goto node, so "THEN 100", "THEN GOTO 100" and "ELSE 200" have the same
    // shape as branches made of statements.
    auto branch = [this]() {
        if (is(keyword::GOTO) || is(token_kind::number)) {
            const position where = current().where;
            // GOTO is optional here: a number alone jumps too.
            accept(keyword::GOTO);
            node* jump = make(node_kind::goto_, where);
            jump->kids.push_back(parse_jump_target());
            node* block = make(node_kind::block, where);
            block->kids.push_back(jump);
            return block;
        }
        return parse_block();
    };
    n->kids.push_back(branch());
    if (is(keyword::ELSE)) {
        node* clause = make(node_kind::else_, advance().where);
        clause->kids.push_back(branch());
        n->kids.push_back(clause);
    }
    return n;
}

// Kids in order: counter name, start, end, step or omitted, body, then the NEXT name or omitted.
// That makes six when the FOR is closed, and five when NEXT is missing and its slot stays omitted.
node* parser::parse_for() {
    const token& t = advance();
    node* n = make(node_kind::for_, t.where);
    try {
        // fail_here leaves through the catch below, which keeps the FOR node and still reads its
        // body.
        if (!is(token_kind::identifier)) {
            fail_here("expected a counter variable, found " + describe(current()));
        }
        const token& counter = advance();
        n->kids.push_back(make(node_kind::name, counter.where, name_text(counter)));
        expect_operator("=");
        n->kids.push_back(parse_expression());
        expect(keyword::TO);
        n->kids.push_back(parse_expression());
        n->kids.push_back(accept(keyword::STEP) ? parse_expression() : omitted());
        expect_statement_end();
    } catch (const syntax_error&) {
        // The body is still read, so its NEXT finds this FOR.
        skip_statement();
        while (n->kids.size() < 4) n->kids.push_back(omitted());
    }
    {
        open_block_scope scope(open_, open_block::for_);
        n->kids.push_back(parse_block());
    }
    // pending_next_ is shared between nested parse_for calls and is filled by an inner FOR's NEXT.
    // The front name belongs to this FOR because the names were queued innermost first. For
    // example, FOR I / FOR J / NEXT J, I: the inner call queues I, and this call takes it without
    // looking for a NEXT token.
    if (!pending_next_.empty()) {
        // The rest of an inner "NEXT j, i" closes this FOR.
        n->kids.push_back(pending_next_.front());
        pending_next_.erase(pending_next_.begin());
        return n;
    }
    // Without NEXT the FOR ends where its body's block stopped, and the NEXT slot is filled with
    // omitted.
    if (!is(keyword::NEXT)) {
        report_missing_end(n, "FOR without NEXT");
        n->kids.push_back(omitted());
        return n;
    }
    advance();
    // A bare NEXT closes just this FOR.
    if (at_statement_end()) {
        n->kids.push_back(omitted());
        return n;
    }
    // "NEXT j, i": the names after the first close the FORs directly around
    // this one, innermost first.
    size_t enclosing = 0;
    // This FOR has already left open_, so the count covers the FORs directly around it, stopping
    // at the first other block. Inside a single-line IF only blocks opened on that line count.
    // Example: open_ = [sub, for_, for_] gives 2 with base 0, but 1 with base 2.
    const size_t base = single_line_if_ > 0 ? line_blocks_base_ : 0;
    for (size_t i = open_.size(); i > base && open_[i - 1] == open_block::for_; --i) ++enclosing;
    try {
        bool first = true;
        do {
            if (!is(token_kind::identifier))
                fail_here("expected a counter variable, found " + describe(current()));
            const token& name = advance();
            node* next_name = make(node_kind::name, name.where, name_text(name));
            if (first) {
                n->kids.push_back(next_name);
                first = false;
            } else if (pending_next_.size() < enclosing) {
                pending_next_.push_back(next_name);
            } else {
                errors_.error(name.where, "NEXT without FOR");
            }
        } while (accept(token_kind::comma));
    } catch (const syntax_error&) {
        skip_statement();
        // If the error came before the first name, an omitted NEXT name takes its slot. A name
        // already pushed stays.
        if (n->kids.size() < 6) n->kids.push_back(omitted());
    }
    return n;
}

// Kids are the condition (omitted if unreadable) and the body, always two. A missing WEND is
// reported but adds no kid.
node* parser::parse_while() {
    const token& t = advance();
    node* n = make(node_kind::while_, t.where);
    try {
        n->kids.push_back(parse_expression());
        expect_statement_end();
    } catch (const syntax_error&) {
        skip_statement();
        if (n->kids.empty()) n->kids.push_back(omitted());
    }
    {
        open_block_scope scope(open_, open_block::while_);
        n->kids.push_back(parse_block());
    }
    if (!accept(keyword::WEND)) report_missing_end(n, "WHILE without WEND");
    return n;
}

// Kids are the condition after DO, the body, and the condition after LOOP. The same lambda reads
// both conditions, giving a condition node whose text is WHILE or UNTIL over the expression, or
// omitted.
node* parser::parse_do() {
    const token& t = advance();
    node* n = make(node_kind::do_, t.where);
    auto condition = [this]() -> node* {
        // No WHILE or UNTIL means no condition, not an error.
        if (!is(keyword::WHILE) && !is(keyword::UNTIL)) return omitted();
        const token& word = advance();
        node* c = make(node_kind::condition, word.where, std::string(keyword_spelling(word.word)));
        c->kids.push_back(parse_expression());
        return c;
    };
    try {
        n->kids.push_back(condition());
        expect_statement_end();
    } catch (const syntax_error&) {
        skip_statement();
        if (n->kids.empty()) n->kids.push_back(omitted());
    }
    {
        open_block_scope scope(open_, open_block::do_);
        n->kids.push_back(parse_block());
    }
    if (!is(keyword::LOOP)) {
        report_missing_end(n, "DO without LOOP");
        n->kids.push_back(omitted());
        return n;
    }
    advance();
    try {
        // The position is taken before condition() consumes tokens, so the conflict is reported at
        // the WHILE or UNTIL after LOOP.
        const position where = current().where;
        node* post = condition();
        // Both conditions stay in the tree after this error is reported.
        if (post->kind != node_kind::omitted && n->kids[0]->kind != node_kind::omitted) {
            errors_.error(where, "DO and LOOP cannot both have a condition");
        }
        n->kids.push_back(post);
    } catch (const syntax_error&) {
        skip_statement();
        n->kids.push_back(omitted());
    }
    return n;
}

// Kids are the tested expression, then one case clause per CASE, each holding its tests and then
// its block. CASE ELSE is marked by the clause's text and has no tests.
node* parser::parse_select() {
    const token& t = advance();
    node* n = make(node_kind::select, t.where);
    try {
        expect(keyword::CASE);
        n->kids.push_back(parse_expression());
        expect_statement_end();
    } catch (const syntax_error&) {
        skip_statement();
        if (n->kids.empty()) n->kids.push_back(omitted());
    }
    {
        open_block_scope scope(open_, open_block::select);
        // Statements before the first CASE are read as a block and left out of the tree. Line
        // numbers, labels and metacommands may stand there; the first other statement is reported,
        // once.
        const node* before = parse_block();
        for (const node* statement : before->kids) {
            if (statement->kind != node_kind::line_number && statement->kind != node_kind::label &&
                statement->kind != node_kind::metacommand) {
                errors_.error(statement->where,
                              "statements between SELECT CASE and the first CASE");
                break;
            }
        }
        while (is(keyword::CASE)) {
            const token& case_token = advance();
            node* clause = make(node_kind::case_, case_token.where);
            try {
                if (accept(keyword::ELSE)) {
                    clause->text = "ELSE";
                } else {
                    do {
                        const position where = current().where;
                        const bool is_form = accept(keyword::IS);
                        const token& op = current();
                        // Any operator that is not arithmetic starts a comparison, with or without
                        // IS. "CASE IS > 5" and "CASE > 5" both give a case_is with text ">". A
                        // sign, as in "CASE -1", is read as an expression, and after IS it is an
                        // error.
                        if (op.kind == token_kind::operator_ && op.text != "+" && op.text != "-" &&
                            op.text != "*" && op.text != "/" && op.text != "\\" && op.text != "^") {
                            advance();
                            node* item = make(node_kind::case_is, where, std::string(op.text));
                            item->kids.push_back(parse_expression());
                            clause->kids.push_back(item);
                            // continue in a do-while goes to the comma test, so "CASE < 0, 10 TO
                            // 20" keeps reading tests.
                            continue;
                        }
                        if (is_form)
                            fail_here("expected a comparison after IS, found " + describe(op));
                        node* value = parse_expression();
                        // "CASE 1 TO 9" gives a case_range whose kids are 1 and 9.
                        if (accept(keyword::TO)) {
                            node* range = make(node_kind::case_range, where);
                            range->kids = {value, parse_expression()};
                            value = range;
                        }
                        clause->kids.push_back(value);
                    } while (accept(token_kind::comma));
                }
                expect_statement_end();
            } catch (const syntax_error&) { skip_statement(); }
            clause->kids.push_back(parse_block());
            n->kids.push_back(clause);
        }
    }
    expect_end(keyword::SELECT, n, "SELECT CASE without END SELECT");
    return n;
}

// Accepts only FOR, DO, SUB, FUNCTION or DEF after EXIT, and puts that keyword's spelling in the
// exit node's text.
node* parser::parse_exit() {
    const token& t = advance();
    const token& what = current();
    if (what.kind == token_kind::keyword &&
        (what.word == keyword::FOR || what.word == keyword::DO || what.word == keyword::SUB ||
         what.word == keyword::FUNCTION || what.word == keyword::DEF)) {
        advance();
        return make(node_kind::exit, t.where, std::string(keyword_spelling(what.word)));
    }
    fail_here("expected FOR, DO, SUB, FUNCTION or DEF after EXIT, found " + describe(what));
}

}  // namespace basic_translator
