// tree_dump.cpp — writing a tree as text. Depth is bounded by the parser's
// nesting limit, so the recursion here is too.
#include "translator/syntax/tree_dump.h"

namespace basic_translator {
namespace {

bool quoted_text(node_kind kind) { return kind == node_kind::string || kind == node_kind::data; }

// Appends n to out; indent is the column of the line holding the current node and matters only for
// blocks, so kids of an ordinary node keep their parent's indent.
void write(const node& n, int indent, std::string& out) {
    if (n.kind == node_kind::block) {
        // An empty block prints "{}" rather than braces with a blank line between them.
        if (n.kids.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        for (const node* statement : n.kids) {
            out += '\n';
            out.append(static_cast<size_t>(indent + 2), ' ');
            write(*statement, indent + 2, out);
        }
        out += '\n';
        out.append(static_cast<size_t>(indent), ' ');
        out += '}';
        return;
    }
    out += '(';
    out += node_kind_name(n.kind);
    if (quoted_text(n.kind)) {
        out += " \"";
        for (const char c : n.text) {
            // A backslash goes before each quote or backslash, so a"b is written "a\"b" and the
            // closing quote stays unambiguous.
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    } else if (!n.text.empty()) {
        out += ' ';
        out += n.text;
    }
    for (const node* kid : n.kids) {
        out += ' ';
        write(*kid, indent, out);
    }
    out += ')';
}

}  // namespace

std::string dump_tree(const node& root) {
    std::string out;
    write(root, 0, out);
    // The whole dump ends with one newline.
    out += '\n';
    return out;
}

}  // namespace basic_translator
