// token.h — one lexeme of the source: its kind, where it starts and its text
// (a view into the source text, which outlives the tokens).
#pragma once

#include <string_view>

#include "translator/lex/keywords.h"
#include "translator/source/position.h"

namespace basic_translator {

enum class token_kind : uint8_t {
    end_of_file,
    end_of_line,  // a line break, or the end of a comment's line
    line_number,  // digits first on a line
    label,        // "name:" first on a line; text is the name
    identifier,   // text includes the type suffix, if any
    keyword,      // word is the keyword; text as written
    number,       // text as written, suffix included
    string,       // text between the quotes
    data_text,    // everything after DATA up to ':' outside quotes or the line end
    metacommand,  // "$DYNAMIC" / "$STATIC" ... from a comment; text in capitals
    colon,
    comma,
    semicolon,
    left_paren,
    right_paren,
    hash,
    dot,       // "." between ")" and a record field
    operator_  // + - * / \ ^ = <> < > <= >=; text is the operator
};

struct token {
    token_kind kind = token_kind::end_of_file;
    keyword word = keyword::none;
    position where;
    std::string_view text;
    char suffix = 0;  // % & ! # $ of a name or number, 0 without
};

}  // namespace basic_translator
