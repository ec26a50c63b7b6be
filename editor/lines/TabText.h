// Tabs and spaces: expansion of tabs to spaces, compression of space runs to
// tabs, and the indentation level of a line's leading white space.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

// Tab Options: "Spaces to tabs on open" (Conversions/OpenConversion) and
// "Convert entire line".
extern bool g_bOpenConversion;
extern bool g_bConvertEntireLine;

// Expands the tabs of at most n characters of text (stopping at a 0) for a
// text that starts at display column `column`; returns the new length.
int ExpandTabs(LPCTSTR text, int n, int tabWidth, int column, CString& result);
// Replaces runs of spaces that fill a tab stop by tabs, over the leading
// white space (or the whole line with "Convert entire line"); destination may
// be the source. Returns the length written; the output is 0-terminated.
int CompressTabs(LPTSTR destination, LPCTSTR source, int tabWidth);
// The indentation level of the leading white space: columns / width rounded
// up; onStop tells whether the indentation is already in canonical form.
int GetIndentLevel(LPCTSTR text, int width, bool spacesMode, bool* onStop);
// Whether the line-store's white-space test holds for a character.
bool IsLineWhitespace(TCHAR ch);
