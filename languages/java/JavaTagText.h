// What the Java tags read at the cursor, shared by their scanners: the
// statement words, Java words, the character a tag stands at, keyword colour
// and the header words of else and catch.
#pragma once

#include "languages/tags/CLangTag.h"

namespace javatags {

enum Kind { kNone = 0, kIf = 1, kElse = 2, kTry = 3, kCase = 4, kCatch = 5, kSynchronized = 6, kFor = 7, kWhile = 8, kDo = 9, kSwitch = 10 };

// The statement a word starts (kNone for any other word).
Kind StatementKind(LPCTSTR word, int length);
bool IsJavaWordStart(TCHAR ch);
LPCTSTR SkipJavaWord(LPCTSTR p, LPCTSTR end);
// The character a tag stands at in its line.
TCHAR CharAt(const CLangTag* tag);
// Colours a word with its keyword element, when it has one.
void ColorWord(ScanContext& context, LPCTSTR start, LPCTSTR end);
// A brace or parenthesis group (not an if/else, try/catch or case construct).
bool IsGroup(const CLangTag* t);
// else / catch: the header, then the statement.
void ScanHeader(ScanContext& context, BOOL atOwnStart, int& followWord, LPCTSTR follow);

} // namespace javatags
