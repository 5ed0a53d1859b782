// node.h — the syntax tree. Every node has a kind, the position of its first
// token, a text (a name in capitals with its suffix, a number as written, a
// string's characters, an operator, a keyword's spelling; empty where the
// kind says all) and its children in an order fixed per kind, listed below.
// "omitted" stands in a child's place where an optional part is left out,
// so the places never shift. A "block" holds statements in source order;
// line numbers and labels are statements of their own in the block where
// they stand. The tree owns its nodes (syntax_tree); nodes refer to their
// children by pointer and never to their parents.
//
// Expressions
//   number "1.5E3"        string "text"        name "A$"
//   call "F%" args...     a function call or an array element: the checker
//                         decides which
//   builtin "LEFT$" args... a built-in function (no args: TIMER, INKEY$, RND)
//   member "FIELD" base   a record's field after a call or element
//   unary "-"|"+"|"NOT" operand      binary op lhs rhs      paren inner
//   file_number expr      "#n" where a statement or function takes a file
// Statements (children in order)
//   line_number "100"  label "NAME"  metacommand "$DYNAMIC"
//   let target value              (text "LET" when written with LET; the target
//                                 may be a builtin: MID$(...), DATE$, TIME$, or
//                                 a call FNNAME inside its DEF FN)
//   call_statement "NAME" args... ("CALL name(args)" and "name args" alike)
//   builtin_statement "CLS" args...   a statement taking plain arguments (also
//                                 PLAY "notes" and the file forms of GET and PUT)
//   print items...                (text "LPRINT" for the printer) items:
//                                 file_number, expressions, print_sep ";"|",",
//                                 print_using format
//   input items...                prompt: file_number? print_sep ";"? (a
//                                 leading ";"), string + print_sep, targets
//   line_input items...           as input, one target
//   pset "PSET"|"PRESET" point colour
//   line_graphics start end colour box style   (start may be omitted; box is
//                                 option "B"|"BF")
//   circle point radius colour start end aspect
//   view "" | "SCREEN" corner corner fill border   (all omitted for a bare VIEW)
//   view_print top bottom          (both omitted for a bare VIEW PRINT)
//   paint point paint border background
//   open "" file mode access lock number length   (mode/access/lock: option)
//   open "short" mode number file length
//   close numbers...
//   dim "" | "SHARED" items...    redim "" | "PRESERVE" | "SHARED" | "PRESERVE SHARED" items...
//   static_decl items...   shared_decl items...
//   dim_item "NAME" bounds? as_type?  bounds: range...; range lower upper
//   as_type "INTEGER"|...|"STRING"|user type [length]
//   erase names...   const_decl const_item...; const_item "NAME" value
//   type_decl "NAME" field...; field "NAME" bounds? as_type
//   def_type "DEFINT" letter_range...; letter_range "A-Z"
//   declare "SUB"|"FUNCTION" name params
//   sub "NAME" params block [option "STATIC"]
//   function "NAME" params block [option "STATIC"]
//   def_fn "FNNAME" params (value | block)
//   params param...; param "NAME" [option "()"] [as_type]
//   option_base "0"|"1"
//   goto target   gosub target   return [target]   target "100"|"LABEL"
//   on_goto "GOTO"|"GOSUB" selector target...
//   if "line"|"block" condition block elseif* else?
//       elseif condition block;  else block
//   for counter from to step(or omitted) block next(or omitted)
//   while condition block
//   do pre block post             pre/post: condition "WHILE"|"UNTIL" expr, or omitted
//   exit "FOR"|"DO"|"SUB"|"FUNCTION"|"DEF"
//   select selector case...; case items... block; case "ELSE" block
//       items: an expression, case_range lower upper, case_is "<" value
//   end  stop  system
//   data "raw text"   read targets...   restore [target]
//   on_error target   resume "" | "NEXT" | target   error_statement code
//   on_event "TIMER"|"KEY"|... argument(or omitted) target
//   event_control "TIMER"|"KEY"|... argument(or omitted) option "ON"|"OFF"|"STOP"
//       (KEY without an argument is the soft-key line's KEY ON / KEY OFF)
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "translator/source/position.h"

namespace basic_translator {

// clang-format off
#define SYNTAX_NODE_KINDS(X) \
    X(program) X(block) X(omitted) X(option) X(target) X(point) X(range) X(bounds)           \
    X(as_type) X(params) X(param) X(number) X(string) X(name) X(call) X(builtin) X(member)   \
    X(unary) X(binary) X(paren) X(file_number) X(line_number) X(label) X(metacommand) X(let) \
    X(call_statement) X(builtin_statement) X(print) X(print_sep) X(print_using) X(input)     \
    X(line_input) X(pset) X(line_graphics) X(circle) X(paint) X(open) X(close) X(dim)        \
    X(redim) X(static_decl) X(shared_decl) X(dim_item) X(erase) X(const_decl) X(const_item)  \
    X(type_decl) X(field) X(def_type) X(letter_range) X(declare) X(sub) X(function)          \
    X(def_fn) X(option_base) X(goto_) X(gosub) X(return_) X(on_goto) X(if_) X(elseif)        \
    X(else_) X(for_) X(while_) X(do_) X(condition) X(exit) X(select) X(case_) X(case_range)  \
    X(case_is) X(end) X(stop) X(system) X(data) X(read) X(restore) X(on_error) X(resume)     \
    X(error_statement) X(on_event) X(event_control) X(view) X(view_print)
// clang-format on

enum class node_kind : uint8_t {
#define SYNTAX_NODE_ENUM(kind) kind,
    SYNTAX_NODE_KINDS(SYNTAX_NODE_ENUM)
#undef SYNTAX_NODE_ENUM
};

// The kind's name as dumps show it, without a trailing underscore ("goto").
std::string_view node_kind_name(node_kind kind);

struct node {
    node_kind kind;
    position where;
    std::string text;
    std::vector<node*> kids;
};

class syntax_tree {
  public:
    node* make(node_kind kind, position where, std::string text = {}) {
        return &nodes_.emplace_back(node{kind, where, std::move(text), {}});
    }
    node* root = nullptr;

  private:
    std::deque<node> nodes_;  // stable addresses; freed together without recursion
};

}  // namespace basic_translator
