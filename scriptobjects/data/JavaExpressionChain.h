// The chain of names of the Java expression that ends at a point of a text,
// for the type lookup of code completion: "a.b(x).c" gives a, b, c; a
// statement's start ('{' or ';' outside comments and literals), an operator
// or an unmatched bracket ends it; "new T" keeps "new" in front; arguments,
// indexes and type arguments are skipped.
#pragma once

#include <string>
#include <vector>

// The range is given by 0-based lines and characters of the text; the
// expression runs from the statement's start before the range's start to
// the range's end.
std::vector<std::u16string> ExtractExpressionChain(const std::u16string& text, int startLine, int startChar, int endLine, int endChar);
// The index of the ')' that closes the '(' at the start of the text
// (comments and literals skipped); npos when the text ends first.
size_t FindClosingParen(const std::u16string& text);
// Where a lookup of a name without a position looks, in the order to try:
// just before each closing brace that ends the text (white space between),
// from the last one in, so that the members of the last type the text
// declares are visible (after its brace they are not). The text's end when
// it ends in no brace.
std::vector<size_t> NamedLookupEnds(const std::u16string& text);
