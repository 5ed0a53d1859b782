// node.cpp — names of the node kinds.
#include "translator/syntax/node.h"

#include <array>

namespace basic_translator {
namespace {

constexpr std::string_view trimmed(std::string_view name) {
    // Drops one trailing underscore, so goto_ and if_ are named "goto" and "if".
    return name.ends_with('_') ? name.substr(0, name.size() - 1) : name;
}

// Built from the same list as node_kind, so each name's index equals its kind's enum value.
constexpr std::array node_kind_names = {
#define SYNTAX_NODE_NAME(kind) trimmed(#kind),
    SYNTAX_NODE_KINDS(SYNTAX_NODE_NAME)
#undef SYNTAX_NODE_NAME
};

}  // namespace

std::string_view node_kind_name(node_kind kind) {
    return node_kind_names[static_cast<size_t>(kind)];
}

}  // namespace basic_translator
