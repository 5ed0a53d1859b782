// lexer.cpp — the scanner: one pass over the text, no backtracking beyond a
// character or two, so its time is linear in the text.
#include "translator/lex/lexer.h"

#include <string>

namespace basic_translator {
namespace {

// ASCII letters only. Bytes of 128 and above are neither letters nor digits, so they reach the
// error branch in run.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Every blank except '\n', which run handles itself to count lines. The '\r' of CRLF text is
// skipped here as a blank.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// The five characters that may end a name; scan_number accepts all of them on numbers except '$'.
bool is_suffix(char c) { return c == '%' || c == '&' || c == '!' || c == '#' || c == '$'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Holds the cursor for one forward pass. scan_word, scan_number, scan_string and scan_operator
// each start with pos_ on the lexeme's first character and leave it just past the lexeme.
class scanner {
  public:
    scanner(const source_file& file, diagnostics& errors) : text_(file.text()), errors_(errors) {}

    std::vector<token> run();

  private:
    // Any offset past the text gives '\0', which matches none of the character tests, so lookahead
    // loops stop there.
    char at(size_t offset) const {
        return pos_ + offset < text_.size() ? text_[pos_ + offset] : '\0';
    }
    // A 0x1A byte stops scanning as the text's end would, so nothing after it is ever tokenised.
    bool at_end() const { return pos_ >= text_.size() || text_[pos_] == '\x1a'; }
    // The column is the byte offset from the line start plus one: a token at line_start_ + 4 gets
    // column 5.
    position here() const { return {line_, static_cast<uint32_t>(pos_ - line_start_ + 1)}; }
    void add(token_kind kind, position where, size_t start, keyword word = keyword::none,
             char suffix = 0) {
        // The token's text runs from start up to the current pos_, so callers step past the lexeme
        // before calling add.
        tokens_.push_back({kind, word, where, text_.substr(start, pos_ - start), suffix});
    }
    // Expects pos_ on a '\n'. It steps past it and begins the next physical line with nothing seen
    // yet.
    void new_line() {
        ++pos_;
        ++line_;
        line_start_ = pos_;
        line_first_ = true;
    }
    bool continuation_here() const;
    void skip_comment();
    void scan_word();
    void scan_number();
    void scan_string();
    void scan_data();
    void scan_operator();

    std::string_view text_;
    diagnostics& errors_;
    std::vector<token> tokens_;
    size_t pos_ = 0;
    size_t line_start_ = 0;
    uint32_t line_ = 1;
    bool line_first_ = true;  // nothing but blanks so far on this line
};

// "_" ends a line that goes on: it follows a blank (or starts the line) and
// nothing but blanks come after it.
bool scanner::continuation_here() const {
    // Unless '_' opens the line, the character before it must be a blank, so "X _" continues the
    // line while "X_" does not.
    if (pos_ > line_start_ && !is_space(text_[pos_ - 1])) return false;
    // Checks the rest of the physical line; reaching '\n' or the end with only blanks seen means a
    // continuation.
    for (size_t i = pos_ + 1; i < text_.size() && text_[i] != '\n'; ++i) {
        if (!is_space(text_[i])) return false;
    }
    return true;
}

// A comment runs to the line's end; a leading "$WORD" in it is a metacommand.
void scanner::skip_comment() {
    while (!at_end() && is_space(at(0))) ++pos_;
    // After the leading blanks, only '$' followed by a letter is a metacommand. Its text is the
    // '$' plus the letters up to the first non-letter, as written.
    if (at(0) == '$' && is_letter(at(1))) {
        const position where = here();
        const size_t start = pos_;
        ++pos_;
        while (is_letter(at(0))) ++pos_;
        add(token_kind::metacommand, where, start);
    }
    while (!at_end() && at(0) != '\n') ++pos_;
}

void scanner::scan_word() {
    const position where = here();
    const size_t start = pos_;
    while (is_letter(at(0)) || is_digit(at(0)) || at(0) == '.') ++pos_;
    const std::string_view word = text_.substr(start, pos_ - start);
    const bool first = line_first_;
    line_first_ = false;
    if (is_suffix(at(0))) {
        // "CHR$" is a keyword with its suffix; "PRINT#1" is PRINT and a hash.
        const keyword with_suffix = find_keyword(text_.substr(start, pos_ - start + 1));
        if (with_suffix != keyword::none) {
            ++pos_;
            add(token_kind::keyword, where, start, with_suffix);
            return;
        }
    }
    const keyword word_keyword = find_keyword(word);
    // REM swallows the rest of the line like an apostrophe does, leaving the '\n' for run to turn
    // into end_of_line.
    if (word_keyword == keyword::REM) {
        skip_comment();
        return;
    }
    if (word_keyword != keyword::none) {
        add(token_kind::keyword, where, start, word_keyword);
        // DATA items are taken raw, so the rest of the statement becomes one data_text token
        // instead of being tokenised.
        if (word_keyword == keyword::DATA) scan_data();
        return;
    }
    char suffix = 0;
    // Keywords never reach this point, so only names keep a suffix: "A$" becomes an identifier
    // with text "A$" and suffix '$'.
    if (is_suffix(at(0))) suffix = text_[pos_++];
    // A bare name followed at once by ':' at the start of a line, or just after its line number,
    // is a label. The colon is consumed rather than tokenised.
    if (first && suffix == 0 && at(0) == ':') {
        add(token_kind::label, where, start);
        ++pos_;
        return;
    }
    add(token_kind::identifier, where, start, keyword::none, suffix);
}

void scanner::scan_number() {
    const position where = here();
    const size_t start = pos_;
    const bool first = line_first_;
    line_first_ = false;
    // After '&', H selects base 16; anything else means base 8, with an optional O. So "&H1F",
    // "&O17" and "&17" are all numbers.
    if (at(0) == '&') {
        ++pos_;
        const char base = upper(at(0));
        bool any = false;
        if (base == 'H') {
            ++pos_;
            while (is_hex_digit(at(0))) ++pos_, any = true;
        } else {
            if (base == 'O') ++pos_;
            while (at(0) >= '0' && at(0) <= '7') ++pos_, any = true;
        }
        // With no digits, as in "&" or "&H" alone, the consumed characters give an error and no
        // token.
        if (!any) {
            errors_.error(where, "expected digits after '&'");
            return;
        }
        char suffix = 0;
        if (at(0) == '%' || at(0) == '&') suffix = text_[pos_++];
        add(token_kind::number, where, start, keyword::none, suffix);
        return;
    }
    bool plain = true;  // digits only: a line number when first on its line
    while (is_digit(at(0))) ++pos_;
    if (at(0) == '.') {
        plain = false;
        ++pos_;
        while (is_digit(at(0))) ++pos_;
    }
    // E or D starts an exponent only when a digit follows, or a sign and then a digit. For
    // "2E+10", pos_ += 2 steps over "E+" and the loop takes "10". In "2EX" the E is left for the
    // next token.
    const char e = upper(at(0));
    if ((e == 'E' || e == 'D') &&
        (is_digit(at(1)) || ((at(1) == '+' || at(1) == '-') && is_digit(at(2))))) {
        plain = false;
        pos_ += 2;
        while (is_digit(at(0))) ++pos_;
    }
    // Digits alone at a line's start, such as "100", make a line number; "100.5" in that place
    // stays a number.
    if (first && plain) {
        add(token_kind::line_number, where, start);
        line_first_ = true;  // a label or statement may follow
        return;
    }
    char suffix = 0;
    // Numbers take no '$' suffix; a '$' after digits is left for the next token.
    if (at(0) == '%' || at(0) == '&' || at(0) == '!' || at(0) == '#') suffix = text_[pos_++];
    add(token_kind::number, where, start, keyword::none, suffix);
}

// An unterminated string ends at the line's end.
void scanner::scan_string() {
    const position where = here();
    line_first_ = false;
    // Skips the opening quote, so the token text holds only the characters between the quotes.
    ++pos_;
    const size_t start = pos_;
    while (!at_end() && at(0) != '"' && at(0) != '\n') ++pos_;
    tokens_.push_back(
        {token_kind::string, keyword::none, where, text_.substr(start, pos_ - start), 0});
    // The closing quote is consumed when present; at a line's end the '\n' is left for run.
    if (at(0) == '"') ++pos_;
}

void scanner::scan_data() {
    while (!at_end() && is_space(at(0))) ++pos_;
    const position where = here();
    const size_t start = pos_;
    bool quoted = false;
    // A ':' ends the items only outside quotes, so in DATA "a:b", 3 the colon stays in the text.
    // The ending '\n' or ':' is left for run.
    while (!at_end() && at(0) != '\n' && (quoted || at(0) != ':')) {
        if (at(0) == '"') quoted = !quoted;
        ++pos_;
    }
    size_t end = pos_;
    while (end > start && is_space(text_[end - 1])) --end;
    tokens_.push_back(
        {token_kind::data_text, keyword::none, where, text_.substr(start, end - start), 0});
}

void scanner::scan_operator() {
    const position where = here();
    const size_t start = pos_;
    line_first_ = false;
    const char c = at(0);
    const char next = at(1);
    ++pos_;
    // Two-character comparisons, in either order of their characters.
    if ((c == '<' && (next == '>' || next == '=')) || (c == '>' && (next == '=' || next == '<')) ||
        (c == '=' && (next == '<' || next == '>'))) {
        ++pos_;
        // The spelling is normalised: "><" and "<>" both give "<>", and "=<" gives "<=". The text
        // then points at a literal, not into the source.
        std::string_view spelling = "<>";
        if (c == '<' && next == '=') spelling = "<=";
        if (c == '=' && next == '<') spelling = "<=";
        if (c == '>' && next == '=') spelling = ">=";
        if (c == '=' && next == '>') spelling = ">=";
        tokens_.push_back({token_kind::operator_, keyword::none, where, spelling, 0});
        return;
    }
    add(token_kind::operator_, where, start);
}

std::vector<token> scanner::run() {
    // A size guess only, about one token per three bytes of text, plus room for end_of_line and
    // end_of_file.
    tokens_.reserve(text_.size() / 3 + 2);
    while (!at_end()) {
        const char c = at(0);
        if (c == '\n') {
            // Each '\n' becomes an end_of_line at its own position before the line count moves on.
            tokens_.push_back({token_kind::end_of_line, keyword::none, here(), {}, 0});
            new_line();
            continue;
        }
        if (is_space(c) || c == '\0') {
            ++pos_;
            continue;
        }
        // A continuation drops the rest of the line and its '\n' without an end_of_line token, so
        // both physical lines read as one.
        if (c == '_' && continuation_here()) {
            while (!at_end() && at(0) != '\n') ++pos_;
            if (!at_end()) {
                new_line();
                // The continued line is not a fresh line, so digits or "name:" at its start are
                // not taken as a line number or a label.
                line_first_ = false;
            }
            continue;
        }
        if (is_letter(c)) {
            scan_word();
        } else if (is_digit(c) || (c == '.' && is_digit(at(1))) || c == '&') {
            scan_number();
        } else if (c == '"') {
            scan_string();
        } else if (c == '\'') {
            // An apostrophe comment, like REM, may carry a metacommand.
            ++pos_;
            skip_comment();
        } else if (c == '?') {
            // "?" is PRINT.
            const position where = here();
            ++pos_;
            line_first_ = false;
            // The token's word is PRINT, but its text stays "?".
            tokens_.push_back({token_kind::keyword, keyword::PRINT, where, "?", 0});
        } else {
            const position where = here();
            const size_t start = pos_;
            token_kind kind = token_kind::operator_;
            switch (c) {
                case ':': kind = token_kind::colon; break;
                case ',': kind = token_kind::comma; break;
                case ';': kind = token_kind::semicolon; break;
                case '(': kind = token_kind::left_paren; break;
                case ')': kind = token_kind::right_paren; break;
                case '#': kind = token_kind::hash; break;
                case '.': kind = token_kind::dot; break;
                case '+':
                case '-':
                case '*':
                case '/':
                case '\\':
                case '^':
                case '=':
                case '<':
                // Operators go to scan_operator, which adds its own token, hence continue instead
                // of the shared add below.
                case '>': scan_operator(); continue;
                default: {
                    std::string shown =
                        static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127
                            ? std::string("'") + c + "'"
                            : "byte " + std::to_string(static_cast<unsigned char>(c));
                    // Bytes outside printable ASCII are shown by their decimal value. The byte is
                    // skipped and scanning goes on.
                    errors_.error(where, "unexpected character " + shown);
                    ++pos_;
                    continue;
                }
            }
            ++pos_;
            line_first_ = false;
            add(kind, where, start);
        }
    }
    // Closes the last line when the text has no final '\n'. A text that yields no tokens at all
    // gets only end_of_file.
    if (!tokens_.empty() && tokens_.back().kind != token_kind::end_of_line) {
        tokens_.push_back({token_kind::end_of_line, keyword::none, here(), {}, 0});
    }
    tokens_.push_back({token_kind::end_of_file, keyword::none, here(), {}, 0});
    return tokens_;
}

}  // namespace

std::vector<token> lex(const source_file& file, diagnostics& errors) {
    // Uses a fresh scanner on each call, so no state carries over from one file to the next.
    return scanner(file, errors).run();
}

}  // namespace basic_translator
