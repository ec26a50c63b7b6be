// Small routines that several subsystems share: system error texts,
// wild-card matching, splitting lists, "$(name)" parameters and the log file.
#pragma once

#include "platform/base/CList.h"
#include "platform/base/CString.h"

class CStringList;

// The system's message text for an error code; false when it has none.
bool GetSystemErrorText(DWORD code, CString& out);

// Whether the whole name matches a pattern of '*' (any run, empty too), '?'
// (any one character) and literal characters; letter case counts only with
// `caseSensitive`.
bool MatchWildcard(LPCTSTR name, LPCTSTR pattern, bool caseSensitive);

// Appends every piece between separators, empty pieces and the last included.
void SplitToStringList(LPCTSTR text, TCHAR separator, CStringList& list);
// Appends a pointer to the start of each comma-separated piece of the text;
// the text is not changed, so a reader stops at the next comma itself.
void SplitAtCommas(LPCTSTR text, CList<LPCTSTR, LPCTSTR>& pieces);
// Empties the list, then adds each non-empty ';' piece: as it is, or, for a
// piece beginning with '.', "*." and each of its dot-separated parts
// (".java.jav" gives "*.java" and "*.jav").
void ParseListToStrings(CStringList& list, LPCTSTR text);

// The tool parameters that "$(name)" evaluates to; names without regard to case.
void SetToolParameter(LPCTSTR name, LPCTSTR value);
void RemoveToolParameter(LPCTSTR name);
// `out` receives the text with every "$(name)" replaced by its value. A name
// that is not set stays as written and makes the result false; a "$(" without
// its ')' is reported in a message box and gives false.
bool EvaluateParameterString(CString& out, LPCTSTR text);

// Appends the text to the log file (g_logPath) in the code page of the
// process locale; nothing happens when the file cannot be opened.
void AppendToLogFile(LPCTSTR text);

// How many characters of the text to measure in one piece: at least 256 (or
// the whole text when shorter), then up to where the column reaches a tab stop.
int ChunkToTabStop(int tabWidth, LPCTSTR text);
