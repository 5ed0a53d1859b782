// keywords.cpp — the keyword table and its look-up by spelling.
#include "translator/lex/keywords.h"

#include <array>
#include <string>
#include <unordered_map>

namespace basic_translator {
namespace {

// use holds keyword_use bits from the list's third column, so 3 means use_statement together with
// use_function.
struct keyword_entry {
    std::string_view spelling;
    uint8_t use;
};

// Row 0 is an empty placeholder for keyword::none. Every later row follows BASIC_KEYWORDS in the
// same order as the enum, so a keyword's value is its row index.
constexpr std::array keyword_table = {keyword_entry{"", use_clause},
#define BASIC_KEYWORD_ENTRY(id, spelling, use) keyword_entry{spelling, use},
                                      BASIC_KEYWORDS(BASIC_KEYWORD_ENTRY)
#undef BASIC_KEYWORD_ENTRY
};

// Built on the first call and kept for later calls. It maps each capitalised spelling to its
// keyword, and its views point into the constexpr table.
const std::unordered_map<std::string_view, keyword>& keyword_index() {
    static const std::unordered_map<std::string_view, keyword> index = [] {
        std::unordered_map<std::string_view, keyword> map;
        // Starts at 1, so the placeholder row never enters the map.
        for (size_t i = 1; i < keyword_table.size(); ++i) {
            map.emplace(keyword_table[i].spelling, static_cast<keyword>(i));
        }
        return map;
    }();
    return index;
}

}  // namespace

keyword find_keyword(std::string_view word) {
    // No keyword is longer than this; longer words are names.
    constexpr size_t longest = 12;
    // Empty words and words over 12 characters return none before copying, which also keeps the
    // copy within upper.
    if (word.empty() || word.size() > longest) return keyword::none;
    char upper[longest];
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        // Only ASCII a to z are folded. '$' and digits pass through, so "chr$" becomes "CHR$".
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const auto& index = keyword_index();
    const auto found = index.find(std::string_view(upper, word.size()));
    return found == index.end() ? keyword::none : found->second;
}

std::string_view keyword_spelling(keyword k) {
    // Indexes the table directly by enum value; for keyword::none this gives the placeholder's
    // empty spelling.
    return keyword_table[static_cast<size_t>(k)].spelling;
}

bool is_statement_keyword(keyword k) {
    return (keyword_table[static_cast<size_t>(k)].use & use_statement) != 0;
}

bool is_function_keyword(keyword k) {
    return (keyword_table[static_cast<size_t>(k)].use & use_function) != 0;
}

}  // namespace basic_translator
