// parse_expressions.cpp — expressions by precedence climbing, names,
// arguments and the small pieces statements share (jump targets, points).
// Precedence, loosest first: IMP, EQV, XOR, OR, AND, NOT, comparisons,
// + and -, MOD, \, * and /, unary -, ^; binary operators group to the left.
#include "translator/syntax/parser_core.h"

namespace basic_translator {
namespace {

// These levels share binary_level's scale. Unary minus at 12 lies between * and / (11) and ^ (13).
constexpr int not_level = 6;
constexpr int negation_level = 12;
constexpr int power_level = 13;

// Only ASCII a to z change; other bytes pass through. Numbers use it too, so 1e5 becomes 1E5.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper(c);
    return out;
}

// The level of a binary operator token, 0 for any other token.
int binary_level(const token& t) {
    if (t.kind == token_kind::keyword) {
        switch (t.word) {
            case keyword::IMP: return 1;
            case keyword::EQV: return 2;
            case keyword::XOR: return 3;
            case keyword::OR: return 4;
            case keyword::AND: return 5;
            case keyword::MOD: return 9;
            default: return 0;
        }
    }
    if (t.kind != token_kind::operator_) return 0;
    const std::string_view op = t.text;
    // All comparisons share level 7, so "A < B = C" groups as (A < B) = C.
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
    if (op == "+" || op == "-") return 8;
    if (op == "\\") return 10;
    if (op == "*" || op == "/") return 11;
    if (op == "^") return power_level;
    return 0;
}

}  // namespace

std::string parser::name_text(const token& t) const { return upper_text(t.text); }

node* parser::parse_expression() {
    nesting_guard guard(*this);
    return parse_binary(1);
}

// Reads an operand, then takes each operator whose level is at least level. The right side is
// parsed at op_level + 1, so equal levels group to the left. For 1 - 2 - 3: the first "-" (8)
// parses its right at 9, which stops at the second "-", giving (1-2). The loop then gives
// ((1-2)-3). Likewise 2^3^2 is (2^3)^2.
node* parser::parse_binary(int level) {
    node* left = parse_prefix();
    for (;;) {
        const int op_level = binary_level(current());
        if (op_level == 0 || op_level < level) return left;
        const token& op = advance();
        node* combined =
            make(node_kind::binary, op.where,
                 op.kind == token_kind::keyword ? std::string(keyword_spelling(op.word))
                                                : std::string(op.text));
        node* right = parse_binary(op_level + 1);
        combined->kids = {left, right};
        left = combined;
    }
}

// NOT takes a comparison or anything tighter; unary minus and plus take a
// power or anything tighter, so -2^2 is -(2^2).
node* parser::parse_prefix() {
    if (is(keyword::NOT) || is_operator("-") || is_operator("+")) {
        nesting_guard guard(*this);
        const token& op = advance();
        const bool is_not = op.kind == token_kind::keyword;
        node* n = make(node_kind::unary, op.where, is_not ? "NOT" : std::string(op.text));
        // The operand's level sets how far the prefix reaches. "NOT A AND B" stops the operand at
        // AND (5 < 7), giving (NOT A) AND B. "-A * B" gives (-A) * B, and "2 ^ -3" works because
        // the right of ^ starts at parse_prefix.
        n->kids.push_back(parse_binary(is_not ? not_level + 1 : negation_level + 1));
        return n;
    }
    return parse_primary();
}

// Numbers are uppercased, strings kept as written. Keywords start an expression only as FN calls
// or function keywords; any other token is an error.
node* parser::parse_primary() {
    const token& t = current();
    switch (t.kind) {
        case token_kind::number:
            advance();
            return make(node_kind::number, t.where, upper_text(t.text));
        case token_kind::string:
            advance();
            return make(node_kind::string, t.where, std::string(t.text));
        case token_kind::identifier: return parse_postfix(parse_name());
        case token_kind::left_paren: {
            advance();
            node* n = make(node_kind::paren, t.where);
            n->kids.push_back(parse_expression());
            expect(token_kind::right_paren, "')'");
            return n;
        }
        case token_kind::keyword:
            if (t.word == keyword::FN) {
                // "FN name" is the user function FNNAME.
                advance();
                if (!is(token_kind::identifier)) fail_here("expected a function name after FN");
                const token& name = advance();
                node* n = make(node_kind::call, t.where, "FN" + name_text(name));
                if (is(token_kind::left_paren)) parse_arguments(n);
                return n;
            }
            if (is_function_keyword(t.word)) {
                advance();
                node* n = make(node_kind::builtin, t.where, std::string(keyword_spelling(t.word)));
                if (is(token_kind::left_paren)) parse_arguments(n);
                return n;
            }
            break;
        default: break;
    }
    fail_here("expected an expression, found " + describe(t));
}

// A name, with its arguments when "(" follows: a call or an array element.
node* parser::parse_name() {
    const token& t = advance();
    if (!is(token_kind::left_paren)) return make(node_kind::name, t.where, name_text(t));
    // Even "F()" becomes a call, with no kids, while "F" alone stays a name.
    node* n = make(node_kind::call, t.where, name_text(t));
    parse_arguments(n);
    return n;
}

// ".field" after an element or a call: a record's field, one member node per
// name between the dots.
node* parser::parse_postfix(node* base) {
    while (is(token_kind::dot) && peek().kind == token_kind::identifier) {
        advance();
        const token& field = advance();
        // The field text may itself hold dots, so it is split and each piece wraps the previous
        // node. A field text "B.C" over base X gives member C over member B over X. For the last
        // piece, substr with npos takes the rest.
        const std::string text = name_text(field);
        size_t start = 0;
        for (;;) {
            const size_t dot = text.find('.', start);
            node* member = make(node_kind::member, field.where, text.substr(start, dot - start));
            member->kids.push_back(base);
            base = member;
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
    }
    return base;
}

node* parser::parse_target() {
    // Only names, elements and fields can be targets, never literals or keywords.
    if (!is(token_kind::identifier)) fail_here("expected a variable, found " + describe(current()));
    return parse_postfix(parse_name());
}

node* parser::parse_file_number() {
    const token& hash = advance();
    node* number = make(node_kind::file_number, hash.where);
    number->kids.push_back(parse_expression());
    return number;
}

void parser::parse_arguments(node* call) {
    nesting_guard guard(*this);
    expect(token_kind::left_paren, "'('");
    if (accept(token_kind::right_paren)) return;
    for (;;) {
        // An argument may be a "#" file number, wrapped in a file_number node.
        call->kids.push_back(is(token_kind::hash) ? parse_file_number() : parse_expression());
        if (accept(token_kind::right_paren)) return;
        expect(token_kind::comma, "',' or ')'");
    }
}

node* parser::parse_argument_or_omitted() {
    // An empty slot, before a comma or at the statement's end, becomes omitted.
    if (is(token_kind::comma) || at_statement_end()) return omitted();
    return is(token_kind::hash) ? parse_file_number() : parse_expression();
}

// Arguments separated by commas, any of them left out ("LOCATE , 5").
void parser::parse_plain_arguments(node* statement) {
    if (at_statement_end()) return;
    for (;;) {
        // A trailing comma adds an omitted last argument: "LOCATE 1," gives 1 and omitted.
        statement->kids.push_back(parse_argument_or_omitted());
        if (!accept(token_kind::comma)) return;
    }
}

node* parser::parse_jump_target() {
    const token& t = current();
    // Only suffix-free, all-digit numbers are line numbers, so "10.5" and suffixed numbers fail;
    // labels are uppercased.
    if (t.kind == token_kind::number && t.suffix == 0 &&
        t.text.find_first_not_of("0123456789") == std::string_view::npos) {
        advance();
        return make(node_kind::target, t.where, std::string(t.text));
    }
    if (t.kind == token_kind::identifier && t.suffix == 0) {
        advance();
        return make(node_kind::target, t.where, name_text(t));
    }
    fail_here("expected a line number or label, found " + describe(t));
}

node* parser::parse_point() {
    const position where = current().where;
    // The point's text is "STEP" when STEP leads, and empty otherwise; its kids are the two
    // coordinates.
    node* point = make(node_kind::point, where, accept(keyword::STEP) ? "STEP" : "");
    expect(token_kind::left_paren, "'('");
    point->kids.push_back(parse_expression());
    expect(token_kind::comma, "','");
    point->kids.push_back(parse_expression());
    expect(token_kind::right_paren, "')'");
    return point;
}

}  // namespace basic_translator
