// The syntax tree of a VBScript program. Names are kept folded (lower case)
// for lookup and as written for messages and GetIDsOfNames.
#pragma once

#include "platform/script/vbscript/VbsValue.h"

#include <memory>
#include <string>
#include <vector>

namespace vbs {

struct Pos {
    int line = 0;    // 0-based within the parsed text
    int column = 0;  // 0-based
};

enum class Op {
    // binary
    Add, Sub, Mul, Div, IntDiv, Mod, Pow, Cat,
    Eq, Ne, Lt, Gt, Le, Ge, Is,
    And, Or, Xor, Eqv, Imp,
    // unary
    Neg, Plus, Not,
};

struct Expr;
using ExprP = std::unique_ptr<Expr>;

enum class ExprKind {
    Literal,   // value
    Ident,     // name
    Member,    // object.name (object null inside With: .name)
    Call,      // target(args): a call, an index or a default member
    Unary,     // op a
    Binary,    // a op b
    Me,
    New,       // New name
    Missing,   // an omitted argument: f(1, , 3)
};

struct Expr {
    ExprKind kind;
    Pos pos;
    Value value;              // Literal
    std::u16string name;      // Ident, Member, New: folded
    std::u16string rawName;   // as written
    ExprP a, b;               // Member object / Call target / operands
    std::vector<ExprP> args;  // Call
    Op op = Op::Add;
    bool parenthesized = false;  // (expr): passed by value
    int height = 1;              // levels of the tree below and including this node
    // Ident: the variable found for it in the frame numbered cacheFrame.
    mutable unsigned long long cacheFrame = 0;
    mutable Value* cacheSlot = nullptr;
};

struct Stmt;
using StmtP = std::unique_ptr<Stmt>;
using Block = std::vector<StmtP>;

enum class StmtKind {
    Assign, Set, Call, Dim, ReDim, Const, If, Select, For, ForEach, Do, While, Exit,
    OnErrorResumeNext, OnErrorGoto0, With, Erase, Randomize,
};

enum class ExitKind { Do, For, Sub, Function, Property };

struct DimItem {
    std::u16string name;     // folded
    std::u16string rawName;
    std::vector<ExprP> bounds;  // upper bounds
    bool isArray = false;       // Dim a() declares a dynamic array
    Pos pos;
};

struct CaseClause {
    // Each test: a value, a range (b set: a To b) or Is with a comparison op.
    struct Test {
        ExprP a, b;
        bool isIs = false;
        Op op = Op::Eq;
    };
    std::vector<Test> tests;  // empty for Case Else
    bool isElse = false;
    Block body;
};

struct Stmt {
    StmtKind kind;
    Pos pos;
    ExprP target;   // Assign/Set/Call: the target or call; For/ForEach: loop variable (Ident)
    ExprP value;    // Assign/Set value; If/Do/While condition; Select subject; For start; ForEach collection; With object
    ExprP to, step; // For
    std::vector<DimItem> items;  // Dim/ReDim/Const (Const value in bounds[0])/Erase
    bool preserve = false;       // ReDim Preserve
    bool isPublic = false;       // Public declaration at class level
    std::vector<ExprP> conds;    // If / ElseIf conditions
    std::vector<Block> blocks;   // If branches (then, elseif..., else last when hasElse)
    bool hasElse = false;
    Block body;                  // loops, With
    std::vector<CaseClause> cases;
    // Do: condition before (pre) or after the body; until negates it.
    bool condAtTop = true;
    bool until = false;
    ExitKind exit = ExitKind::Do;
    bool explicitCall = false;   // Call keyword
};

enum class ProcKind { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
    std::u16string name;  // folded
    std::u16string rawName;
    bool byVal = false;
    bool isArray = false;
};

struct Proc {
    ProcKind kind = ProcKind::Sub;
    std::u16string name;  // folded
    std::u16string rawName;
    std::vector<Param> params;
    Block body;
    bool isPublic = true;
    bool isDefault = false;
    Pos pos;
    struct Program* owner = nullptr;  // the text it came from (for error reports)
};
using ProcP = std::shared_ptr<Proc>;

struct ClassField {
    DimItem item;
    bool isPublic = true;
};

struct ClassDef {
    std::u16string name;  // folded
    std::u16string rawName;
    std::vector<ClassField> fields;
    std::vector<ProcP> procs;
    Pos pos;
};
using ClassP = std::shared_ptr<ClassDef>;

// One parsed piece of text: procedures and classes are hoisted; the rest is
// the immediate code.
struct Program {
    Block body;
    std::vector<ProcP> procs;
    std::vector<ClassP> classes;
    bool optionExplicit = false;
    std::vector<std::u16string> lines;  // source lines for error reports
    int startLine = 0;          // line of the text's first line in the host's document
    unsigned long long cookie = 0;  // the host's source context
};
using ProgramP = std::shared_ptr<Program>;

}  // namespace vbs
