// The program's own small regular-expression engine for matching inside one
// zero-terminated 16-bit string: a pattern compiles into a program of nodes
// that a backtracking matcher walks over the text.
//
// Syntax: alternatives with '|', groups in '(' ')', the repetitions '*', '+'
// and '?', the anchors '^' and '$', '.', bracket expressions with ranges
// (no classes, no escapes inside), and a backslash before any character for
// that character. Before compiling, "\t" becomes a tab, "\:" and the
// character after it are dropped, and without match case every character
// outside an escape is lower-cased (the caller then matches lower-cased text).
//
// Every call keeps its working state in its own frame, so threads may compile
// and match at the same time; only a program itself (its sub-match table) must
// not be matched by two threads at once. Errors go to standard error as
// "regerror: <message>\n" and the failing call returns nothing.
#pragma once

#include <string>

// The compiled program: one heap block from malloc, freed with free (or by
// the CSpencerRegexInfo that owns it).
struct RegProgram {
    static constexpr int kSubMatches = 10;
    // Where the whole match (0) and groups 1-9 began and ended in the text
    // last matched; null for a group that did not take part.
    const char16_t* startp[kSubMatches];
    const char16_t* endp[kSubMatches];
    // The one literal character every match starts with, else 0.
    char16_t firstChar;
    // Non-zero when the program starts with the text-start anchor.
    char16_t anchored;
    // A literal that every match contains (only set when the program can
    // begin with a repetition), else null; points into code.
    const char16_t* mustText;
    int mustLength;
    // The first unit is kRegMagic, the nodes follow.
    char16_t code[1];
};

constexpr char16_t kRegMagic = 0x9C9C;
// Programs of this many units (the magic counted) or more are refused.
constexpr int kRegMaxUnits = 32767;

// Rewrites and compiles `pattern`; null after an error (reported).
RegProgram* RegComp(const char16_t* pattern, bool matchCase);
// Leftmost match in `text`; 1 with the sub-match table filled, else 0.
int RegExec(const char16_t* text, RegProgram* program);
// A match that starts exactly at `text` (also the text start for '^').
int RegExecAt(const char16_t* text, RegProgram* program);
// One attempt at `position`, '^' matching only at `textStart`. Checks neither
// the arguments nor the magic: the caller has.
int RegTry(const char16_t* position, RegProgram* program, const char16_t* textStart);

// The pattern as RegComp compiles it (the rewriting described above).
std::u16string RegRewritePattern(const char16_t* pattern, bool matchCase);

// The node kinds of the code, for the tests that read a program.
enum RegNodeKind : char16_t {
    kRegEnd = 0,
    kRegTextStart = 1,
    kRegTextEnd = 2,
    kRegAny = 3,
    kRegAnyOf = 4,
    kRegAnyBut = 5,
    kRegBranch = 6,
    kRegBack = 7,
    kRegExactly = 8,
    kRegNothing = 9,
    kRegStar = 10,
    kRegPlus = 11,
    kRegOpen = 20,  // + group number
    kRegClose = 30, // + group number
};
// The node after `node`, null at the end of a chain.
const char16_t* RegNextNode(const char16_t* node);
inline const char16_t* RegOperand(const char16_t* node) { return node + 3; }
