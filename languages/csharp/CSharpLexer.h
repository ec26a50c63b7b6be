// The C# lexer: token codes for the C# parser. Besides the usual tokens it
// tells casts from parenthesised expressions (it remembers which statement
// keyword opened each parenthesis) and makes whole rank specifiers and
// pointer-star runs single tokens, which the grammar needs.
#pragma once

#include "languages/csharp/CSharpParseValue.h"
#include "platform/base/windef.h"

#include <vector>

class CSharpClassData;

// Token codes: below 256 the character itself, 0 the end of input, 256 the
// error token. The keywords run from 257 to 342 with gaps the other named
// tokens fill.
constexpr int t_abstract = 257, t_as = 258, t_arglist = 259, t_base = 260,
              t_break = 261, t_case = 262, t_catch = 263, t_checked = 264,
              t_class = 265, t_const = 266, t_continue = 267, t_default = 268,
              t_delegate = 269, t_do = 270, t_enum = 271, t_else = 272,
              t_event = 273, t_explicit = 274, t_extern = 275, t_false = 276,
              t_finally = 277, t_fixed = 278, t_for = 279, t_foreach = 280,
              t_goto = 281, t_if = 282, t_in = 283, t_interface = 284,
              t_internal = 285, t_implicit = 286, t_is = 287, t_lock = 288,
              t_op_assignplus = 289, t_op_assignminus = 290, t_op_assignstar = 291, t_op_assigndivide = 292,
              t_op_assignmod = 293, t_op_assignand = 294, t_op_assignor = 295, t_op_assignoreor = 296,
              t_op_assignshiftleft = 297, t_op_assignshiftright = 298, t_op_dec = 299, t_op_eq = 300,
              t_op_land = 301, t_op_lor = 302, t_op_ne = 303, t_op_ptr = 304,
              t_op_shiftleft = 305, t_op_shiftright = 306, t_op_le = 307, t_op_ge = 308,
              t_op_inc = 309, t_operator = 310, t_out = 311, t_override = 312,
              t_namespace = 313, t_new = 314, t_null = 315, t_params = 316,
              t_paren_no_operator = 317, t_private = 318, t_protected = 319, t_public = 320,
              t_rank_specifier = 321, t_readonly = 322, t_ref = 323, t_return = 324,
              t_sealed = 325, t_sizeof = 326, t_stackalloc = 327, t_starparen = 328,
              t_starstar = 329, t_static = 330, t_struct = 331, t_switch = 332,
              t_this = 333, t_true = 334, t_throw = 335, t_try = 336,
              t_typeof = 337, t_unchecked = 338, t_unsafe = 339, t_using = 340,
              t_virtual = 341, t_while = 342, t_identifier = 343, t_character_literal = 344,
              t_integer_literal = 345, t_real_literal = 346, t_string_literal = 347;

struct CSharpLexer {
    CSharpClassData* Sink = nullptr;
    LPCTSTR Current = nullptr;    // the next unread character
    LPCTSTR TokenStart = nullptr; // the current token's first character
    int Line = 1;
    LPCTSTR LineStart = nullptr;
    CSharpParseValue* Token = nullptr; // receives each token
    // The last statement keyword that may open a parenthesis (0: none).
    int PendingKeyword = 0;
    // One entry per open "(": the pending keyword when it opened.
    std::vector<int> ParenKeywords;
    bool Verbatim = false; // an at sign stood right before a string
    // The last run of stars read past after a "**": from where, and the
    // character after it, so a long run is read once and not once per token.
    LPCTSTR StarRunFrom = nullptr;
    LPCTSTR StarRunEnd = nullptr;
};

// Sets a lexer at the start of a NUL-terminated text.
void InitCSharpLexer(CSharpLexer& lexer, LPCTSTR text, CSharpParseValue* token, CSharpClassData* sink);
// The next token code; 0 at the end of the text (or the sink's end token),
// negative when the text ended right after a comment, directive or markup, or
// when the sink asked to stop (the parser reads both as the end of input).
int ScanCSharpToken(CSharpLexer& lexer);
