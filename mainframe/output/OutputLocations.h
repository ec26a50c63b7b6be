// Turning a line of output (a compiler message, a search hit, a script error)
// into a file and a place in it, and opening the file there; and the walk over
// the output's lines that the next and previous error commands make.
//
// The forms, tried in this order once leading whitespace is skipped:
//   File "<path>" Line <a>[:<b>:<c>:<d>] ...   quoted; four numbers are
//                                              zero-based positions after
//                                              taking 1 from both lines
//   <path>.java:<n>[:<c1>:<l2>:<c2>] ...       (two or three numbers: none)
//   <path>.java(<n>) ...
//   <path>(<n>) ...                            after the first '.', a '('
//                                              before any ':' (or a ',' after it)
//   <path>:<n>[:<c>] or :<l1>:<c1>:<l2>:<c2>   the colon after the first '.'
// A name is used as written when it exists; otherwise without leading
// whitespace and without a bracketed tool prefix ("[javac] ").
#pragma once

#include "platform/base/CString.h"

#include <functional>

// The Java and C# parsers write their syntax-error lines to the output only
// while this is non-zero. Opening a file from the output clears it meanwhile,
// so that opening adds no output.
extern int g_bReportParseErrors;

struct OutputLocation {
    enum Action {
        kNone,           // the line names no place; nothing is opened
        kOpenOnly,       // the file is opened but the place is refused
        kLine,           // go to `line`
        kLineColumns,    // go to `line`, then select by line and column
        kPositions,      // select between zero-based document positions
    };
    Action action = kNone;
    CString path;
    int line = -1; // from 1
    // kLineColumns: lines from 1, display columns from 0 (end exclusive).
    // kPositions: zero-based lines and characters.
    int startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;

    bool Opens() const { return action != kNone; }
    bool GoesTo() const { return action != kNone && action != kOpenOnly; }
};

// Whether a path names an existing file or folder.
using PathExistsFn = std::function<bool(const CString&)>;
bool PathExistsOnDisk(const CString& path);

// What the line names. `exists` decides for every form but the quoted one,
// whose file is only tried when it is opened. A quoted "@Name" path is
// expanded as a named folder.
OutputLocation ReadOutputLocation(const CString& lineText, const PathExistsFn& exists = PathExistsOnDisk);

// Asks the click-handler script's OnClick(line text, association) about
// the line: true when it takes the line over, with the file it named (the
// association's key as text) and the line (its value as an integer, -1 when
// it gave none). False without a script or OnClick, when OnClick answers
// false or fails.
bool AskClickHandler(const CString& script, const CString& lineText, CString& path, int& line);

// Opens the file the line names (the application's open call, which brings
// an open document to the front) and goes to the place in its editor.
// True when it went there; false when the line names no place, the file did
// not open or the place was refused (the file may be open then).
// A click-handler script, when given, is asked first: when its OnClick takes
// the line over, its file is opened and, with a line of 0 or more, gone to;
// no other form is tried then.
bool OpenOutputLocation(const CString& lineText, const CString& clickHandlerScript = CString());

// The next line from `start` on, going down (`step` 1) or up (-1) through
// `count` lines, whose text is not blank and for which `tryLine` answers
// true; -1 when none does. Meanwhile PathExistsOnDisk keeps its answers
// (and takes a missing folder's files for missing), so that a long output
// naming the same places costs one look at the disk for each.
int FindLocatedLine(int start, int step, int count, const std::function<CString(int)>& lineText,
                    const std::function<bool(int, const CString&)>& tryLine);
